// What a physics object needs of the screen that owns it: the space its body
// lives in and the node it is drawn under. Screens (GameState in the
// application layer) implement it.
#pragma once

class RObject2D;
struct cpSpace;

class PhysOwner {
public:
    virtual ~PhysOwner() {}

    virtual cpSpace *space() const = 0;
    virtual RObject2D *node() const = 0;
};
