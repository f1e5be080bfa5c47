/*
 * Implements a tree of drawable nodes that own their children. draw renders simple leaves straight
 * through the renderer's quad calls. Other nodes draw inside a pushed transform and then draw
 * their children in list order. addChild and removeChild keep parent links consistent.
 */
#include "render/RObject2D.h"

#include <algorithm>
#include <cmath>

#include "render/Texture.h"

float gDefaultPivot[2] = {0.5f, 0.5f};

RObject2D::RObject2D()
    : x(0), y(0), width(64), height(64), colour{1, 1, 1}, alpha(1), scale(1), angle(0), texture(nullptr),
      parent(nullptr), noOwnQuad(false), pivot{gDefaultPivot[0], gDefaultPivot[1]}, polarAngle(0), polarDistance(0),
      hideTree(false)
{
}

RObject2D::~RObject2D()
{
    // Children are released with delete, so every attached child must have been created with new.
    for (RObject2D *child : children) {
        child->parent = nullptr;
        delete child;
    }
}

void RObject2D::draw()
{
    if (hideTree) return;
    // A square leaf is drawn about its centre with half-size width x scale / 2 and its angle
    // applied.
    if (children.empty() && width == height) {
        if (!noOwnQuad) drawCentred(texture, x, y, width * scale / 2, angle, &colour, alpha);
        return;
    }
    if (children.empty() && angle == 0) {
        if (!noOwnQuad)
            drawQuad(texture, x - scale * width / 2, y - scale * height / 2, scale * width, scale * height, &colour,
                     alpha);
        return;
    }
    // A rotated, non-square leaf without a texture draws nothing.
    if (!texture && children.empty()) return;
    pushTransform(x, y, scale, angle);
    // The pushed transform applies position, scale and angle, so the quad uses the unscaled size
    // about the origin.
    if (!noOwnQuad) drawQuad(texture, -width / 2, -height / 2, width, height, &colour, alpha);
    for (RObject2D *child : children) child->draw();
    popTransform();
}

void RObject2D::setTexture(Texture *newTexture)
{
    texture = newTexture;
    if (newTexture) {
        width = (float)newTexture->width;
        height = (float)newTexture->height;
    }
}

void RObject2D::move(float dx, float dy)
{
    x += dx;
    y += dy;
}

void RObject2D::move(const Vec2 &delta) { move(delta.x, delta.y); }

void RObject2D::rotate(float dAngle) { angle += dAngle; }

void RObject2D::setPosition(float newX, float newY)
{
    x = newX;
    y = newY;
}

void RObject2D::setSize(float w, float h)
{
    width = w;
    height = h;
}

void RObject2D::addChild(RObject2D *child)
{
    if (!child || child == this) return;
    // A child already under this node is removed and re-appended, which moves it to the end and so
    // on top.
    if (child->parent) child->parent->removeChild(child);
    children.push_back(child);
    child->parent = this;
    // A child at (3, 4) under a parent of scale 2 gets about 53.13 degrees and distance 10.
    child->polarAngle = (float)(std::atan2(child->y, child->x) * 180.0 / M_PI);
    child->polarDistance = std::sqrt(child->x * child->x + child->y * child->y) * scale;
}

bool RObject2D::removeChild(RObject2D *child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return false;
    children.erase(it);
    child->parent = nullptr;
    return true;
}
