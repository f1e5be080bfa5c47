// Widget behaviour: check boxes, radio groups, lists, input boxes, scroll
// bars, progress bars and the frame drawing rule.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include "GuiTestUtil.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GInputBox.h"
#include "gui/GList.h"
#include "gui/GPanel.h"
#include "gui/GProgressBar.h"
#include "gui/GRadioButton.h"
#include "gui/GScrollBar.h"
#include "gui/GScroller.h"
#include "gui/GuiSkin.h"
#include "platform/AnimSlot.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace {

// Builds a T bound to state s, places and sizes it in parent's coordinates and attaches it to
// parent, so every test widget lives in that state's GUI tree and reports its events there.
template <class T> T *child(GameState &s, GenericElement *parent, float x, float y, float w, float h)
{
    T *e = new T(&s);
    e->setPosition(x, y);
    e->setSize(w, h);
    parent->addChild(e);
    return e;
}

TEST(CheckBoxes, ActivationTogglesAndReportsTheNewState)
{
    EventState s;
    GCheckBox *box = child<GCheckBox>(s, s.guiRoot(), 0, 0, 150, 36);
    box->setChecked(true);
    // Starting checked, the first activation unchecks and the second checks again; each event
    // carries the state after its own toggle, so events[0] is false and events[1] is true.
    box->activate();
    box->activate();
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_FALSE(s.events[0].checked);
    EXPECT_TRUE(s.events[1].checked);
    EXPECT_EQ(s.events[0].kind, kGuiActivated);
    EXPECT_TRUE(box->isChecked());
}

TEST(CheckBoxes, TheMarkBlendsAfterAnOpaquePanel)
{
    // A panel's centre is drawn opaque; a mark drawn after it without blending shows its clear pixels black.
    EventState s;
    GCheckBox *box = child<GCheckBox>(s, s.guiRoot(), 0, 0, 150, 36);
    // A bare 32x32 texture with a nonzero glName is enough for the renderer to count the draw;
    // both icons point at it, so the checked state does not matter.
    Texture mark = {};
    mark.width = mark.height = 32;
    mark.glName = 5;
    box->checkedIcon = box->uncheckedIcon = &mark;
    // Headless rendering lets the draw run and record vertex counts and the blend mode without a
    // window.
    setRendererHeadless(true);
    beginFrame();
    setBlendMode(Opaque);
    box->drawSkin(0, 0, 1);
    EXPECT_EQ(lastBlendMode(), Alpha);
    EXPECT_GT(frameStats().vertices, 0);
    endFrame();
    // Puts the blend mode back to Alpha so later tests start from the same renderer state.
    setBlendMode(Alpha);
}

TEST(RadioButtons, GroupsFollowTheParent)
{
    EventState s;
    GPanel *left = child<GPanel>(s, s.guiRoot(), 0, 0, 300, 200);
    GPanel *right = child<GPanel>(s, s.guiRoot(), 400, 0, 300, 200);
    GRadioButton *a = child<GRadioButton>(s, left, 0, 0, 150, 36);
    GRadioButton *b = child<GRadioButton>(s, left, 0, 50, 150, 36);
    GRadioButton *c = child<GRadioButton>(s, right, 0, 0, 150, 36);
    // The right panel's button is selected before the clicks in the left panel, so the last check
    // shows that those clicks never reach it.
    c->select();
    a->activate();
    // a and b share the parent left, so activating b unchecks a.
    b->activate();
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(c->isChecked()) << "the other panel's group is untouched";

    b->activate();  // clicking the checked one keeps it checked and still reports
    EXPECT_TRUE(b->isChecked());
    // The three events come from the three activations; select() on c adds none.
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_TRUE(s.events[2].checked);
}

class Lists : public ::testing::Test {
protected:
    Lists()
    {
        // The list sits at (100,100) and is 300x225, with three 45-high rows, so the rows cover y
        // 115..250 and the list's bottom edge is at 325.
        list = child<GList>(s, s.guiRoot(), 100, 100, 300, 225);
        for (const char *row : {"one", "two", "three"}) list->addItem(row);
    }
    // Row 0 starts at list y + top padding = 115; rows are 45 high.
    void tapRowAt(float y) { list->pointerDown(pointerAt(150, y)); }

