// Descriptor loading: placement rules, ids, colours, limits and log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "GuiTestUtil.h"
#include "gui/GCheckBox.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GRadioButton.h"
#include "gui/GScrollBar.h"
#include "gui/GuiLoader.h"
#include "util/NamedTable.h"

namespace {

// Loads a descriptor under the state's root.
struct Loaded {
    // state must be declared before names: members are built in declaration order and names'
    // initializer uses state.guiRoot().
    EventState state;
    std::unique_ptr<NamedTable> names;
    explicit Loaded(const std::string &xml) : names(loadGuiFromText(xml.c_str(), "test", state.guiRoot(), &state)) {}
    // A name that is not found gives null and logs a "Key missing" line, as the log test shows.
    GenericElement *operator[](const char *name) { return guiElement(names.get(), name); }
};

// Elements without a size take their kind's default: 150 × 48 for buttons, 150 × 36 for
// checkboxes, 300 × 225 for panels.
struct Placement {
    const char *what;
    const char *xml;   // inside <gui>
    const char *name;  // element checked
    float x, y, w, h;
};

// Centring ignores posX and then adds shiftX: (300 − 150) / 2 + 10 = 85; right and bottom
// alignment subtract the margin: 300 − 150 − 7 = 143 and 225 − 48 − 7 = 170.
class PlacementRules : public ::testing::TestWithParam<Placement> {};

// A stretched hstack splits width minus margins and spacing evenly: (300 − 40 − 20) / 3 = 80,
// giving x 20, 110, 200 and y (100 − 48) / 2 = 26; a vstack gets width 300 − 20 = 280 and its
// 100-high column is centred, so b sits at 50 + 48 + 4 = 102.
TEST_P(PlacementRules, PlacesTheElement)
{
    const Placement &c = GetParam();
    Loaded gui(std::string("<gui>") + c.xml + "</gui>");
    GenericElement *e = gui[c.name];
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->x, c.x);
    EXPECT_FLOAT_EQ(e->y, c.y);
    EXPECT_FLOAT_EQ(e->width, c.w);
    EXPECT_FLOAT_EQ(e->height, c.h);
}

// Stacks: below (3) centres b under a, x = 100 + (150 − 100) / 2 = 125 and y = 50 + 48 + 10 = 108;
// right (2) gives x = 100 + 150 + 5 = 255 and y = 50 + (48 − 36) / 2 = 56; left (4) gives x = 300
// − 60 − 2 = 238 and y = 200 + 10 = 210. A hidden element starts at posY + hideY = 350.
INSTANTIATE_TEST_SUITE_P(
    Descriptor, PlacementRules,
    ::testing::Values(
        Placement{"absolute, positionX wins over posX", "<button name='a' posX='5' positionX='40' posY='30'/>", "a", 40,
                  30, 150, 48},
        Placement{"stack below the previous element, centred, margin below",
                  "<button name='a' posX='100' posY='50'/><button name='b' ref='#' stack='3' margin='10' width='100'/>",
                  "b", 125, 108, 100, 48},
        Placement{"stack right of a named element",
                  "<button name='a' posX='100' posY='50'/><label name='l'/>"
                  "<checkbox name='c' ref='a' stack='2' margin='5'/>",
                  "c", 255, 56, 150, 36},
        Placement{"stack above and left",
                  "<button name='a' posX='300' posY='200' sizeX='100' sizeY='40'/>"
                  "<button name='b' ref='a' stack='1' width='60' height='20'/>"
                  "<button name='c' ref='a' stack='4' margin='2' width='60' height='20'/>",
                  "c", 238, 210, 60, 20},
        Placement{"centred in the parent: posX ignored, then shiftX",
                  "<panel name='p' width='300' height='225'><button name='b' parentAlignX='2' posX='40' shiftX='10'/>"
                  "</panel>",
                  "b", 85, 0, 150, 48},
        Placement{"right and bottom of the parent minus the margin",
                  "<panel name='p' width='300' height='225'><button name='b' parentAlignX='3' parentAlignY='3' "
                  "margin='7'/></panel>",
                  "b", 143, 170, 150, 48},
        Placement{"hstack stretched: first",
                  "<panel name='p' width='300' height='100'><button name='a'/>"
                  "<button name='b'/><button name='c'/><layout type='hstack' hstretch='1' "
                  "spacing='10' margin='20'/></panel>",
                  "a", 20, 26, 80, 48},
        Placement{"hstack stretched: second",
                  "<panel name='p' width='300' height='100'><button name='a'/>"
                  "<button name='b'/><button name='c'/><layout type='hstack' "
                  "hstretch='1' spacing='10' margin='20'/></panel>",
                  "b", 110, 26, 80, 48},
        Placement{"hstack stretched: third",
                  "<panel name='p' width='300' height='100'><button name='a'/>"
                  "<button name='b'/><button name='c'/><layout type='hstack' hstretch='1' "
                  "spacing='10' margin='20'/></panel>",
                  "c", 200, 26, 80, 48},
        Placement{"vstack stretched across, column centred",
                  "<panel name='p' width='300' height='200'><button name='a'/><button name='b'/>"
                  "<layout type='vstack' hstretch='1' spacing='4' margin='10'/></panel>",
                  "b", 10, 102, 280, 48},
        Placement{"hidden starts at shown + offset", "<panel name='p' posY='50' hideY='300' hidden='1'/>", "p", 0, 350,
                  300, 225}));

