// Keyboard focus: the arrow keys walk a screen's buttons, Enter and Space
// press the one they reached, dialogs take the walk while they are up, and
// the pointer and the screen's own keys work as before.
#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GList.h"
#include "gui/GPanel.h"
#include "gui/GScrollBar.h"
#include "gui/GuiSkin.h"
#include "gui/KeyFocus.h"
#include "gui/MessageBox.h"

namespace {

// A screen that also keeps the keys no widget took.
class KeyState : public EventState {
public:
    void onKeyDown(int key) override { keys.push_back(key); }
    std::vector<int> keys;
};

// A menu column (1 2 3), a row under it (4 5), a check box (6) right of the
// column's second button; a hidden button, a label and a panel slid away take no focus.
class KeyFocus : public ::testing::Test {
protected:
    KeyFocus() : current_(&state)
    {
        button(1, 300, 100);
        button(2, 300, 180);
        button(3, 300, 260);
        button(4, 150, 400);
        button(5, 480, 400);
        GCheckBox *box = add(new GCheckBox(&state), 6, 460, 180);
        box->setSize(150, 36);
        button(7, 300, 340)->visible = false;
        add(new GLabel(&state), 8, 300, 20)->interactive = true;
        GPanel *away = add(new GPanel(&state), 9, 900, 100);
        GButton *inside = new GButton(&state);
        inside->id = 10;
        away->addChild(inside);
        state.setKeyScope(state.guiRoot());
    }

    template <class T> T *add(T *e, int id, float x, float y)
    {
        e->id = id;
        e->setPosition(x, y);
        state.guiRoot()->addChild(e);
        return e;
    }
    GButton *button(int id, float x, float y) { return add(new GButton(&state), id, x, y); }
    void keys(const std::vector<int> &sequence)
    {
        for (int key : sequence) {
            stateKeyDown(key);
            stateKeyUp(key);
        }
    }
    std::vector<int> pressed() const
    {
        std::vector<int> ids;
        for (const GuiEvent &e : state.events) ids.push_back(e.id);
        return ids;
    }

    KeyState state;
    CurrentState current_;
};

const int U = kKeyUp, D = kKeyDown, L = kKeyLeftArrow, R = kKeyRightArrow, E = kKeyReturn, S = kKeySpaceBar,
          P = kKeyPadEnter;

TEST_F(KeyFocus, KeySequencesPressTheButtonTheArrowsReached)
{
    const struct {
        std::vector<int> keys;
        std::vector<int> pressed;
    } cases[] = {
        {{D, E}, {1}},           // the first arrow shows the focus on the first button
        {{D, D, E}, {2}},        // down the column
        {{D, D, D, D, S}, {4}},  // from the column's foot down to the nearer of the row
        {{D, D, D, D, R, P}, {5}},
        {{D, D, D, D, R, R, E}, {1}},  // past the last one, round to the first
        {{D, U, E}, {5}},              // up from the first: back round to the last
        {{D, D, R, E}, {6}},           // right of the column: the check box
        {{D, D, D, D, U, U, E}, {2}},
        {{E}, {}},  // no focus shown yet: Enter is the screen's
        {{D, E, E}, {1, 1}},
    };
    for (const auto &c : cases) {
        state.events.clear();
        state.setKeyFocus(nullptr);
        keys(c.keys);
        EXPECT_EQ(pressed(), c.pressed) << "case pressing " << (c.pressed.empty() ? 0 : c.pressed[0]);
    }
}

TEST_F(KeyFocus, TheCheckBoxTogglesAndHiddenOrUnreachableElementsAreSkipped)
{
    GenericElement *order[kKeyFocusMost];
    const int count = focusableIn(state.guiRoot(), order, kKeyFocusMost);
    std::vector<int> ids;
    for (int i = 0; i < count; i++) ids.push_back(order[i]->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 6, 3, 4, 5}));

    keys({D, D, R, E, E});
    ASSERT_EQ(state.events.size(), 2u);
    EXPECT_TRUE(state.events[0].checked);
    EXPECT_FALSE(state.events[1].checked);
}

TEST_F(KeyFocus, WithoutAScopeTheScreenKeepsItsArrowsAndEnter)
{
    state.setKeyScope(nullptr);
    keys({D, R, E});
    EXPECT_TRUE(state.events.empty());
    EXPECT_EQ(state.keys, (std::vector<int>{D, R, E}));
    EXPECT_EQ(state.keyFocus(), nullptr);
}

TEST_F(KeyFocus, APointerPressDropsTheFocusAndClicksWorkAsBefore)
{
    keys({D, D});
    ASSERT_NE(state.keyFocus(), nullptr);
    tap(320, 280);  // button 3
    EXPECT_EQ(state.keyFocus(), nullptr);
    EXPECT_EQ(pressed(), (std::vector<int>{3}));
    keys({E});
    EXPECT_EQ(pressed(), (std::vector<int>{3})) << "Enter after a click presses nothing";
}

TEST_F(KeyFocus, ADialogTakesTheWalkWhileItIsUp)
{
    DialogParts d = createQuestionBox("Quit?", "Really?", &state, false);
    d.first->id = 21;
    d.second->id = 22;
    state.setOverlay(d.panel);
    state.setOverlayActive(true);
    keys({D, R, E});
    EXPECT_EQ(pressed(), (std::vector<int>{22}));
    state.events.clear();
    keys({L, S});
    EXPECT_EQ(pressed(), (std::vector<int>{21}));
    state.setOverlayActive(false);
    state.events.clear();
    keys({D, E});
    EXPECT_EQ(pressed(), (std::vector<int>{1})) << "back on the screen the walk starts at its first button";
    state.setOverlay(nullptr);
    delete d.panel;
}

