// Message and question boxes: geometry, captions and the slide.
#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "gui/GButton.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/MessageBox.h"
#include "platform/AnimSlot.h"

namespace {

TEST(Dialogs, MessageBoxGeometryOnTheLogicalScreen)
{
    // The state collects the dialog's text bindings and the animation pool that drives its slide.
    EventState s;
    DialogParts d = createMessageBox("Title", "Some text", &s);
    ASSERT_NE(d.panel, nullptr);
    // Panel values are screen positions, children's are relative to the panel: a 400 × 240 panel
    // at (200, 120) is centred on an 800 × 480 screen, and the 160-wide button sits at (400 − 160)
    // / 2 = 120.
    const struct {
        GenericElement *e;
        float x, y, w, h;
    } expected[] = {
        {d.panel, 200, 120, 400, 240},
        {d.text, 40, 72, 320, 50},
        {d.title, 40, 32, 320, 50},
        {d.first, 120, 148, 160, 72},
    };
    for (const auto &e : expected) {
        EXPECT_FLOAT_EQ(e.e->x, e.x);
        EXPECT_FLOAT_EQ(e.e->y, e.y);
        EXPECT_FLOAT_EQ(e.e->width, e.w);
        EXPECT_FLOAT_EQ(e.e->height, e.h);
    }
    EXPECT_EQ(d.second, nullptr);
    EXPECT_EQ(d.first->id, 1);
    EXPECT_EQ(d.first->text, "OK");
    EXPECT_EQ(d.title->text, "Title");
    EXPECT_FLOAT_EQ(d.text->textSize, 37.5f);
    EXPECT_FALSE(d.panel->interactive);
    // Children in the order text, title, button.
    EXPECT_EQ(d.panel->childAt(0), d.text);
    EXPECT_EQ(d.panel->childAt(1), d.title);
    EXPECT_EQ(d.panel->childAt(2), d.first);
    // Only the OK caption is bound to a language tag, so only it changes with the language.
    ASSERT_EQ(s.textBindings().size(), 1u);
    EXPECT_STREQ(s.textBindings()[0].tag, "_G_OK");
    delete d.panel;
}

TEST(Dialogs, PanelSlidesToItsHiddenPlaceBelowTheScreenAndBack)
{
    EventState s;
    DialogParts d = createMessageBox("", "", &s);
    // The hidden place keeps x and lies below the bottom of a 480-high screen, at 528.
    EXPECT_FLOAT_EQ(d.panel->hiddenX, 200);
    EXPECT_FLOAT_EQ(d.panel->hiddenY, 528);
    d.panel->hide();
    // 30 steps are enough for a slide to finish in either direction.
    for (int i = 0; i < 30; i++) stepSlots(s.animPool());
    EXPECT_FLOAT_EQ(d.panel->y, 528);
    d.panel->show();
    EXPECT_TRUE(d.panel->isSliding());
    for (int i = 0; i < 30; i++) stepSlots(s.animPool());
    EXPECT_FLOAT_EQ(d.panel->y, 120);
    EXPECT_FALSE(d.panel->isSliding());
    delete d.panel;
}

TEST(Dialogs, QuestionBoxButtonsSitEitherSideOfTheCentreLine)
{
    for (bool translate : {false, true}) {
        EventState s;
        DialogParts d = createQuestionBox("Quit?", "Really?", &s, translate);
        ASSERT_NE(d.second, nullptr);
        EXPECT_EQ(d.first->text, "Yes");
        EXPECT_EQ(d.second->text, "No");
        // The first button's right edge, 40 + 160, meets the second button's left edge at 200, the
        // middle of the 400-wide panel.
        EXPECT_FLOAT_EQ(d.first->x, 40);  // right edge on the centre line (200)
        EXPECT_FLOAT_EQ(d.second->x, 200);
        EXPECT_FLOAT_EQ(d.first->y, 148);
        EXPECT_EQ(d.first->id, 1);
        EXPECT_EQ(d.second->id, 1);
        // With translate, both Yes and No get bindings; without it, neither does.
        EXPECT_EQ(s.textBindings().size(), translate ? 2u : 0u);
        delete d.panel;
    }
}

}  // namespace
