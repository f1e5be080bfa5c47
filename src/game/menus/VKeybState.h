// VKeybState ("vkeyb-state"): the full-screen on-screen keyboard. Tapping an
// input box switches here; the box is borrowed into this screen, edited in
// place by tapping keys, and handed back to its own screen on the way out.
// Returning does not re-enter the calling screen, so it stays as it was.
#pragma once

#include "app/GameState.h"

class GButton;
class GInputBox;
struct Sound;

// Keyboard layouts: each has a partner (index ^ 1) that shift swaps to.
enum {
    kLayoutQwerty = 0,
    kLayoutQwertyShifted = 1,
    kLayoutQwertz = 2,
    kLayoutQwertzShifted = 3,
    kLayoutCount = 4,
    kKeyRows = 4,
};

// Rows of a layout: four strings of up to 15 characters.
const char *const *keyboardLayout(int layout);

// Key geometry (logical units).
const float kKeyWidth = 75;
const float kKeyHeight = 68;
const float kKeyFirstRowY = 120;  // centre of row 0; row r at 120 + 68 r

// Centre x of the first key of a row with n keys.
float firstKeyCentre(int keys);

// The key hit by a release at (px, py) on `layout`: its row and index, or
// false when the release hits no key. Numeric mode only takes row 0.
bool keyAt(int layout, float px, float py, bool numeric, int *row, int *index);

class VKeybState : public GameState {
public:
    VKeybState();

    const char *name() const override { return kStateVKeyb; }
    void enter() override;
    void leave(int direction) override;
    void create() override;
    void draw() override;
    void onGuiEvent(const GuiEvent &event) override;
    void onKeyDown(int key) override;
    void onPointerDown(const PointerEvent &pointer) override;
    void onPointerUp(const PointerEvent &pointer) override;

    // Presses the key under (px, py) as a tap would.
    void pressAt(float px, float py);
    // Goes back to the calling screen (the back button).
    void goBack();

    GInputBox *box() const { return box_; }
    int layout() const { return layout_; }
    bool numeric() const { return numeric_; }
    GButton *backButton() const { return back_; }
    GButton *shiftButton() const { return shift_; }
    GButton *spaceButton() const { return space_; }
    GButton *backspaceButton() const { return backspace_; }
    GButton *leftButton() const { return left_; }
    GButton *rightButton() const { return right_; }

private:
    void placeButtons();

    GInputBox *box_ = nullptr;        // the input box being edited, or null
    RObject2D *boxParent_ = nullptr;  // its own parent, restored on leave
    int boxIndex_ = 0;                // its place among the parent's children
    float boxX_ = 0, boxY_ = 0;       // its position, size and text size on entry
    float boxW_ = 0, boxH_ = 0;
    float boxTextSize_ = 0;
    int layout_ = kLayoutQwerty;     // layout shown
    int layoutSet_ = kLayoutQwerty;  // QWERTY or QWERTZ, chosen on entry
    bool numeric_ = false;           // copied from the box
    Sound *keySound_ = nullptr;      // played on every key tap
    bool pressSeen_ = false;         // a press began on this screen (the release of the
                                     // tap that opened the keyboard types nothing)
    GButton *back_ = nullptr;
    GButton *shift_ = nullptr;
    GButton *space_ = nullptr;
    GButton *backspace_ = nullptr;
    GButton *left_ = nullptr;
    GButton *right_ = nullptr;
};
