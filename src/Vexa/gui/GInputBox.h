// GInputBox: a one-line text field. A tap places the cursor and, on the
// handset, opens the on-screen keyboard ("vkeyb-state"); keys edit the text
// directly when the box has the focus.
#pragma once

#include <string>

#include "gui/GenericElement.h"

struct Font;

enum { kInputMaxLimit = 128 };  // default length limit (text holds limit - 1 characters)

class GInputBox : public GenericElement {
public:
    explicit GInputBox(GuiOwner *owner);

    bool wantsFocus(const PointerEvent &pointer) override;    // true
    void drawSkin(float ox, float oy, float alpha) override;  // frame
    void drawText(float ox, float oy, float alpha) override;  // text, cursor, empty text (scissored)
    void update() override;                                   // auto-scroll while held near an edge
    void drawIcon(float ox, float oy, float alpha) override;  // nothing
    void keyDown(int key) override;                           // editing keys
    void keyUp(int key) override;                             // clears the held key
    void pointerMove(const PointerEvent &pointer) override;   // auto-scroll direction
    void pointerDown(const PointerEvent &pointer) override;   // cursor placement
    void activate() override;                                 // opens the on-screen keyboard
    void pointerUp(const PointerEvent &pointer) override;
    bool takesKeyFocus() const override { return true; }

    const char *getText() const { return text.c_str(); }
    void setText(const char *value);  // cut to limit - 1 characters; cursor to the end
    void setEnterTarget(GenericElement *element) { enterTarget = element; }
    void setLimit(int limit);  // 2..128

    // Inserts one character at the cursor under the length and numeric
    // rules; false when refused.
    bool insertChar(char c);
    void deleteBefore();         // Backspace
    void deleteAt();             // Delete
    void moveCursor(int delta);  // within 0..length
    // Keeps the cursor visible: past 0.85 x width scroll so it sits at
    // 0.7 x width, below 0.15 x width so it sits at 0.3 x width; never positive.
    void keepCursorVisible();
    // The x of the cursor relative to the box, from the character offsets.
    float cursorOffset() const;
    // Refreshes the character offsets by measuring (without drawing).
    void measureOffsets();

    int cursor;                         // index 0..length
    float scrollOffset;                 // horizontal text scroll, never positive
    float cursorX;                      // last drawn cursor x relative to the box
    float padding;                      // 15
    float offsets[kInputMaxLimit + 3];  // x offset of each character, then the total advance
    int limit;                          // length limit; the text holds limit - 1 characters
    bool numeric;                       // digits only
    char passwordMask;                  // 0 = none
    std::string emptyText;              // shown while empty
    GenericElement *enterTarget;        // activated by Enter, may be null
    float cursorAlpha;                  // blinking cursor
    bool showCount;                     // shows "length/most" while being edited
    AnimSlot *blinkSlot;                // animates cursorAlpha
    int autoScroll;                     // -1, 0, 1 while held near an edge
    int heldKey;                        // last key down, 0 after key up
    const Font *font;                   // text font; null means the default font
};

// The two key rows of the input box, position by position (unshifted, shifted).
extern const char kKeyRowPlain[];
extern const char kKeyRowShifted[];
