// The state's side of input routing: keys to the focus element or the
// state, pointer presses and releases to the element under the pointer or
// the state, moves with hover tracking and drag capture, the overlay taking
// all hit tests while active. Also the per-step update and drawing of the
// state's GUI.
#include "app/GameState.h"
#include "gui/GList.h"
#include "gui/GenericElement.h"
#include "gui/KeyFocus.h"
#include "platform/AnimSlot.h"

namespace {

bool takesInput(const GenericElement *e) { return e && e->visible && e->interactive && !e->hidden; }

// The first (or last) child of a dialog panel that takes input: its buttons,
// in the order they were made (OK or Yes first).
GenericElement *dialogButton(GenericElement *panel, bool last)
{
    GenericElement *found = nullptr;
    for (RObject2D *node : panel->children) {
        GenericElement *e = asElement(node);
        if (!takesInput(e)) continue;
        found = e;
        if (!last) break;
    }
    return found;
}

}  // namespace

void GameState::addBackButton(GenericElement *button)
{
    for (GenericElement *&slot : backButtons_) {
        if (slot == button) return;
        if (!slot) {
            slot = button;
            return;
        }
    }
}

bool GameState::routeDialogKey(int key)
{
    const bool enter = key == kKeyReturn || key == kKeyPadEnter;
    if (key != kKeyEscape && !enter) return false;
    if (overlayActive_ && overlay_) {
        GenericElement *button = overlay_->hidden ? nullptr : dialogButton(overlay_, !enter);
        if (button && !button->isSliding()) button->activate();
        return true;  // nothing behind a dialog takes these keys
    }
    if (enter) return false;
    for (GenericElement *button : backButtons_) {
        const GenericElement *parent = button ? button->parentElement() : nullptr;
        if (takesInput(button) && !button->isSliding() && !(parent && (parent->hidden || parent->isSliding()))) {
            button->activate();
            return true;
        }
    }
    return false;
}

void GameState::setKeyScope(GenericElement *scope)
{
    if (scope == keyScope_) return;
    keyScope_ = scope;
    keyFocus_ = nullptr;
}

GenericElement *GameState::walkedScope() const
{
    GenericElement *scope = (overlayActive_ && overlay_) ? overlay_ : keyScope_;
    return scope && scope->visible && !scope->hidden ? scope : nullptr;
}

GenericElement *GameState::keyFocusIn(GenericElement *scope, GenericElement **first) const
{
    GenericElement *all[kKeyFocusMost];
    const int count = focusableIn(scope, all, kKeyFocusMost);
    if (first) *first = count > 0 ? all[0] : nullptr;
    for (int i = 0; i < count; i++)
        if (all[i] == keyFocus_) return all[i];
    return nullptr;
}

void GameState::keepKeyFocus()
{
    // A press that hid the focused button (a sub-menu opened, a dialog came
    // up or went) hands the focus to the first button now on offer.
    GenericElement *scope = keyFocus_ ? walkedScope() : nullptr;
    if (!scope || slidingUnder(scope)) return;  // the first button may still be on its way
    GenericElement *first;
    if (!keyFocusIn(scope, &first) && first) keyFocus_ = first;
}

void GameState::pressKeyFocus(GenericElement *element)
{
    // An input box takes the keys as a tap would give it them.
    if (element->wantsFocus(PointerEvent{}))
        focusElement_ = element;
    else if (!element->isSliding())
        element->keyPress();
}

bool GameState::routeFocusKey(int key)
{
    GenericElement *scope = walkedScope();
    KeyMove move;
    const bool moving = keyMove(key, &move);
    if (!scope || (!moving && !isPressKey(key))) return false;
    const bool upDown = moving && (move == kMoveUp || move == kMoveDown);
    // An input box being typed in keeps every key but Up and Down.
    if (focusElement_ && !upDown) return false;
    if (upDown && scope == keyScope_ && keyList_ && reachable(keyList_)) {
        focusElement_ = nullptr;
        return keyList_->stepSelection(move == kMoveDown ? 1 : -1);
    }
    GenericElement *current = keyFocusIn(scope, nullptr);
    if (!moving) {
        if (current) pressKeyFocus(current);
        return current != nullptr;
    }
    GenericElement *next = moveFocus(scope, current, move);
    if (!next) return false;
    keyFocus_ = next;
    focusElement_ = nullptr;
    return true;
}

void GameState::routeKeyDown(int key)
{
    if (routeFocusKey(key)) return;
    if (!focusElement_ && routeDialogKey(key)) return;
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
    keyFocus_ = nullptr;  // the pointer takes over from the keyboard
    if (!hoverElement_) {
        focusElement_ = nullptr;
        onPointerDown(pointer);
        pointerCaptured_ = true;
        return;
    }
    if (hoverElement_->interactive) {
        hoverElement_->pointerDown(pointer);
        if (hoverElement_->draggable) pointerCaptured_ = true;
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
            if (hoverElement_) hoverElement_->setHover(false);
            if (under) under->setHover(true);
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
    if (!start) return nullptr;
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
    keepKeyFocus();
}

void GameState::drawState()
{
    draw();
    guiRoot_->draw();
    if (overlay_) overlay_->draw();
}
