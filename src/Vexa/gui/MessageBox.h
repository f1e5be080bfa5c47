// Modal dialogs built in code: an information box with one OK button and a
// question box with Yes and No. The caller shows the panel as its overlay,
// slides it in and out, and tells the buttons apart by the sender pointer
// in onGuiEvent (every dialog button has id 1).
#pragma once

class GuiOwner;
class GPanel;
class GLabel;
class GButton;
class GenericElement;

// The parts of a dialog; null where a dialog has no such part.
struct DialogParts {
    GPanel *panel;  // slides in from below the screen
    GLabel *title;
    GLabel *text;
    GButton *first;         // OK, or Yes
    GButton *second;        // No
    GenericElement *spare;  // free for the caller
};

DialogParts createMessageBox(const char *title, const char *text, GuiOwner *owner);
// With `translate` the captions are bound to _G_YES and _G_NO.
DialogParts createQuestionBox(const char *title, const char *text, GuiOwner *owner, bool translate);