    EventState s;
    GList *list;
};

TEST_F(Lists, TapsReportTheRowOrMinusOne)
{
    const struct {
        float y;
        int row;
    } cases[] = {{115, 0}, {159, 0}, {160, 1}, {249, 2}, {250, -1}, {320, -1}};
    for (const auto &c : cases) {
        list->lastClick -= 1000;  // keep every tap a single click
        tapRowAt(c.y);
        EXPECT_EQ(s.events.back().row, c.row) << c.y;
        EXPECT_EQ(list->selection(), c.row) << c.y;
    }
    // An offset of one row height adds 45 to the tapped y: 115 + 45 = 160 falls in row 1.
    list->scrollOffset = 45;
    list->lastClick -= 1000;
    tapRowAt(115);
    EXPECT_EQ(s.events.back().row, 1) << "the scroll offset shifts the rows";
}

TEST_F(Lists, ASecondTapWithinTheIntervalIsADoubleClick)
{
    tapRowAt(120);
    tapRowAt(120);
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].kind, kGuiActivated);
    EXPECT_EQ(s.events[1].kind, kGuiDoubleClick);
    // Dates the previous tap 301 ms back, which this test treats as outside the double-click
    // interval, so the third tap is a plain activation.
    list->lastClick = SDL_GetTicks() - 301;
    tapRowAt(120);
    EXPECT_EQ(s.events[2].kind, kGuiActivated);
}

TEST_F(Lists, WheelScrollsWithinTheContent)
{
    list->addItem("four");
    list->addItem("five");  // 5 x 45 + 30 = 255 units of content in 225
    list->update();
    list->pointerDown(pointerAt(150, 150, kPointerWheelDown));
    // One notch down is clamped to 255 - 225 = 30, the furthest the content can move.
    EXPECT_FLOAT_EQ(list->scrollOffset, 30);
    list->pointerDown(pointerAt(150, 150, kPointerWheelUp));
    list->pointerDown(pointerAt(150, 150, kPointerWheelUp));
    // Two notches up from 30 stop at 0 and do not go negative.
    EXPECT_FLOAT_EQ(list->scrollOffset, 0);
    EXPECT_TRUE(s.events.empty()) << "wheel turns select nothing";
}

// Counts the presses that reach the state itself, so the test can tell which presses the scroller
// keeps and which it passes on.
class PressCountingState : public EventState {
public:
    void onPointerDown(const PointerEvent &) override { downs++; }
    int downs = 0;
};

TEST(Scrollers, WheelAndDragMoveTheContentWithinRange)
{
    PressCountingState s;
    GScroller *sc = child<GScroller>(s, s.guiRoot(), 100, 100, 300, 200);
    sc->contentHeight = 500;
    GButton *b = child<GButton>(s, sc, 0, 150, 150, 48);
    // Before scrolling, screen y 210 is local y 110, above the button's 150..198, so the hit lands
    // on the scroller.
    EXPECT_EQ(findElementAt(s.guiRoot(), 120, 100 + 110), sc);
    sc->pointerDown(pointerAt(150, 150, kPointerWheelDown));
    // One wheel notch moves 45 units. The button's y becomes 150 - 45 = 105, so local y 110 now
    // falls inside 105..153.
    EXPECT_FLOAT_EQ(sc->scroll, 45);
    EXPECT_FLOAT_EQ(b->y, 105);
    EXPECT_EQ(findElementAt(s.guiRoot(), 120, 100 + 110), b) << "hit where it is drawn";

    // Pressing at 150 and moving to 90 with the left button held drags the content up by 60: 45 +
    // 60 = 105.
    sc->pointerDown(pointerAt(150, 150));  // drag up by 60
    sc->pointerMove(pointerAt(150, 90, kPointerLeft));
    sc->pointerUp(pointerAt(150, 90));
    EXPECT_FLOAT_EQ(sc->scroll, 105);
    for (int i = 0; i < 10; i++) sc->pointerDown(pointerAt(150, 150, kPointerWheelDown));
    // Ten more notches would pass 300, so the scroll stops at 500 - 200 = 300 and the button sits
    // at 150 - 300 = -150.
    EXPECT_FLOAT_EQ(sc->scroll, 300) << "content height minus the visible height";
    EXPECT_FLOAT_EQ(b->y, -150);
    for (int i = 0; i < 200; i++) sc->update();  // the flick has died down and the range holds
    EXPECT_FLOAT_EQ(sc->scroll, 300);

    sc->pointerDown(pointerAt(150, 150, kPointerRight));  // other buttons go to the owner
    // The wheel and left-button presses were all kept by the scroller, so only the right-button
    // press reached the state.
    EXPECT_EQ(s.downs, 1);
}

