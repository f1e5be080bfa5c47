// The on-screen keyboard: layouts, the key hit rule, numeric mode, and
// borrowing the input box from the calling screen and handing it back.
#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GPanel.h"
#include "gui/GuiSkin.h"
#include "menus/VKeybState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "util/Settings.h"

namespace {

// The expected row and index describe the key the point should hit. When row is -1, index is
// ignored.
struct KeyCase {
    float px, py;
    int row, index;  // row -1: no key
};

TEST(KeyboardHitRule, RowsAndKeysFromTheReleasePoint)
{
    // Row 0 ("1234567890") has its first centre at 62.5 and its last at 737.5.
    const KeyCase cases[] = {
        {62.5f, 120, 0, 0},  {26, 120, 0, 0},     {25, 120, -1, 0},    {20, 120, -1, 0},     {774, 120, 0, 9},
        {776, 120, -1, 0},   {100.4f, 120, 0, 0}, {101, 120, 0, 1},    {400, 97.4f, 0, 4},   {400, 96, -1, 0},
        {400, 165.3f, 0, 4}, {400, 165.4f, 1, 4}, {400, 369.3f, 3, 4}, {400, 369.4f, -1, 0},
    };
    // Row and index are only compared on a hit, because a miss leaves them unspecified.
    for (const KeyCase &c : cases) {
        int row = -1, index = -1;
        // The table fixes the boundaries. Horizontally, 26 hits and 25 misses, and 774 hits and
        // 776 misses. Vertically, rows start at 97.4 and change at about 165.35, and row 3 ends at
        // 369.3. Between keys 0 and 1, 100.4 still hits key 0 and 101 hits key 1.
        const bool hit = keyAt(kLayoutQwerty, c.px, c.py, false, &row, &index);
        EXPECT_EQ(hit, c.row >= 0) << c.px << "," << c.py;
        if (hit && c.row >= 0) {
            EXPECT_EQ(row, c.row) << c.px << "," << c.py;
            EXPECT_EQ(index, c.index) << c.px << "," << c.py;
        }
    }
    int row, index;
    // y 200 is in row 1, which numeric mode ignores, while y 120 is row 0 and still hits.
    EXPECT_FALSE(keyAt(kLayoutQwerty, 400, 200, true, &row, &index)) << "numeric mode takes row 0 only";
    EXPECT_TRUE(keyAt(kLayoutQwerty, 400, 120, true, &row, &index));
    EXPECT_FLOAT_EQ(firstKeyCentre(11), 25);
}

// A calling screen with an input box inside a panel.
class CallerState : public EventState {
public:
    CallerState() : EventState("caller-state") {}
    // The box is the panel's second child, between "before" and "after". Its screen position is
    // (60, 80), which is where openKeyboard taps.
    void create() override
    {
        panel = new GPanel(this);
        panel->setPosition(50, 60);
        guiRoot()->addChild(panel);
        GenericElement *before = new GenericElement(this);
        panel->addChild(before);
        box = new GInputBox(this);
        box->setPosition(10, 20);
        box->setText("ab");
        panel->addChild(box);
        GenericElement *after = new GenericElement(this);
        after->setPosition(250, 150);  // clear of the box
        panel->addChild(after);
    }
    // enters counts calls to enter. The first test expects 1 after a round trip, which shows the
    // return does not re-enter.
    void enter() override { enters++; }
    GPanel *panel = nullptr;
    GInputBox *box = nullptr;
    int enters = 0;
};

class Keyboard : public ::testing::Test {
protected:
    // Both states are registered before the switch, so the box can later switch to the keyboard
    // and back.
    Keyboard()
    {
        initStateManager();
        setTransitionsEnabled(false);
        registerState(&caller);
        registerState(&keyboard);
        switchTo(&caller, kSlideNone);
    }
    // The lang setting is removed because the qwertz test sets it and later tests must get the
    // default layout.
    ~Keyboard() override
    {
        setEditedInputBox(nullptr);
        shutdownStateManager();
        removeEntry(settings(), "misc", "lang");
    }
    // Taps the caller's input box: the box opens the keyboard.
    void openKeyboard() { tap(80, 100); }

