// GUI descriptors and the tileset descriptor parse, name every element the
// screens look up, and bind only texts that both languages define.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AssetTestUtil.h"
#include "TestUtil.h"
#include "app/GameState.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GImage.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GList.h"
#include "gui/GPanel.h"
#include "gui/GRadioButton.h"
#include "gui/GScrollBar.h"
#include "gui/GuiLoader.h"
#include "util/Log.h"
#include "util/NamedTable.h"

namespace {

// Element kinds: b button, c check box, r radio button, s scroll bar,
// l list, p panel, i input box, t label, m image.
struct DescriptorCase {
    const char *file;
    std::vector<std::pair<const char *, char>> ids;  // elements the screen looks up
};

// For each of the four GUI descriptors, lists the element names the screens look up and the kind
// each must have. The XML check and the loader test both go through this table.
const DescriptorCase kDescriptors[] = {
    {"media/GameGui.xml",
     {{"btnPause", 'b'},
      {"pauseMenu", 'p'},
      {"btnReset", 'b'},
      {"btnEdit", 'b'},
      {"btnExit", 'b'},
      {"btnResume", 'b'},
      {"settings", 'p'},
      {"chkGravity", 'c'},
      {"chkLighting", 'c'},
      {"chkFlare", 'c'},
      {"btnRevBack", 'b'},
      {"btnRevFwd", 'b'},
      {"btnPlay", 'b'}}},
    {"media/EditorGui.xml",
     {{"btnPause", 'b'},  {"pauseMenu", 'p'}, {"btnBack", 'b'},      {"btnSave", 'b'},     {"btnLoad", 'b'},
      {"btnPlay", 'b'},   {"btnExit", 'b'},   {"paintBox", 'p'},     {"togglePanel", 'p'}, {"btnShowPaint", 'b'},
      {"zoomPanel", 'p'}, {"btnZoomIn", 'b'}, {"btnZoomOut", 'b'},   {"rPaint", 'r'},      {"rErase", 'r'},
      {"rScroll", 'r'},   {"tileList", 'l'},  {"lblStarCount", 't'}, {"imgStar", 'm'},     {"star", 'm'}}},
    {"media/LoginGui.xml",
     {{"btnOk", 'b'}, {"btnBack", 'b'}, {"user_name", 'i'}, {"password", 'i'}, {"pnlLogin", 'p'}, {"pnlBezze", 'p'}}},
    {"media/Options.xml",
     {{"scrMusic", 's'},
      {"scrEffects", 's'},
      {"scrSensitivity", 's'},
      {"chkBack", 'c'},
      {"chkLight", 'c'},
      {"chkFlyers", 'c'},
      {"chkTransitions", 'c'},
      {"chkUseJoystick", 'c'},
      {"r15FPS", 'r'},
      {"r20FPS", 'r'},
      {"r30FPS", 'r'},
      {"r60FPS", 'r'},
      {"rEnglish", 'r'},
      {"rSerbian", 'r'},
      {"btnOK", 'b'},
      {"btnCancel", 'b'}}},
};

// The element's kind letter (as in the table above), '?' for others.
char kindOf(GenericElement *e)
{
    // The first cast that succeeds decides the letter. A widget that is also one of the classes
    // tested further down therefore gets the earlier letter.
    if (dynamic_cast<GRadioButton *>(e)) return 'r';
    if (dynamic_cast<GCheckBox *>(e)) return 'c';
    if (dynamic_cast<GButton *>(e)) return 'b';
    if (dynamic_cast<GScrollBar *>(e)) return 's';
    if (dynamic_cast<GList *>(e)) return 'l';
    if (dynamic_cast<GPanel *>(e)) return 'p';
    if (dynamic_cast<GInputBox *>(e)) return 'i';
    if (dynamic_cast<GLabel *>(e)) return 't';
    if (dynamic_cast<GImage *>(e)) return 'm';
    return '?';
}

// A screen to own the loaded widgets.
class DescriptorState : public GameState {
public:
    // Only name() is overridden. The tests use the state for its GUI root, under which loadGui
    // builds the widgets.
    const char *name() const override { return "descriptor-test"; }
};

// The XML element names the parsing test accepts. Any other element name fails it.
const std::set<std::string> kWidgetTags = {"button", "checkbox", "radio", "scrollbar", "list",
                                           "label",  "image",    "panel", "inputbox",  "progressbar"};

// The keys of a language file's Language section, as a set for lookups. An unreadable file gives
// an empty set, so every tag check against it fails.
std::set<std::string> tagsOf(const char *file)
{
    std::set<std::string> tags;
    for (auto &e : languageEntries(file)) tags.insert(e.first);
    return tags;
}

// Walks every element below `parent`, depth first in document order.
void walk(const tinyxml2::XMLElement *parent, std::vector<const tinyxml2::XMLElement *> *out)
{
    // Each element comes before its children, and its children come before its next sibling. For
    // example, gui > a(b), c gives a, b, c.
    for (const tinyxml2::XMLElement *e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        out->push_back(e);
        walk(e, out);
    }
}

// When the archives lack the file, this returns false without parsing, so the document's error
// text stays empty for that failure.
bool parse(const std::string &name, tinyxml2::XMLDocument *doc)
{
    bool found = false;
    std::string text = readGameFile(name, &found);
    if (!found) return false;
    return doc->Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
}

}  // namespace