// Holds a shift key for the lifetime of the object.
struct ShiftHeld {
    // Sends an event of the given type that carries only the left-shift key symbol, through the
    // test event injection.
    static void send(Uint8 type)
    {
        SDL_Event e = {};
        e.type = type;
        e.key.keysym.sym = SDLK_LSHIFT;
        injectEvent(e);
    }
    ShiftHeld() { send(SDL_KEYDOWN); }
    ~ShiftHeld() { send(SDL_KEYUP); }
};

// Each key gets a key-down followed by its key-up, so release handling runs between presses as it
// does in real typing.
void typeKeys(GInputBox *box, const std::vector<int> &keys)
{
    for (int k : keys) {
        box->keyDown(k);
        box->keyUp(k);
    }
}

TEST(InputBoxes, KeysMapToCharacters)
{
    EventState s;
    GInputBox *box = child<GInputBox>(s, s.guiRoot(), 0, 0, 225, 75);
    // Fifteen keys give thirteen characters, so two keys in this list add nothing.
    typeKeys(box, {'a', ' ', '1', '-', 185, 240, 232, 230, 190, SDLK_KP7, SDLK_KP_PERIOD, SDLK_KP_DIVIDE,
                   SDLK_KP_MULTIPLY, 200, SDLK_F1});
    EXPECT_EQ(box->text, "a 1-[];'\\7./*");
    {
        ShiftHeld shift;
        // With shift down, the letter comes out upper case and the digits and punctuation give the
        // shifted symbols shown at the tail of the next expected string.
        typeKeys(box, {'b', '1', '=', '\'', ',', '/'});
    }
    // Leaving the block destroyed the ShiftHeld object, which sent the shift key-up before this
    // check.
    EXPECT_EQ(box->text, "a 1-[];'\\7./*B!+\"<?");
}

// Letters beyond ASCII arrive as the typed character: those the font draws
// go in as its codes (Serbian letters at 128..137), the rest are refused.
TEST(InputBoxes, TypedLettersTheFontDrawsGoInAsItsCodes)
{
    EventState s;
    GInputBox *box = child<GInputBox>(s, s.guiRoot(), 0, 0, 225, 75);
    // A key of 0 means the letter arrives only as the typed character; the plain 'a' press comes
    // in through both.
    const struct {
        uint32_t typed;
        int key;
    } presses[] = {
        {0x10C, 0}, {'a', 'a'}, {0x10D, 0}, {0x161, 0}, {0x00E4, 0}, {0x110, 0}, {0x17E, 0},
    };
    for (const auto &p : presses) {
        setTypedChar(p.typed);
        box->keyDown(p.key);
        box->keyUp(p.key);
    }
    // Clears the typed character so it does not leak into the next key handled.
    setTypedChar(0);
    // Six of the seven presses add one byte each; the press whose character has no glyph adds
    // nothing.
    EXPECT_EQ(box->text, std::string("\x85"
                                     "a\x80\x83\x87\x84"))
        << "ä has no glyph: refused";
    // In numeric mode the same letter that was accepted above is refused, so the length stays at
    // six.
    box->numeric = true;
    setTypedChar(0x10C);
    box->keyDown(0);
    setTypedChar(0);
    EXPECT_EQ(box->text.size(), 6u) << "digits only";
}

