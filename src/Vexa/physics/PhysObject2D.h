// A drawable object backed by its own physics body and shape in the space of
// a game state: a movable box, a movable disc, or a fixed box. The state's
// node adopts it, so it is drawn with the state's objects.
#pragma once

#include "render/RObject2D.h"

class PhysOwner;
struct cpSpace;
struct cpBody;
struct cpShape;

class PhysObject2D : public RObject2D {
public:
    // w, h are the full size; density is mass per square pixel. Places the
    // object at (x, y). A null owner (or one without a space) gives an object
    // with no body.
    PhysObject2D(PhysOwner *owner, float x, float y, float w, float h, bool isRound, float density, bool isStatic);
    // The same in a given space (the owner may be null: no tree is joined).
    PhysObject2D(PhysOwner *owner, cpSpace *space, float x, float y, float w, float h, bool isRound, float density,
                 bool isStatic);
    // Removes shape and body from the space, frees them and leaves the parent.
    ~PhysObject2D() override;

    void draw() override;                         // 2 follows the body unless static
    void setTexture(Texture *texture) override;   // 3 keeps the size
    void move(float dx, float dy) override;       // 4
    void move(const Vec2 &delta) override;        // 5
    void rotate(float degrees) override;          // 6
    void setPosition(float x, float y) override;  // 7
    void setSize(float w, float h) override;      // 8 no effect: the shape fixes the size
    virtual void setAngle(float degrees);         // 9

    void setMaterial(float elasticity, float friction);

    PhysOwner *owner;  // state whose space and node are used
    cpBody *body;      // owned
    cpShape *shape;    // owned
    cpSpace *space;    // the owner's space, not owned
    bool isStatic;     // never moves; drawing keeps the set position
    bool isRound;      // circle instead of box

private:
    void build(cpSpace *targetSpace, float x, float y, float w, float h, float density);
};
