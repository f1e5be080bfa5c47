// A thin layer over the 2D physics library: fixed walls and movable bodies
// with the values the tile maps use. The owner of the space (a game state)
// creates and steps it; this layer only adds and removes what it makes.
#pragma once

struct cpSpace;
struct cpBody;
struct cpShape;

// Angular speed limit of movable bodies, radians per second.
const float kMaxAngularSpeed = 20.0f;

// A fixed box of w x h centred at (x, y): a static body that is never added
// to the space and a box shape that is. Returns the shape (null on failure)
// and the body through outBody.
cpShape *physAddStaticBox(cpSpace *space, float x, float y, float w, float h, float elasticity, float friction,
                          cpBody **outBody);
// Removes the shape from the space and frees shape and body.
void physRemoveStaticBox(cpSpace *space, cpBody *body, cpShape *shape);

// A movable body added to the space: a circle of radius w / 2 when round,
// otherwise a w x h box, mass from density x area. Elasticity 0.1, friction
// 0.6, all layers, angular speed clamped to kMaxAngularSpeed.
cpShape *physAddMovable(cpSpace *space, float x, float y, float w, float h, bool isRound, float density,
                        cpBody **outBody);
// A fixed box (static body kept out of the space, shape in it).
cpShape *physAddFixed(cpSpace *space, float x, float y, float w, float h, cpBody **outBody);
// Removes what physAddMovable / physAddFixed made and frees it.
void physRemove(cpSpace *space, cpBody *body, cpShape *shape, bool bodyInSpace);

void physSetMaterial(cpShape *shape, float elasticity, float friction);
// Wakes the body and moves it to (x, y).
void physSetPosition(cpBody *body, float x, float y);
void physSetAngle(cpBody *body, float radians);
void physGetPosition(const cpBody *body, float *x, float *y);
float physGetAngle(const cpBody *body);

// Number of shapes and bodies currently in a space.
int physShapeCount(cpSpace *space);
int physBodyCount(cpSpace *space);