TEST(InputBoxes, CursorKeysAndDeletionAtTheEdges)
{
    EventState s;
    GInputBox *box = child<GInputBox>(s, s.guiRoot(), 0, 0, 225, 75);
    box->setText("abc");
    // After setText the cursor is at the end, so Delete has nothing to remove.
    box->keyDown(SDLK_DELETE);
    EXPECT_EQ(box->text, "abc") << "Delete at the end";
    // Four Left presses from position 3 stop at 0.
    typeKeys(box, {SDLK_LEFT, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT});
    EXPECT_EQ(box->cursor, 0);
    box->keyDown(SDLK_BACKSPACE);
    EXPECT_EQ(box->text, "abc") << "Backspace at 0";
    box->keyDown(SDLK_DELETE);
    EXPECT_EQ(box->text, "bc");
    // From 0 in "bc": Right moves to 1, 'x' gives "bxc" with the cursor at 2, End moves to 3,
    // Right stays at 3, and Backspace removes 'c', leaving "bx" with the cursor at 2.
    typeKeys(box, {SDLK_RIGHT, 'x', SDLK_END, SDLK_RIGHT, SDLK_BACKSPACE});
    EXPECT_EQ(box->text, "bx");
    EXPECT_EQ(box->cursor, 2);
}

TEST(InputBoxes, LengthLimitAndNumericMode)
{
    EventState s;
    GInputBox *box = child<GInputBox>(s, s.guiRoot(), 0, 0, 225, 75);
    // With a limit of 11 the box holds ten characters, as the check after fifteen presses shows.
    box->setLimit(11);
    for (int i = 0; i < 15; i++) box->keyDown('k');
    EXPECT_EQ(box->text.size(), 10u);

    GInputBox *digits = child<GInputBox>(s, s.guiRoot(), 0, 100, 225, 75);
    digits->numeric = true;
    // Only '0', '9' and keypad 5 are kept. The letter, space, minus and keypad period are refused.
    typeKeys(digits, {'0', 'a', ' ', '-', SDLK_KP_PERIOD, '9', SDLK_KP5});
    {
        ShiftHeld shift;
        // Shifted digits add nothing to a numeric box.
        typeKeys(digits, {'1', '2'});
    }
    EXPECT_EQ(digits->text, "095");
}

TEST(InputBoxes, EnterActivatesTheTarget)
{
    EventState s;
    GInputBox *box = child<GInputBox>(s, s.guiRoot(), 0, 0, 225, 75);
    GButton *ok = child<GButton>(s, s.guiRoot(), 0, 100, 150, 48);
    ok->id = 4;
    // With no enter target set, Return reports nothing.
    box->keyDown(SDLK_RETURN);
    EXPECT_TRUE(s.events.empty());
    box->setEnterTarget(ok);
    // Keypad Enter and Return each activate the target once, and the event's sender is the button,
    // not the box.
    box->keyDown(SDLK_KP_ENTER);
    box->keyDown(SDLK_RETURN);
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].sender, ok);
    EXPECT_EQ(box->text, "");
}

TEST(InputBoxes, TypingKeepsTheCursorInView)
{
    // Every glyph 1.0 wide: at text size 20 each character advances 11 units.
    Font font = {};
    for (float &w : font.widths) w = 1.0f;
    EventState s;
    GInputBox *box = child<GInputBox>(s, s.guiRoot(), 0, 0, 200, 75);
    box->font = &font;
    box->textSize = 20;
    // After 14 characters the cursor is at 15 + 14 x 11 = 169, below 0.85 x 200 = 170, so the text
    // does not scroll.
    for (int i = 0; i < 14; i++) box->insertChar('m');
    // 14 characters put the cursor at 15 + 154 = 169, inside 0.85 x 200; the 15th passes it.
    EXPECT_FLOAT_EQ(box->scrollOffset, 0);
    // The 15th character puts the cursor at 15 + 165 = 180, past 170, so scrollOffset goes
    // negative until the cursor is shown at 140.
    box->insertChar('m');
    EXPECT_FLOAT_EQ(box->cursorOffset(), 140);  // put back at 0.7 x width
    EXPECT_LT(box->scrollOffset, 0);
    box->keyDown(SDLK_END);
    // End followed by 15 steps left returns the cursor to index 0. Its offset is then the 15-unit
    // left padding, with no scroll.
    for (int i = 0; i < 15; i++) box->moveCursor(-1);
    EXPECT_FLOAT_EQ(box->scrollOffset, 0) << "scrolling back never goes positive";
    EXPECT_FLOAT_EQ(box->cursorOffset(), 15);
}