// Buttons, checkboxes, radios, scrollbars and lists get ids 1, 2, 3… in document order, nested
// elements included; labels, images, panels, progress bars and input boxes get 0.
TEST(DescriptorIds, NumberInteractiveKindsInDocumentOrder)
{
    Loaded gui("<gui><button name='b1'/><label name='l1'/><checkbox name='c1'/><image name='i1'/>"
               "<panel name='p'><radio name='r1'/><progressbar name='g1'/></panel>"
               "<scrollbar name='s1'/><inputbox name='t1'/><list name='li'/><button name='b2'/></gui>");
    const struct {
        const char *name;
        int id;
    } expected[] = {{"b1", 1}, {"l1", 0}, {"c1", 2}, {"i1", 0}, {"p", 0}, {"r1", 3},
                    {"g1", 0}, {"s1", 4}, {"t1", 0}, {"li", 5}, {"b2", 6}};
    for (const auto &e : expected) {
        ASSERT_NE(gui[e.name], nullptr) << e.name;
        EXPECT_EQ(gui[e.name]->id, e.id) << e.name;
    }
    EXPECT_EQ(gui["r1"]->parent, gui["p"]);
    EXPECT_EQ(gui["p"]->parent, gui.state.guiRoot());
}

TEST(DescriptorInputBox, LengthLimitAndOptions)
{
    Loaded gui("<gui><inputbox name='big' maxLength='200'/><inputbox name='ten' maxLength='10'/>"
               "<inputbox name='huge' maxLength='2147483647'/><inputbox name='low' maxLength='-2147483648'/>"
               "<inputbox name='plain'/><inputbox name='pin' numeric='1' passwordMask='#x' emptyText='PIN'/></gui>");
    // The limit is maxLength + 1 kept within 2..127, with 128 when the attribute is absent: 10
    // gives 11, 200 and INT_MAX give 127, INT_MIN gives 2.
    EXPECT_EQ(static_cast<GInputBox *>(gui["big"])->limit, 127);
    EXPECT_EQ(static_cast<GInputBox *>(gui["huge"])->limit, 127);  // no overflow past the largest int
    EXPECT_EQ(static_cast<GInputBox *>(gui["low"])->limit, 2);
    EXPECT_EQ(static_cast<GInputBox *>(gui["ten"])->limit, 11);
    EXPECT_EQ(static_cast<GInputBox *>(gui["plain"])->limit, 128);
    GInputBox *pin = static_cast<GInputBox *>(gui["pin"]);
    EXPECT_TRUE(pin->numeric);
    // Only the first character of passwordMask is used.
    EXPECT_EQ(pin->passwordMask, '#');
    EXPECT_EQ(pin->emptyText, "PIN");
}

TEST(DescriptorColours, SixHexDigitsOrNothing)
{
    // Preset to 0.25 so a rejected text can be seen to leave the colour untouched.
    Colour c = {0.25f, 0.25f, 0.25f};
    EXPECT_TRUE(parseGuiColour("FF8000", &c));
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    // 0x80 / 255 ≈ 0.502.
    EXPECT_NEAR(c.g, 0.502f, 1e-3);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    // "000000" counts as no colour, as do wrong lengths and empty text.
    for (const char *absent : {"000000", "FF80", "FF80001", ""}) {
        Colour d = {0.25f, 0.25f, 0.25f};
        EXPECT_FALSE(parseGuiColour(absent, &d)) << absent;
        EXPECT_FLOAT_EQ(d.r, 0.25f) << absent;
    }

    Loaded gui("<gui><button name='a' controlColor='000000' textColor='336699'/>"
               "<button name='b' controlColor='FF8000'/></gui>");
    // The black controlColor leaves the skin default in place, while textColor 336699 sets blue to
    // 0x99 / 255 = 0.6.
    const Colour skinDefault = gui["a"]->normalColour;
    EXPECT_FLOAT_EQ(gui["a"]->colour.r, skinDefault.r);
    EXPECT_NEAR(gui["a"]->textColour.b, 0.6f, 1e-3);
    EXPECT_FLOAT_EQ(gui["b"]->colour.r, 1.0f);
    // A given controlColor also becomes the element's normal colour.
    EXPECT_FLOAT_EQ(gui["b"]->normalColour.b, 0.0f);
}

