/*
 * Implements the on-screen keyboard. enter() borrows the input box being edited from its own
 * screen, records its parent, place and geometry, and moves it to the top of this screen at a
 * larger size. Taps on the key grid are turned into characters by keyAt and typed into the box,
 * while the button row moves the cursor, deletes and switches the shift state. leave() undoes what
 * enter() did, putting the box back in its old place with its old size. keyAt and draw work from
 * the same key constants, so hit testing matches what is drawn.
 */
#include "menus/VKeybState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GuiSkin.h"
#include "platform/SoundManager.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "util/Language.h"
#include "util/Settings.h"

namespace {

// Index i and index i ^ 1 hold the unshifted and shifted forms of one layout. Rows differ in
// length, and every user takes a row's key count with strlen.
const char *const kLayouts[kLayoutCount][kKeyRows] = {
    {"1234567890", "qwertyuiop", "asdfghjkl'", "zxcvbnm,."},
    {"!@#$%^&*()", "QWERTYUIOP", "ASDFGHJKL\"", "ZXCVBNM;:"},
    {"1234567890", "qwertzuiop[", "asdfghjkl;'", "yxcvbnm,.''"},
    {"!@#$%^&*()", "QWERTZUIOP{", "ASDFGHJKL:'", "YXCVBNM;:''"},
};

const int kSlideBack = 3;  // the calling screen comes back from above

// Creates a button 70 units high with the given width and caption, and adds it to the screen's
// root. placeButtons sets its position later.
GButton *makeButton(GameState *owner, const char *caption, float w, float textSize)
{
    GButton *b = new GButton(owner);
    b->setText(caption);
    b->setSize(w, 70);
    b->textSize = textSize;
    owner->guiRoot()->addChild(b);
    return b;
}

}  // namespace

const char *const *keyboardLayout(int layout)
{
    // An out-of-range layout falls back to layout 0 instead of indexing past the table.
    return layout >= 0 && layout < kLayoutCount ? kLayouts[layout] : kLayouts[0];
}

// Centres a row on the 800-wide screen. Ten keys put 9 × 75 = 675 between the first and last
// centres, so the first centre is (800 − 675) / 2 = 62.5.
float firstKeyCentre(int keys) { return (800 - (keys - 1) * kKeyWidth) / 2; }

bool keyAt(int layout, float px, float py, bool numeric, int *row, int *index)
{
    // Offset from the top of row 0's band. Row 0 takes py from about 97.3 to 165.3; for example,
    // py = 120 gives d = 22 (row 0) and py = 170 gives d = 70 (row 1).
    const int d = (int)std::trunc(py + 22.666666f - kKeyFirstRowY);
    if (d < 0 || d >= kKeyRows * (int)kKeyHeight) return false;
    const int r = d / (int)kKeyHeight;
    // In numeric mode only the digit row can be hit, which matches the dimmed drawing of the other
    // rows.
    if (numeric && r != 0) return false;
    const int n = (int)std::strlen(keyboardLayout(layout)[r]);
    const float first = firstKeyCentre(n);
    const float last = first + (n - 1) * kKeyWidth;
    // The half-key shift gives each key the span of its centre ± 37.5. In a 10-key row with its
    // first centre at 62.5, px = 100 gives q = 137 and index 0, while px = 101 gives q = 138 and
    // index 1.
    const float q = std::trunc(px + 37.5f);
    if (!(q > first && q < last + kKeyWidth)) return false;
    *row = r;
    *index = (int)((q - first) / kKeyWidth);
    return *index < n;
}

VKeybState::VKeybState() {}