TEST(GuiDescriptors, ParseAndNameEveryElementTheScreensUse)
{
    ASSERT_TRUE(mountGameData());
    // The tag sets of both languages are read once and shared by all four descriptors.
    std::set<std::string> en = tagsOf("media/language-tags-en.txt"), sr = tagsOf("media/language-tags-sr.txt");
    for (const DescriptorCase &c : kDescriptors) {
        tinyxml2::XMLDocument doc;
        ASSERT_TRUE(parse(c.file, &doc)) << c.file << ": " << doc.ErrorStr();
        const tinyxml2::XMLElement *gui = doc.FirstChildElement("gui");
        ASSERT_NE(gui, nullptr) << c.file;
        std::vector<const tinyxml2::XMLElement *> elements;
        walk(gui, &elements);
        // Every element under <gui> counts, nested ones included.
        EXPECT_LE(elements.size(), 128u) << c.file << " exceeds the loader's element limit";

        std::map<std::string, int> names;
        for (const tinyxml2::XMLElement *e : elements) {
            const char *name = e->Attribute("name");
            EXPECT_TRUE(kWidgetTags.count(e->Value())) << c.file << ": unknown element " << e->Value();
            // This stops the whole test, not only this element, because the name is then used as a
            // map key and in messages, which need a non-null string.
            ASSERT_TRUE(name && *name) << c.file << ": a " << e->Value() << " without a name";
            ++names[name];
            // Only elements that carry a langTag are checked, and the tag must exist in both
            // language files.
            if (const char *tag = e->Attribute("langTag")) {
                EXPECT_TRUE(en.count(tag)) << c.file << ": " << name << " binds " << tag << ", no English text";
                EXPECT_TRUE(sr.count(tag)) << c.file << ": " << name << " binds " << tag << ", no Serbian text";
            }
            // A missing attribute leaves its value at 0, so an element with no size is checked by
            // its position alone.
            double x = 0, y = 0, w = 0, h = 0;
            e->QueryDoubleAttribute("posX", &x);
            e->QueryDoubleAttribute("posY", &y);
            e->QueryDoubleAttribute("width", &w);
            e->QueryDoubleAttribute("height", &h);
            // Only direct children of <gui> are checked against the 800 x 480 screen. For example,
            // posX 700 with width 120 ends at 820 and fails.
            if (e->Parent() == gui) {
                EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 800 && y + h <= 480)
                    << c.file << ": " << name << " is off screen";
            }
        }
        // A name seen more than once in the same descriptor fails, once for each repeated name.
        for (auto &n : names) EXPECT_EQ(n.second, 1) << c.file << ": " << n.first << " is used twice";
        // Each looked-up id must be present in the descriptor; its kind is checked in the loader
        // test.
        for (auto &id : c.ids) EXPECT_TRUE(names.count(id.first)) << c.file << " lacks " << id.first;
    }
}