    CallerState caller;
    VKeybState keyboard;
};

TEST_F(Keyboard, TappingTheBoxBorrowsItAndBackReturnsItChanged)
{
    GInputBox *box = caller.box;
    openKeyboard();
    ASSERT_EQ(currentState(), &keyboard);
    EXPECT_EQ(keyboard.box(), box);
    EXPECT_EQ(box->parent, keyboard.guiRoot());
    EXPECT_FLOAT_EQ(box->x, 150);
    EXPECT_FLOAT_EQ(box->y, 20);
    EXPECT_FLOAT_EQ(box->width, 500);
    EXPECT_FLOAT_EQ(box->height, 70);
    EXPECT_FLOAT_EQ(box->textSize, 56.25f);
    EXPECT_EQ(box->cursor, 2);
    EXPECT_EQ(keyboard.layout(), kLayoutQwerty);

    // The text goes "ab1", then "ab1W" with shift, then "ab1W " with space. Left puts the cursor
    // before the space, and backspace then removes the "W", which leaves "ab1 ".
    keyboard.pressAt(62.5f, 120);  // "1"
    GuiEvent shift = {keyboard.shiftButton(), 0, kGuiActivated, 0, false};
    keyboard.onGuiEvent(shift);
    keyboard.pressAt(62.5f + 75, 120 + 68);  // shifted "W"
    GuiEvent space = {keyboard.spaceButton(), 0, kGuiActivated, 0, false};
    keyboard.onGuiEvent(space);
    GuiEvent left = {keyboard.leftButton(), 0, kGuiActivated, 0, false};
    keyboard.onGuiEvent(left);
    GuiEvent backspace = {keyboard.backspaceButton(), 0, kGuiActivated, 0, false};
    keyboard.onGuiEvent(backspace);
    EXPECT_EQ(box->text, "ab1 ");

    tap(20 + 60, 395 + 35);  // the back button
    EXPECT_EQ(currentState(), &caller);
    EXPECT_EQ(caller.enters, 1) << "coming back does not re-enter the caller";
    EXPECT_EQ(box->parent, caller.panel);
    // The box goes back to index 1, between the two elements it was created between.
    EXPECT_EQ(caller.panel->childAt(1), box) << "back in its old place among its siblings";
    // The keyboard root keeps its own seven children once the box has left it.
    EXPECT_EQ(keyboard.guiRoot()->childCount(), 7) << "pointer element and six buttons";
    EXPECT_FLOAT_EQ(box->x, 10);
    EXPECT_FLOAT_EQ(box->y, 20);
    EXPECT_FLOAT_EQ(box->width, 225);
    EXPECT_FLOAT_EQ(box->textSize, 22.5f);
    // The box returns at its old geometry with the cursor reset to 0; the text keeps the
    // keyboard's edits.
    EXPECT_EQ(box->cursor, 0);
    EXPECT_EQ(box->text, "ab1 ");
    EXPECT_EQ(editedInputBox(), nullptr);

    openKeyboard();  // and it opens again
    EXPECT_EQ(currentState(), &keyboard);
}

TEST_F(Keyboard, LangOneSelectsQwertz)
{
    // "lang" 1 in the misc section picks the qwertz layout when the keyboard opens.
    setInt(settings(), "misc", "lang", 1);
    openKeyboard();
    EXPECT_EQ(keyboard.layout(), kLayoutQwertz);
    EXPECT_STREQ(keyboardLayout(keyboard.layout())[1], "qwertzuiop[");
    // Row 3 sits at y = 120 + 3 * 68 and has 11 keys, so its first centre is firstKeyCentre(11) =
    // 25. On qwertz that key adds "y" to "ab".
    keyboard.pressAt(firstKeyCentre(11), 120 + 3 * 68);
    EXPECT_EQ(caller.box->text, "aby");
}

TEST_F(Keyboard, NumericBoxTakesDigitsOnlyAndHidesShiftAndSpace)
{
    caller.box->numeric = true;
    caller.box->setText("7");
    openKeyboard();
    EXPECT_TRUE(keyboard.numeric());
    EXPECT_FALSE(keyboard.shiftButton()->visible);
    EXPECT_FALSE(keyboard.spaceButton()->visible);
    // In numeric mode only row 0 takes presses, and the hidden space button adds nothing either.
    // Only the "0" at 737.5 counts, which turns "7" into "70".
    keyboard.pressAt(400, 120 + 68);  // a letter row: ignored
    GuiEvent space = {keyboard.spaceButton(), 0, kGuiActivated, 0, false};
    keyboard.onGuiEvent(space);
    keyboard.pressAt(737.5f, 120);  // "0"
    EXPECT_EQ(caller.box->text, "70");
}

TEST_F(Keyboard, TheLengthLimitHoldsOnTheKeyboardToo)
{
    // With a limit of 4, five presses on "1" leave "ab1", so only the first press is kept.
    caller.box->setLimit(4);
    openKeyboard();
    for (int i = 0; i < 5; i++) keyboard.pressAt(62.5f, 120);
    EXPECT_EQ(caller.box->text, "ab1");
}

TEST_F(Keyboard, TheWholeScreenFitsTheFramesBatchPool)
{
    // Frames with real pieces: 40 keys drawn one filled frame at a time would
    // switch the blend mode twice per key and run the batch pool dry, and
    // everything drawn after (the buttons, the box) would be lost.
    Texture sheet = {};
    sheet.width = sheet.height = 32;
    SkinFrame *frame = skinButtonFrame();
    // The skin's button frame is shared, so it is copied here and restored after the frame. Later
    // tests then see the real pieces.
    const SkinFrame saved = *frame;
    for (Texture *&piece : frame->pieces) piece = &sheet;
    frame->cornerSize = 24;
    openKeyboard();
    setRendererHeadless(true);
    beginFrame();
    keyboard.drawState();
    const FrameStats stats = frameStats();
    endFrame();
    *frame = saved;
    // Fewer than 32 batches means the pool did not run dry. More than 40 * 9 * 6 = 2160 vertices
    // means every key's nine pieces were drawn.
    EXPECT_LT(stats.batches, 32);
    EXPECT_GT(stats.vertices, 40 * 9 * 6) << "every key's nine pieces";
}

}  // namespace