TEST_F(KeyFocus, AButtonThatWentAwayHandsTheFocusOnOnceTheSlidesEnd)
{
    GButton *late = button(12, 300, 20);  // slides in from above the screen
    late->setHideOffset(0, -200);
    late->jumpToHidden();
    keys({D, D});
    GenericElement *second = state.keyFocus();
    ASSERT_NE(second, nullptr);
    second->visible = false;  // the press opened another menu
    late->show();
    state.stepState(800, 480);
    EXPECT_EQ(state.keyFocus(), second) << "no hand-off while a button is still on its way";
    for (int i = 0; i < 30; i++) state.stepState(800, 480);
    EXPECT_EQ(state.keyFocus(), late);
    keys({E});
    EXPECT_EQ(pressed(), (std::vector<int>{12}));
}

TEST_F(KeyFocus, EnterOnAnInputBoxTypesIntoItAndUpOrDownLeaveIt)
{
    GInputBox *box = add(new GInputBox(&state), 11, 300, 20);
    box->setSize(200, 50);
    keys({D, E});
    EXPECT_EQ(state.focusElement(), box);
    keys({'h', S, 'i', L, R});
    EXPECT_EQ(box->text, "h i") << "Space and the side arrows edit the box";
    keys({D, E});
    EXPECT_EQ(state.focusElement(), nullptr);
    EXPECT_EQ(pressed(), (std::vector<int>{1}));
    setEditedInputBox(nullptr);
}

TEST(KeyFocusBar, EnterOnAScrollBarsArrowStepsItsValueAndTheKnobIsSkipped)
{
    KeyState state;
    CurrentState current(&state);
    GScrollBar *bar = new GScrollBar(&state, 0, 100, nullptr, false, 3);
    bar->setPosition(100, 100);
    bar->setSize(400, 60);
    bar->setValue(50);
    state.guiRoot()->addChild(bar);
    state.setKeyScope(state.guiRoot());
    const struct {
        std::vector<int> keys;
        float value;
    } cases[] = {
        {{kKeyDown, kKeyReturn}, 45},                    // the left arrow first
        {{kKeyDown, kKeyRightArrow, kKeySpaceBar}, 55},  // past the knob to the right arrow
        {{kKeyDown, kKeyRightArrow, kKeyReturn, kKeyReturn}, 60},
    };
    for (const auto &c : cases) {
        bar->setValue(50);
        state.setKeyFocus(nullptr);
        for (int key : c.keys) stateKeyDown(key);
        EXPECT_FLOAT_EQ(bar->value(), c.value);
    }
}

TEST_F(KeyFocus, WithAListUpAndDownPickRowsAndTheSideArrowsWalkTheButtons)
{
    GList *list = add(new GList(&state), 13, 20, 20);
    list->setSize(250, 150);  // room for about three rows
    for (int i = 0; i < 10; i++) list->addItem("row");
    state.setKeyList(list);
    keys({D, D, D, D, D});
    EXPECT_EQ(list->selection(), 4);
    const float top = list->topPadding + 4 * list->rowHeight - list->scrollOffset;
    EXPECT_GE(top, 0) << "the picked row is scrolled into view";
    EXPECT_LE(top + list->rowHeight, list->height);
    keys({U});
    EXPECT_EQ(list->selection(), 3);
    ASSERT_FALSE(state.events.empty());
    EXPECT_EQ(state.events.back().sender, list);
    EXPECT_EQ(state.events.back().row, 3) << "reported as a tap on the row";
    state.events.clear();
    keys({R, E});
    EXPECT_EQ(pressed(), (std::vector<int>{1}));
    keys({U, U, U, U, U});
    EXPECT_EQ(list->selection(), 0) << "the first row stops the walk up";
}

TEST(Contrast, SelectedRowsAreReadableWhateverTheirTextColour)
{
    // The WCAG figures for reference pairs.
    EXPECT_NEAR(contrastRatio({1, 1, 1}, {0, 0, 0}), 21.0f, 0.01f);
    EXPECT_NEAR(contrastRatio({0, 1, 1}, {0.2f, 1, 0.2f}), 1.08f, 0.01f) << "cyan on the old green is unreadable";

    const Colour activates[] = {skinActivateColour(), {0.2f, 1, 0.2f}, {1, 1, 1}, {0, 0, 0}, {0.2f, 0.4f, 0.6f}};
    const Colour texts[] = {skinTextColour(), {0, 1, 1}, {1, 0, 0},         {1, 1, 0},
                            {0, 1, 0},        {0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    for (const Colour &activate : activates) {
        const Colour bar = selectionBarColour(activate);
        EXPECT_GE(contrastRatio(skinTextColour(), bar), kReadableContrast) << "the skin's own text keeps its colour";
        for (const Colour &text : texts)
            EXPECT_GE(contrastRatio(selectedTextColour(text, bar), bar), kReadableContrast)
                << "text " << text.r << "," << text.g << "," << text.b << " on activate " << activate.r << ","
                << activate.g << "," << activate.b;
    }
}

}  // namespace