// The game's own loader builds every looked-up element with the kind the
// screen expects, and logs no unknown directive or reference on the way.
TEST(GuiDescriptors, LoadThroughTheGuiLoader)
{
    ASSERT_TRUE(mountGameData());
    // The log goes to its own file, so the loader's messages can be searched after all four
    // descriptors are loaded.
    openLog("descriptor-log.txt");
    for (const DescriptorCase &c : kDescriptors) {
        DescriptorState state;
        // The name table is deleted after each descriptor, and the widgets stay under that round's
        // state.
        NamedTable *table = loadGui(c.file, state.guiRoot(), &state);
        ASSERT_NE(table, nullptr) << c.file;
        for (auto &id : c.ids) {
            // The table holds untyped pointers, so the result is cast before its kind is checked.
            GenericElement *e = (GenericElement *)table->find(id.first);
            ASSERT_NE(e, nullptr) << c.file << " lacks " << id.first;
            EXPECT_EQ(kindOf(e), id.second) << c.file << ": " << id.first;
        }
        delete table;
    }
    // The log is closed before the file is read, so the read sees everything the loader wrote.
    closeLog();
    std::string log = readFile("descriptor-log.txt");
    // Any one of these strings anywhere in the log fails the test, and the whole log is printed
    // with the failure.
    for (const char *bad : {"XML : (other)", "Unknown layout", "Reference object not found", "too long", "[ERROR]"})
        EXPECT_EQ(log.find(bad), std::string::npos) << "the loader logged: " << bad << "\n" << log;
}

// Panels the screens slide in and out need a hide offset that takes them
// fully off the 800 x 480 screen.
TEST(GuiDescriptors, SlidingPanelsHideOffScreen)
{
    ASSERT_TRUE(mountGameData());
    // Pairs of descriptor file and element name for the panels and buttons that slide in and out.
    const std::vector<std::pair<const char *, const char *>> sliding = {
        {"media/GameGui.xml", "pauseMenu"},     {"media/GameGui.xml", "btnPause"},
        {"media/EditorGui.xml", "pauseMenu"},   {"media/EditorGui.xml", "paintBox"},
        {"media/EditorGui.xml", "togglePanel"}, {"media/EditorGui.xml", "zoomPanel"},
        {"media/EditorGui.xml", "btnPause"},    {"media/LoginGui.xml", "pnlLogin"},
        {"media/LoginGui.xml", "pnlBezze"}};
    for (auto &s : sliding) {
        tinyxml2::XMLDocument doc;
        ASSERT_TRUE(parse(s.first, &doc)) << s.first;
        std::vector<const tinyxml2::XMLElement *> elements;
        walk(doc.FirstChildElement("gui"), &elements);
        const tinyxml2::XMLElement *found = nullptr;
        for (const tinyxml2::XMLElement *e : elements)
            if (e->Attribute("name") && std::string(e->Attribute("name")) == s.second) found = e;
        ASSERT_NE(found, nullptr) << s.first << " " << s.second;
        double x = 0, y = 0, w = 0, h = 0, hx = 0, hy = 0;
        found->QueryDoubleAttribute("posX", &x);
        found->QueryDoubleAttribute("posY", &y);
        found->QueryDoubleAttribute("width", &w);
        found->QueryDoubleAttribute("height", &h);
        found->QueryDoubleAttribute("hideX", &hx);
        found->QueryDoubleAttribute("hideY", &hy);
        // The element counts as hidden when its shifted rectangle lies wholly past one screen
        // edge, and touching an edge is enough. For example, x 0, width 100 and hideX -100 end at
        // 0, which counts as off.
        bool off = x + hx >= 800 || x + hx + w <= 0 || y + hy >= 480 || y + hy + h <= 0;
        EXPECT_TRUE(off) << s.first << ": " << s.second << " stays visible when hidden";
    }
}

