// The state's side of input routing: keys to the focus element or the
// state, pointer presses and releases to the element under the pointer or
// the state, moves with hover tracking and drag capture, the overlay taking
// all hit tests while active. Also the per-step update and drawing of the
// state's GUI.
#include "gui/GenericElement.h"
#include "hl/AnimSlot.h"
#include "hl/GameState.h"

void GameState::routeKeyDown(int key)
{
    if (focusElement_)
        focusElement_->keyDown(key);
    else
        onKeyDown(key);
}

void GameState::routeKeyUp(int key)
{
    if (focusElement_)
        focusElement_->keyUp(key);
    else
        onKeyUp(key);
}

void GameState::routePointerDown(const PointerEvent &pointer)
{
    if (!hoverElement_) {
        focusElement_ = nullptr;
        onPointerDown(pointer);
        pointerCaptured_ = true;
        return;
    }
    if (hoverElement_->interactive) {
        hoverElement_->pointerDown(pointer);
        if (hoverElement_->draggable)
            pointerCaptured_ = true;
    }
}

void GameState::routePointerUp(const PointerEvent &pointer)
{
    if (!hoverElement_) {
        onPointerUp(pointer);
        pointerCaptured_ = false;
        return;
    }
    if (hoverElement_->interactive) {
        GenericElement *element = hoverElement_;
        focusElement_ = element->wantsFocus(pointer) ? element : nullptr;
        element->pointerUp(pointer);
        pointerCaptured_ = false;
    }
}

void GameState::routePointerMove(const PointerEvent &pointer)
{
    if (!pointerCaptured_) {
        GenericElement *under = elementAt(pointer.fx, pointer.fy);
        if (under != hoverElement_) {
            if (hoverElement_)
                hoverElement_->setHover(false);
            if (under)
                under->setHover(true);
            hoverElement_ = under;
        }
    }
    if (hoverElement_)
        hoverElement_->pointerMove(pointer);
    else
        onPointerMove(pointer);
}

GenericElement *GameState::elementAt(float x, float y) const
{
    GenericElement *start = (overlayActive_ && overlay_) ? overlay_ : guiRoot_;
    if (!start)
        return nullptr;
    // The hit test takes coordinates relative to the start element's parent.
    if (GenericElement *parent = start->parentElement()) {
        x -= parent->screenX();
        y -= parent->screenY();
    }
    GenericElement *hit = findElementAt(start, x, y);
    return hit == start ? nullptr : hit;
}

void GameState::stepState(float screenWidth, float screenHeight)
{
    guiRoot_->setSize(screenWidth, screenHeight);
    pointerElement_->setSize(screenWidth, screenHeight);
    guiRoot_->update();
    stepSlots(animPool_);
    update();
}

void GameState::drawState()
{
    draw();
    guiRoot_->draw();
    if (overlay_)
        overlay_->draw();
}
