/*
 * Scrolls its children vertically by shifting their y positions, so drawing and hit tests need no
 * scroll offset. scrollTo clamps the position to 0..maxScroll(), moves every child by the change
 * and mirrors the position into boundScroll. Pointer drags and wheel steps both go through
 * scrollBy, and update carries a released drag on with a decaying velocity.
 */
#include "gui/GScroller.h"

#include <algorithm>
#include <cmath>

#include "gui/GuiOwner.h"

GScroller::GScroller(GuiOwner *owner)
    : GenericElement(owner), scroll(0), step(45), contentHeight(0), mode(1), boundScroll(nullptr), lastPointerY(0),
      velocity(0)
{
    setSize(300, 225);
    interactive = true;
    isStatic = true;
}

float GScroller::maxScroll() const { return std::max(0.0f, contentHeight - height); }

namespace {
// Moves the scroll position (the bound one too) within range. The content
// moves with it, so hit tests find the children where they are drawn.
void scrollTo(GScroller &s, float pos)
{
    // With contentHeight 500 and height 225, positions clamp to 0..275; content shorter than the
    // view clamps to 0.
    pos = std::max(0.0f, std::min(pos, s.maxScroll()));
    const float delta = pos - s.scroll;
    for (RObject2D *child : s.children) child->y -= delta;
    s.scroll = pos;
    if (s.boundScroll) *s.boundScroll = pos;
}

// Starting from the bound value picks up changes made elsewhere: with scroll 10 and the bound set
// to 30, scrollBy(0) moves every child up by 20.
void scrollBy(GScroller &s, float delta) { scrollTo(s, (s.boundScroll ? *s.boundScroll : s.scroll) + delta); }
}  // namespace

void GScroller::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) skinChildren(sx, sy, a);
}

void GScroller::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) textChildren(sx, sy, a);
}

void GScroller::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) iconChildren(sx, sy, a);
}

void GScroller::update()
{
    // A flick keeps scrolling after release and slows down.
    if (!pressed && std::fabs(velocity) > 0.1f) {
        scrollBy(*this, -velocity);
        velocity *= 0.9f;
    } else if (!pressed)
        velocity = 0;
    scrollBy(*this, 0);  // follows a bound position changed elsewhere, keeps the range
    GenericElement::update();
}

void GScroller::pointerMove(const PointerEvent &pointer)
{
    if (!pressed) return;
    const float dy = pointer.fy - lastPointerY;
    lastPointerY = pointer.fy;
    // Only the latest move is kept, so after release the content keeps going at the speed of the
    // final move.
    velocity = dy;
    dragDeltaY = dy;
    // Dragging down (positive dy) lowers the scroll position, which brings earlier content into
    // view.
    scrollBy(*this, -dy);
}

void GScroller::pointerDown(const PointerEvent &pointer)
{
    switch (pointer.button) {
    case 1:
        pressed = true;
        lastPointerY = pointer.fy;
        velocity = 0;
        break;
    case 4:
        scrollBy(*this, -step);
        break;
    case 5:
        scrollBy(*this, step);
        break;
    default:
        if (mode == 1 && owner)
            owner->onPointerDown(pointer);
        else if (mode == 2 && parentElement())
            parentElement()->pointerDown(pointer);
        break;
    }
}

void GScroller::pointerUp(const PointerEvent &pointer)
{
    if (pointer.button == kPointerLeft) pressed = false;
}