// Buttons with translatable captions get a language tag and a bound text. The arrow buttons keep
// their symbols in every language.
void VKeybState::create()
{
    back_ = makeButton(this, "Back", 120, 37.5f);
    back_->langTag = "_G_BACK";
    bindText("_G_BACK", &back_->text);
    shift_ = makeButton(this, "Shift", 120, 37.5f);
    shift_->langTag = "KEYB_SHIFT";
    bindText("KEYB_SHIFT", &shift_->text);
    space_ = makeButton(this, "Space", 120, 37.5f);
    space_->langTag = "KEYB_SPACE";
    bindText("KEYB_SPACE", &space_->text);
    left_ = makeButton(this, "<", 60, 45);
    right_ = makeButton(this, ">", 60, 45);
    backspace_ = makeButton(this, "Del", 120, 37.5f);
    backspace_->langTag = "KEYB_DELETE";
    bindText("KEYB_DELETE", &backspace_->text);
    placeButtons();
    keySound_ = loadSound("media/sfx/menu-over.ogg", 1);
}

void VKeybState::placeButtons()
{
    // A single button row below the key grid, whose last row is centred at 120 + 3 × 68 = 324.
    const float y = 395;
    back_->setPosition(10, y);
    shift_->setPosition(140, y);
    left_->setPosition(280, y);
    space_->setPosition(350, y);
    right_->setPosition(480, y);
    backspace_->setPosition(670, y);
}

void VKeybState::enter()
{
    // QWERTY when misc/lang is 0 and QWERTZ otherwise, always starting unshifted.
    layoutSet_ = getInt(settings(), "misc", "lang", 0) == 0 ? kLayoutQwerty : kLayoutQwertz;
    layout_ = layoutSet_;
    pressSeen_ = false;
    // A missing box, or one of another type, leaves nothing to edit. The editing buttons then do
    // nothing, though a key tap still plays its sound.
    box_ = dynamic_cast<GInputBox *>(editedInputBox());
    numeric_ = false;
    if (box_) {
        // The parent and the child index are recorded before the box is moved to this screen's
        // root, so leave() can return it to the same place.
        boxParent_ = box_->parent;
        boxIndex_ = 0;
        if (boxParent_)
            for (int i = 0; i < boxParent_->childCount(); i++)
                if (boxParent_->childAt(i) == box_) boxIndex_ = i;
        boxX_ = box_->x;
        boxY_ = box_->y;
        boxW_ = box_->width;
        boxH_ = box_->height;
        boxTextSize_ = box_->textSize;
        // Puts the cursor after the last character and resets scrolling before the box is enlarged
        // to 500 × 70 and centred at the top.
        box_->cursor = (int)box_->text.size();
        box_->cursorAlpha = 1;
        box_->scrollOffset = 0;
        guiRoot()->addChild(box_);
        box_->setSize(500, 70);
        box_->textSize = 56.25f;
        box_->setPosition((800 - 500) / 2.0f, 20);
        box_->keepCursorVisible();
        numeric_ = box_->numeric;
    }
    placeButtons();
    // Shift and space are hidden for numeric boxes, and onGuiEvent also refuses space there.
    if (shift_) shift_->visible = !numeric_;
    if (space_) space_->visible = !numeric_;
}

void VKeybState::leave(int)
{
    if (!box_) return;
    guiRoot()->removeChild(box_);
    if (boxParent_) {
        // The recorded index is clamped to the parent's current child count before the box is
        // reinserted.
        const int at = std::min(boxIndex_, boxParent_->childCount());
        // Inserts straight into the children list and sets the parent by hand, so the box keeps
        // its place in the parent's order.
        boxParent_->children.insert(boxParent_->children.begin() + at, box_);
        box_->parent = boxParent_;
    }
    box_->setPosition(boxX_, boxY_);
    box_->setSize(boxW_, boxH_);
    box_->textSize = boxTextSize_;
    box_->cursor = 0;
    box_->scrollOffset = 0;
    box_->pressed = false;
    box_->hovered = false;
    // Clears the edited-box slot only when it still points at this box. The box is then forgotten,
    // so a second leave() does nothing.
    if (editedInputBox() == box_) setEditedInputBox(nullptr);
    box_ = nullptr;
    boxParent_ = nullptr;
    resetPointerState();
}

