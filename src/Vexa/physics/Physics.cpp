/*
 * Wraps the 2D physics library so that callers get a body and shape already configured. The add
 * functions create the body and shape, position them and set material and collision filter.
 * Movable bodies also get a velocity callback that caps their spin. physRemove undoes either kind
 * of add and frees the objects. The setters and getters accept a null body, and the counters walk
 * the space with small callbacks.
 */
#include "physics/Physics.h"

#include <chipmunk/chipmunk.h>

// All bits set, so every shape is in every category and collides with every category.
static const cpBitmask kAllLayers = ~(cpBitmask)0;

// Integrates velocity as usual, then clamps the angular speed.
static void clampedVelocity(cpBody *body, cpVect gravity, cpFloat damping, cpFloat dt)
{
    cpBodyUpdateVelocity(body, gravity, damping, dt);
    cpFloat w = cpBodyGetAngularVelocity(body);
    // The spin is capped after normal integration: 25 rad/s is cut to 20 and -30 to -20, while 15
    // is left alone.
    if (w > kMaxAngularSpeed)
        cpBodySetAngularVelocity(body, kMaxAngularSpeed);
    else if (w < -kMaxAngularSpeed)
        cpBodySetAngularVelocity(body, -kMaxAngularSpeed);
}

static void setAllLayers(cpShape *shape)
{
    cpShapeSetFilter(shape, cpShapeFilterNew(CP_NO_GROUP, kAllLayers, kAllLayers));
}

void physSetMaterial(cpShape *shape, float elasticity, float friction)
{
    if (!shape) return;
    cpShapeSetElasticity(shape, elasticity);
    cpShapeSetFriction(shape, friction);
}

cpShape *physAddStaticBox(cpSpace *space, float x, float y, float w, float h, float elasticity, float friction,
                          cpBody **outBody)
{
    // The out-pointer is cleared first, so a caller sees a null body on the failing path as well
    // as the shape.
    if (outBody) *outBody = nullptr;
    if (!space) return nullptr;
    // The static body stays out of the space, and only its shape is added below.
    cpBody *body = cpBodyNewStatic();
    cpBodySetPosition(body, cpv(x, y));
    cpShape *shape = cpBoxShapeNew(body, w, h, 0.0);
    cpSpaceAddShape(space, shape);
    physSetMaterial(shape, elasticity, friction);
    setAllLayers(shape);
    if (outBody) *outBody = body;
    return shape;
}

void physRemoveStaticBox(cpSpace *space, cpBody *body, cpShape *shape) { physRemove(space, body, shape, false); }

cpShape *physAddFixed(cpSpace *space, float x, float y, float w, float h, cpBody **outBody)
{
    cpShape *shape = physAddStaticBox(space, x, y, w, h, 0.1f, 0.6f, outBody);
    if (shape) cpBodyActivate(cpShapeGetBody(shape));
    return shape;
}

cpShape *physAddMovable(cpSpace *space, float x, float y, float w, float h, bool isRound, float density,
                        cpBody **outBody)
{
    if (outBody) *outBody = nullptr;
    // Zero or negative sizes are rejected, and !(density > 0) also rejects a NaN density, which a
    // plain density <= 0 test would let through.
    if (!space || w <= 0.0f || h <= 0.0f || !(density > 0.0f)) return nullptr;
    cpBody *body;
    cpShape *shape;
    if (isRound) {
        cpFloat r = w / 2.0;
        // Mass is area times density. For a disc with w = 20 and density 0.01, r = 10 and mass is
        // about 3.14. A 20 x 10 box at the same density gets mass 2.
        cpFloat mass = cpAreaForCircle(0.0, r) * density;
        body = cpSpaceAddBody(space, cpBodyNew(mass, cpMomentForCircle(mass, 0.0, r, cpvzero)));
        shape = cpSpaceAddShape(space, cpCircleShapeNew(body, r, cpvzero));
        cpBodySetMass(body, mass);
    } else {
        cpFloat mass = (cpFloat)w * h * density;
        body = cpSpaceAddBody(space, cpBodyNew(mass, cpMomentForBox(mass, w, h)));
        shape = cpSpaceAddShape(space, cpBoxShapeNew(body, w, h, 0.0));
        cpBodySetMass(body, mass);
    }
    cpBodyActivate(body);
    cpBodySetPosition(body, cpv(x, y));
    setAllLayers(shape);
    physSetMaterial(shape, 0.1f, 0.6f);
    // The callback runs on every step of the space, so the angular speed limit holds for the
    // body's whole life.
    cpBodySetVelocityUpdateFunc(body, clampedVelocity);
    if (outBody) *outBody = body;
    return shape;
}

void physRemove(cpSpace *space, cpBody *body, cpShape *shape, bool bodyInSpace)
{
    // The containment checks make removal tolerate a shape that is no longer in the space. Shape
    // and body are still freed afterwards.
    if (space && shape && cpSpaceContainsShape(space, shape)) cpSpaceRemoveShape(space, shape);
    // bodyInSpace is false for static bodies, which physAddStaticBox never adds to the space.
    if (space && body && bodyInSpace && cpSpaceContainsBody(space, body)) cpSpaceRemoveBody(space, body);
    if (shape) cpShapeFree(shape);
    if (body) cpBodyFree(body);
}

// A fixed body's shapes keep their old place in the space's index until reindexed.
static void reindexShape(cpBody *, cpShape *shape, void *)
{
    cpSpace *space = cpShapeGetSpace(shape);
    if (space) cpSpaceReindexShape(space, shape);
}

void physSetPosition(cpBody *body, float x, float y)
{
    if (!body) return;
    cpBodyActivate(body);
    cpBodySetPosition(body, cpv(x, y));
    if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC) cpBodyEachShape(body, reindexShape, nullptr);
}

void physSetAngle(cpBody *body, float radians)
{
    if (body) cpBodySetAngle(body, radians);
}

void physGetPosition(const cpBody *body, float *x, float *y)
{
    // A null body reads as the origin, and physGetAngle below gives 0 for it.
    cpVect p = body ? cpBodyGetPosition(body) : cpvzero;
    *x = (float)p.x;
    *y = (float)p.y;
}

float physGetAngle(const cpBody *body) { return body ? (float)cpBodyGetAngle(body) : 0.0f; }

static void countShape(cpShape *, void *data) { ++*(int *)data; }
static void countBody(cpBody *, void *data) { ++*(int *)data; }

int physShapeCount(cpSpace *space)
{
    int count = 0;
    if (space) cpSpaceEachShape(space, countShape, &count);
    return count;
}

int physBodyCount(cpSpace *space)
{
    int count = 0;
    if (space) cpSpaceEachBody(space, countBody, &count);
    return count;
}