TEST(DescriptorTexts, CaptionsAreBoundToTheirLanguageTags)
{
    Loaded gui("<gui defTextSize='40'><button name='a' text='Go' langTag='_G_GO' textSize='20'/>"
               "<inputbox name='t' langTag='ENTER_NAME'/><label name='l' text='Hi'/></gui>");
    EXPECT_EQ(gui["a"]->text, "Go");
    // Sizes are scaled by 0.75: textSize 20 gives 15, and defTextSize 40 gives 30 for the label.
    EXPECT_FLOAT_EQ(gui["a"]->textSize, 15);
    EXPECT_FLOAT_EQ(gui["l"]->textSize, 30) << "defTextSize applies without textSize";
    const auto &bindings = gui.state.textBindings();
    // Only elements with a langTag are bound; an input box's tag binds its empty text, not its
    // text.
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_STREQ(bindings[0].tag, "_G_GO");
    EXPECT_EQ(bindings[0].target, &gui["a"]->text);
    EXPECT_EQ(bindings[1].target, &static_cast<GInputBox *>(gui["t"])->emptyText);
}

TEST(DescriptorRadios, ACheckedRadioUnchecksItsSiblings)
{
    Loaded gui("<gui><panel name='p'><radio name='a' checked='1'/><radio name='b' checked='1'/></panel>"
               "<radio name='c' checked='1'/><checkbox name='k' checked='1'/></gui>");
    // Within one parent the last checked radio wins; checkboxes are not grouped.
    EXPECT_FALSE(static_cast<GRadioButton *>(gui["a"])->isChecked());
    EXPECT_TRUE(static_cast<GRadioButton *>(gui["b"])->isChecked());
    EXPECT_TRUE(static_cast<GRadioButton *>(gui["c"])->isChecked()) << "another parent, another group";
    EXPECT_TRUE(static_cast<GCheckBox *>(gui["k"])->isChecked());
}

TEST(DescriptorLog, FailuresAndOddElementsAreLogged)
{
    LogCapture log;
    EventState state;
    // A missing file gives null and one error line.
    EXPECT_EQ(loadGui("media/no-such-gui.xml", state.guiRoot(), &state), nullptr);
    EXPECT_EQ(log.count("[ERROR] GUI XML descriptor not found : media/no-such-gui.xml"), 1);
    EXPECT_EQ(loadGuiFromText("<notgui/>", "x", state.guiRoot(), &state), nullptr);
    EXPECT_EQ(log.count("[ERROR] XML file doesn't contain GUI data"), 1);
    // A text that ends inside a UTF-8 character, in a block of exactly its
    // length and NUL so that the sanitizer build sees any read past it.
    const char cut[] = "\xEF\xBB\xBF<gui><label name='a'/>\xF0";
    std::unique_ptr<char[]> exact(new char[sizeof cut]);
    memcpy(exact.get(), cut, sizeof cut);
    // The BOM-prefixed text cut inside a character is rejected as non-GUI rather than parsed.
    EXPECT_EQ(loadGuiFromText(exact.get(), "cut", state.guiRoot(), &state), nullptr);
    EXPECT_EQ(log.count("[ERROR] XML file doesn't contain GUI data"), 2);

    // An unknown element, an unknown layout type and an unresolved reference are each logged once
    // and the load goes on.
    Loaded gui("<gui><spacer/><layout type='grid'/><button name='a' ref='ghost' stack='3' posX='9'/></gui>");
    EXPECT_EQ(log.count("XML : (other)"), 1);
    EXPECT_EQ(log.count("Unknown layout"), 1);
    EXPECT_EQ(log.count("Reference object not found : ghost"), 1);
    EXPECT_FLOAT_EQ(gui["a"]->x, 9) << "an unresolved stack falls back to the position";
    // The load itself logs no lookup misses; only the explicit lookup of "nothing" does.
    EXPECT_EQ(log.count("Key missing"), 0);
    EXPECT_EQ(gui["nothing"], nullptr);
    EXPECT_EQ(log.count("[ERROR] Key missing - \"nothing\""), 1);
}

TEST(DescriptorLog, ThePastLimitElementStopsTheLoad)
{
    LogCapture log;
    std::string xml = "<gui>";
    // 129 labels, one more than the 128 elements a load accepts.
    for (int i = 0; i < 129; i++) xml += "<label name='l" + std::to_string(i) + "'/>";
    xml += "</gui>";
    Loaded gui(xml);
    EXPECT_EQ(log.count("[ERROR] GUI parsing too long, bailing out!"), 1);
    // The load stops at the 129th label: 128 names are kept and l128 is not among them.
    EXPECT_EQ(gui.names->count(), 128u);
    EXPECT_EQ(gui.names->indexOf("l128"), -1);
    EXPECT_EQ(gui.state.guiRoot()->childCount(), 129) << "the pointer element plus 128 labels";
}

}  // namespace
