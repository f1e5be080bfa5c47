// What a widget needs of the screen that owns it: the pool its animations
// take slots from, the element holding the keyboard focus, the captions that
// follow the language, and the two reports a widget sends back. Screens
// (GameState in the application layer) implement it.
#pragma once

#include <string>

#include "platform/AnimSlot.h"
#include "platform/Input.h"

class GenericElement;
struct GuiEvent;

class GuiOwner {
public:
    virtual ~GuiOwner() {}

    virtual AnimPool &animPool() = 0;
    virtual GenericElement *focusElement() const = 0;
    // The widget the arrow keys moved to (drawn with a ring), or null. Only
    // compared, never followed: it may have been freed since.
    virtual GenericElement *keyFocus() const { return nullptr; }
    // `target` is rewritten with the translation of `tag` on every language change.
    virtual void bindText(const char *tag, std::string *target) = 0;
    // A widget was activated (and reports to its owner).
    virtual void onGuiEvent(const GuiEvent &event) = 0;
    // A press a scroller passes on to the screen.
    virtual void onPointerDown(const PointerEvent &pointer) = 0;
};
