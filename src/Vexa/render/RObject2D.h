// RObject2D: a drawable node with an ordered list of children.
//
// Plain nodes (level objects, the ball) are positioned by their centre and
// drawn as one quad, or, with children or a rotation, under a pushed
// transform. GUI elements (GenericElement) derive from it and use the
// position as their top-left corner relative to the parent.
//
// A node owns its children: deleting a node deletes its subtree. Detach a
// child first (removeChild) to keep it alive elsewhere.
#pragma once

#include <vector>

#include "render/Renderer.h"

struct Texture;

// A two-float vector for move(vector).
struct Vec2 {
    float x, y;
};

// The pivot every new node copies (centre of the node).
extern float gDefaultPivot[2];

class RObject2D {
public:
    RObject2D();

    // Virtual operations, in slot order (the destructor takes slots 0 and 1).
    virtual ~RObject2D();
    virtual void draw();                         // 2
    virtual void setTexture(Texture *texture);   // 3 non-null: size := the texture's pixel size
    virtual void move(float dx, float dy);       // 4
    virtual void move(const Vec2 &delta);        // 5
    virtual void rotate(float dAngle);           // 6 adds to the angle (degrees)
    virtual void setPosition(float x, float y);  // 7
    virtual void setSize(float w, float h);      // 8

    RObject2D(const RObject2D &) = delete;
    RObject2D &operator=(const RObject2D &) = delete;

    // Appends `child` (drawn on top of and hit before earlier children), sets
    // its parent and computes its polar position. A child that has another
    // parent is detached from it first. Null is ignored.
    void addChild(RObject2D *child);
    // Detaches `child` without deleting it; false when it is not a child.
    bool removeChild(RObject2D *child);
    int childCount() const { return (int)children.size(); }
    RObject2D *childAt(int i) const { return i >= 0 && i < childCount() ? children[i] : nullptr; }

    float x, y;                         // centre (plain node) or top-left relative to the parent (element)
    float width, height;                // size in logical units
    Colour colour;                      // current colour; multiplies the texture
    float alpha;                        // 0..1
    float scale;                        // default 1
    float angle;                        // degrees, default 0
    Texture *texture;                   // may be null (flat quad)
    std::vector<RObject2D *> children;  // later children are drawn on top and hit first
    RObject2D *parent;                  // null at the root or while unattached
    bool noOwnQuad;                     // children are drawn but not the node's own quad
    float pivot[2];                     // copied from gDefaultPivot
    float polarAngle;                   // angle of the position seen from the parent (degrees), set on attach
    float polarDistance;                // distance from the parent times the parent's scale, set on attach
    bool hideTree;                      // suppresses drawing of the node and all its children
};