TEST(ScrollBars, ValueCaptionWheelArrowsAndMirrors)
{
    EventState s;
    float mirror = -1;
    GScrollBar *bar = new GScrollBar(&s, 0, 1, nullptr, false, 3);
    s.guiRoot()->addChild(bar);
    // Linking makes mirror follow the value, so setValue(0.5) also writes 0.5 into it.
    bar->link(&mirror);
    bar->setValue(0.5f);
    char caption[16];
    bar->valueCaption(caption, sizeof caption);
    EXPECT_STREQ(caption, "0.50");
    EXPECT_FLOAT_EQ(mirror, 0.5f);

    // One notch is 0.1, as the step back to 0.9 shows. Seven notches from 0.5 would give 1.2, but
    // the value stops at the maximum of 1.0.
    for (int i = 0; i < 7; i++) bar->pointerDown(pointerAt(10, 10, kPointerWheelDown));
    EXPECT_FLOAT_EQ(bar->value(), 1.0f) << "the wheel clamps at max";
    bar->pointerDown(pointerAt(10, 10, kPointerWheelUp));
    EXPECT_NEAR(bar->value(), 0.9f, 1e-5);

    // A click is one step whatever its length; held past the delay it repeats.
    bar->decArrow->pressed = bar->decArrow->hovered = true;
    bar->update();
    bar->update();
    // Two updates with the arrow held give a single 0.05 step, from 0.9 to 0.85.
    EXPECT_NEAR(bar->value(), 0.85f, 1e-5);
    EXPECT_NEAR(mirror, 0.85f, 1e-5);
    for (int i = 2; i < kArrowRepeatDelay; i++) bar->update();
    EXPECT_NEAR(bar->value(), 0.85f, 1e-5) << "still one step before the delay";
    bar->update();
    bar->update();
    // The two updates past the delay lower the value by 0.02 in total.
    EXPECT_NEAR(bar->value(), 0.83f, 1e-5);
    bar->decArrow->hovered = false;  // slid off the arrow: no more change
    bar->update();
    EXPECT_NEAR(bar->value(), 0.83f, 1e-5);
    bar->decArrow->pressed = false;
    bar->incArrow->pressed = bar->incArrow->hovered = true;  // a new click: one step again
    bar->update();
    bar->incArrow->pressed = false;
    bar->update();
    // Pressing the increase arrow and releasing it gives one 0.05 step: 0.83 to 0.88.
    EXPECT_NEAR(bar->value(), 0.88f, 1e-5);

    float outside = 7;
    GScrollBar *bound = new GScrollBar(&s, 2, 4, &outside, true, 0);
    s.guiRoot()->addChild(bound);
    // The bound float starts at 7, outside 2..4, and a single update clamps it to 4.
    bound->update();
    EXPECT_FLOAT_EQ(outside, 4) << "a bound float is clamped into the range";
}

TEST(ScrollBars, ArrowsReportToTheBarNotTheState)
{
    EventState s;
    GScrollBar *bar = new GScrollBar(&s, 0, 10, nullptr, false, 3);
    s.guiRoot()->addChild(bar);
    // The arrow only reacts to the press once it is interactive; the press still reports nothing
    // to the state.
    bar->incArrow->interactive = true;
    bar->incArrow->pointerDown(pointerAt(0, 0));  // holding: activates on press
    EXPECT_TRUE(s.events.empty());
    bar->activate();
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].id, 3);
}