// The tileset: fourteen tiles in the order and with the ids the level
// files, the ball and the special tiles rely on.
TEST(TilesetDescriptor, HoldsTheFourteenTilesInOrder)
{
    ASSERT_TRUE(mountGameData());
    tinyxml2::XMLDocument doc;
    ASSERT_TRUE(parse("media/tileset.xml", &doc)) << doc.ErrorStr();
    const tinyxml2::XMLElement *set = doc.FirstChildElement("tileset");
    ASSERT_NE(set, nullptr);
    // Checks the texture path, the orientation string and a tile size of 64 x 64.
    EXPECT_STREQ(set->Attribute("textureName"), "media/pvr/tiletest1.pvr");
    EXPECT_STREQ(set->Attribute("orientation"), "rd");
    int tw = 0, th = 0;
    set->QueryIntAttribute("tileWidth", &tw);
    set->QueryIntAttribute("tileHeight", &th);
    EXPECT_EQ(tw, 64);
    EXPECT_EQ(th, 64);

    struct Expected {
        int id;
        int otype;
        int specDraw;
    };
    // Ids 5, 6 and 15 to 18 are absent from the expected list. otype is 1 only for the second and
    // third tiles, and specDraw is 1 for the last six tiles.
    const Expected expected[14] = {{1, 0, 0},  {2, 1, 0},  {3, 1, 0},  {4, 0, 0},  {7, 0, 0},  {8, 0, 0},  {9, 0, 0},
                                   {10, 0, 0}, {11, 0, 1}, {12, 0, 1}, {13, 0, 1}, {14, 0, 1}, {19, 0, 1}, {20, 0, 1}};
    // Characters the portal copies made at start-up use, and the empty cell.
    std::set<char> reprs = {'{', '<', ']', '}', '>', '.'};
    // Tag sets read again for this test, to check the tile tags.
    std::set<std::string> en = tagsOf("media/language-tags-en.txt"), sr = tagsOf("media/language-tags-sr.txt");
    std::vector<std::string> tags;
    int i = 0;
    // i counts the tiles. The assert at 14 stops the loop before expected[14], which would lie
    // past the table's end.
    for (const tinyxml2::XMLElement *t = set->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile"), ++i) {
        ASSERT_LT(i, 14) << "more than fourteen tiles";
        int id = 0, otype = 0, specDraw = 0;
        t->QueryIntAttribute("id", &id);
        t->QueryIntAttribute("otype", &otype);
        t->QueryIntAttribute("specDraw", &specDraw);
        EXPECT_EQ(id, expected[i].id) << "tile " << i + 1;
        EXPECT_EQ(otype, expected[i].otype) << "tile " << i + 1;
        EXPECT_EQ(specDraw, expected[i].specDraw) << "tile " << i + 1;
        const char *repr = t->Attribute("repr"), *tag = t->Attribute("tag"), *name = t->Attribute("name");
        ASSERT_TRUE(repr && tag && name) << "tile " << i + 1;
        // insert fails on a repeat, including a repeat of the six characters filled in beforehand.
        // Only the first character of repr is compared.
        EXPECT_TRUE(reprs.insert(repr[0]).second) << "tile " << i + 1 << " repeats repr " << repr;
        // Tags are limited to 15 characters and names to 31.
        EXPECT_LE(strlen(tag), 15u);
        EXPECT_LE(strlen(name), 31u);
        tags.push_back(tag);
    }
    // After the loop, i is the tile count, so fewer than fourteen tiles fails here.
    EXPECT_EQ(i, 14);
    ASSERT_EQ(tags.size(), 14u);
    // Position checks: the first tile is finish, the fourth start, the thirteenth star and the
    // fourteenth portal1a.
    EXPECT_EQ(tags[0], "finish");
    EXPECT_EQ(tags[3], "start");
    EXPECT_EQ(tags[12], "star");
    EXPECT_EQ(tags[13], "portal1a");
    double rubber = 0;
    // Reads the elasticity of the third tile, id 3. A missing attribute leaves it at 0 and fails
    // the check near 0.8.
    set->FirstChildElement("tile")->NextSiblingElement("tile")->NextSiblingElement("tile")->QueryDoubleAttribute(
        "elasticity", &rubber);
    EXPECT_NEAR(rubber, 0.8, 0.05);
    // The editor's tile list shows every tile's tag text, the five portal
    // copies included.
    for (const char *copy : {"portal2a", "portal3a", "portal1b", "portal2b", "portal3b"}) tags.push_back(copy);
    // All nineteen tags, the fourteen tiles and the five copies, must have text in both languages.
    for (const std::string &tag : tags) {
        EXPECT_TRUE(en.count(tag)) << tag << " has no English text";
        EXPECT_TRUE(sr.count(tag)) << tag << " has no Serbian text";
    }
}
