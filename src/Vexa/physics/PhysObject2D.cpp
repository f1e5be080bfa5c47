/*
 * Keeps a drawable object and its physics body in step. The constructors store the geometry in the
 * object's own fields and ask the physics layer for either a fixed box or a movable box or disc.
 * After that, draw copies the body's position and angle back into a movable object. The setters
 * write both the fields and the body. The destructor hands the body and shape back to the physics
 * layer.
 */
#include "physics/PhysObject2D.h"

#include "physics/PhysOwner.h"
#include "physics/Physics.h"
#include "render/Renderer.h"
#include "util/Log.h"

static const float kDegreesPerRadian = 57.29578f;
static const float kRadiansPerDegree = 0.017453292f;

PhysObject2D::PhysObject2D(PhysOwner *owner, float x, float y, float w, float h, bool isRound, float density,
                           bool isStatic)
    : PhysObject2D(owner, owner ? owner->space() : nullptr, x, y, w, h, isRound, density, isStatic)
{
}

PhysObject2D::PhysObject2D(PhysOwner *owner, cpSpace *space, float x, float y, float w, float h, bool isRound,
                           float density, bool isStatic)
    : owner(owner), body(nullptr), shape(nullptr), space(space), isStatic(isStatic), isRound(isRound)
{
    build(space, x, y, w, h, density);
    if (owner && owner->node()) owner->node()->addChild(this);
}

void PhysObject2D::build(cpSpace *targetSpace, float x, float y, float w, float h, float density)
{
    this->x = x;
    this->y = y;
    width = w;
    // A round object is a disc of diameter w, so h is ignored and height mirrors width: a round 32
    // x 20 object becomes 32 x 32.
    height = isRound ? w : h;
    // Without a space, body and shape stay null and the object keeps only its fields. The setters
    // below then change only x, y and angle, because the physics calls ignore a null body.
    if (!targetSpace) return;
    if (isStatic)
        shape = physAddFixed(targetSpace, x, y, w, h, &body);
    else
        shape = physAddMovable(targetSpace, x, y, w, h, isRound, density, &body);
    if (!shape) logError("No physics body for an object of %g x %g, density %g", w, h, density);
}

PhysObject2D::~PhysObject2D()
{
    // A static body from physAddFixed was never added to the space, so !isStatic tells physRemove
    // whether the body must come out of the space too.
    physRemove(space, body, shape, !isStatic);
    body = nullptr;
    shape = nullptr;
    if (parent) parent->removeChild(this);
}

void PhysObject2D::draw()
{
    if (!isStatic && body) {
        physGetPosition(body, &x, &y);
        // The body counts radians the opposite way round, so 0.5 rad becomes about -28.6 degrees.
        angle = -physGetAngle(body) * kDegreesPerRadian;
    }
    setBlendMode(isRound ? Alpha : Opaque);
    drawCentred(texture, x, y, width * scale * 0.5f, angle, &colour, alpha);
}

void PhysObject2D::setTexture(Texture *newTexture) { texture = newTexture; }

void PhysObject2D::move(float dx, float dy)
{
    x += dx;
    y += dy;
    physSetPosition(body, x, y);
}

void PhysObject2D::move(const Vec2 &delta) { move(delta.x, delta.y); }

void PhysObject2D::rotate(float degrees)
{
    angle += degrees;
    // The same sign flip in reverse: an angle of 90 degrees is written to the body as about -1.571
    // rad.
    physSetAngle(body, angle * -kRadiansPerDegree);
}

void PhysObject2D::setPosition(float newX, float newY)
{
    x = newX;
    y = newY;
    physSetPosition(body, x, y);
}

void PhysObject2D::setSize(float w, float h)
{
    (void)w;
    (void)h;
}

void PhysObject2D::setAngle(float degrees)
{
    angle = degrees;
    physSetAngle(body, degrees * -kRadiansPerDegree);
}

void PhysObject2D::setMaterial(float elasticity, float friction) { physSetMaterial(shape, elasticity, friction); }