void VKeybState::goBack()
{
    // Returns to the box's owner when it has one, and otherwise to the previous screen. That
    // screen's texts are refreshed because it is not re-entered.
    GameState *caller = box_ && box_->owner ? static_cast<GameState *>(box_->owner) : previousState();
    if (caller) caller->refreshTexts();
    switchTo(caller, kSlideBack);
}

void VKeybState::onGuiEvent(const GuiEvent &event)
{
    // Back and shift work without a box, but the editing buttons need one. Shift flips between a
    // layout and its partner with XOR 1, so 2 becomes 3 and 3 becomes 2.
    if (event.sender == back_)
        goBack();
    else if (event.sender == shift_)
        layout_ ^= 1;
    else if (!box_)
        return;
    else if (event.sender == left_)
        box_->moveCursor(-1);
    else if (event.sender == right_)
        box_->moveCursor(1);
    else if (event.sender == space_ && !numeric_)
        box_->insertChar(' ');
    else if (event.sender == backspace_)
        box_->deleteBefore();
}

void VKeybState::onKeyDown(int key)
{
    // Escape and both Enter keys go back, and every other key is passed to the box.
    if (key == kKeyEscape || key == kKeyReturn || key == kKeyPadEnter)
        goBack();
    else if (box_)
        box_->keyDown(key);
}

void VKeybState::pressAt(float px, float py)
{
    int row, index;
    if (!keyAt(layout_, px, py, numeric_, &row, &index)) return;
    // The click plays for any key that is hit, even when there is no box to type into.
    play(keySound_);
    if (box_) box_->insertChar(keyboardLayout(layout_)[row][index]);
}

void VKeybState::onPointerDown(const PointerEvent &) { pressSeen_ = true; }

void VKeybState::onPointerUp(const PointerEvent &pointer)
{
    // A release types only when this screen saw the matching press. Clearing the flag makes one
    // press type one character.
    if (!pressSeen_) return;
    pressSeen_ = false;
    pressAt(pointer.fx, pointer.fy);
}

void VKeybState::draw()
{
    const Colour background = {0.08f, 0.09f, 0.12f};
    setBlendMode(Opaque);
    drawQuad(nullptr, 0, 0, 800, 480, &background, 1);
    setBlendMode(Alpha);
    const Font *font = defaultFont();
    drawTextCentred(font, lookupTag("KEYB_PROMPT"), 75, 42, 26, 1, 1, 1, 1);
    // Frames first, then all captions: two batches for the whole keyboard
    // (a filled frame per key would switch the blend mode 80 times).
    const Colour keyColour = skinControlColour();
    const SkinFrame *frame = skinButtonFrame();
    // Keys are drawn 70 × 62, smaller than the 75 × 68 pitch, which leaves gaps between them. The
    // corner size is capped at half the key height.
    const float kw = 70, kh = 62;
    const float c = std::min(frame->cornerSize, kh / 2);
    for (int pass = 0; pass < 2; pass++)
        for (int r = 0; r < kKeyRows; r++) {
            const char *keys = keyboardLayout(layout_)[r];
            const int n = (int)std::strlen(keys);
            const float cy = kKeyFirstRowY + r * kKeyHeight;
            // In numeric mode every row except the digits is drawn at alpha 0.3.
            const float a = numeric_ && r != 0 ? 0.3f : 1;
            for (int i = 0; i < n; i++) {
                const float cx = firstKeyCentre(n) + i * kKeyWidth;
                if (pass == 0) {
                    drawFrame(frame, cx - kw / 2, cy - kh / 2, kw, kh, false, keyColour, a);
                    // The centre piece is stretched over the inside of the key only when the
                    // corners leave room for it.
                    if (frame->pieces[4] && 2 * c < kw && 2 * c < kh)
                        drawQuad(frame->pieces[4], cx - kw / 2 + c, cy - kh / 2 + c, kw - 2 * c, kh - 2 * c, &keyColour,
                                 a);
                } else {
                    const char caption[2] = {keys[i], 0};
                    drawTextCentred(font, caption, cx, cy - 0.35f * 40, 40, 1, 1, 1, a);
                }
            }
        }
}