TEST(ScrollBars, DraggingTheKnobSetsTheValue)
{
    EventState s;
    // Makes s the current state so the statePointer calls below reach its GUI tree.
    CurrentState current(&s);
    GScrollBar *bar = new GScrollBar(&s, 0, 100, nullptr, false, 3);
    bar->setPosition(100, 100);
    bar->setSize(400, 50);  // track 50..350 with a 50-long knob: 250 units of travel
    s.guiRoot()->addChild(bar);
    bar->update();
    // At value 0 the knob rests at the start of the track, x 50, which is screen x 150..200.
    EXPECT_FLOAT_EQ(bar->knob->x, 50);
    statePointerMove(pointerAt(170, 120, 0));
    // Hovering at screen x 170 before the press puts the press on the knob; the first move with
    // the left button held starts the drag.
    statePointerDown(pointerAt(170, 120));
    statePointerMove(pointerAt(171, 120, kPointerLeft));
    statePointerMove(pointerAt(296, 140, kPointerLeft));  // 125 units right
    bar->update();
    // 125 of the 250 units of travel is half of the 0..100 range, so the value is 50.
    EXPECT_NEAR(bar->value(), 50, 1e-3);
    EXPECT_FLOAT_EQ(bar->knob->y, 0) << "a horizontal knob moves along x only";
    // A move far past the track's end clamps the value to 100.
    statePointerMove(pointerAt(900, 120, kPointerLeft));
    bar->update();
    EXPECT_NEAR(bar->value(), 100, 1e-3);
    statePointerUp(pointerAt(900, 120));
    bar->update();
    // After release, the knob at the maximum sits at the end of its travel: 350 - 50 = 300.
    EXPECT_FLOAT_EQ(bar->knob->x, 300);
}

TEST(ProgressBars, BarWidthFollowsProgressAfterTheCornerAllowance)
{
    EventState s;
    GProgressBar *bar = child<GProgressBar>(s, s.guiRoot(), 0, 0, 200, 40);
    SkinFrame frame = {};
    frame.cornerSize = 24;
    bar->barFrame = &frame;
    const struct {
        float progress, width;
    } cases[] = {{0, 18}, {0.5f, 18 + 0.5f * (200 - 12 - 18)}, {1, 188}, {1.5f, 188}, {-1, 18}};
    for (const auto &c : cases) {
        bar->setProgress(c.progress);
        EXPECT_FLOAT_EQ(bar->barWidth(), c.width) << c.progress;
    }
}

TEST(Frames, CornersShrinkAndPiecesAppearOnlyWhereThereIsRoom)
{
    Texture pieces[9] = {};
    SkinFrame frame = {};
    for (int i = 0; i < 9; i++) {
        pieces[i].width = pieces[i].height = 32;
        pieces[i].glName = 10 + i;  // distinct textures: one batch per piece
        frame.pieces[i] = &pieces[i];
    }
    frame.cornerSize = 24;
    const Colour white = {1, 1, 1};
    setRendererHeadless(true);

    beginFrame();
    // A frame 30 wide gives six quads of six vertices each.
    drawFrame(&frame, 0, 0, 30, 100, true, white, 1);
    // c = 15: four corners and two 70-high side edges; no top/bottom, no centre.
    EXPECT_EQ(frameStats().vertices, 6 * 6);
    EXPECT_EQ(lastBlendMode(), Alpha);
    endFrame();

    beginFrame();
    drawFrame(&frame, 0, 0, 100, 100, true, white, 1);
    // At 100x100 there is room for all nine pieces: 54 vertices.
    EXPECT_EQ(frameStats().vertices, 9 * 6);
    EXPECT_EQ(lastBlendMode(), Opaque) << "the centre is drawn opaque";
    endFrame();
    // Puts the blend mode back to Alpha because the centre piece left it Opaque.
    setBlendMode(Alpha);
}

}  // namespace
