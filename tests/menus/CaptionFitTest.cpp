// Every caption of the menu, browser, options, about, login, online and
// on-screen keyboard screens fits its widget in both shipped languages, and
// so does every line the game shows in a message or question box. A caption may shrink to the
// floor size; one cut with "..." is an overflow.

#include "CaptionFit.h"
#include "MenusFixture.h"
#include "gui/GuiSkin.h"
#include "gui/MessageBox.h"
#include "level/SlotBrowserState.h"
#include "menus/AboutState.h"
#include "menus/MainMenuState.h"
#include "menus/OptionsState.h"
#include "menus/SplashState.h"
#include "menus/VKeybState.h"
#include "online/LoginState.h"
#include "online/OnlineBrowser.h"
#include "play/Feats.h"
#include "play/PlayView.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "util/ArchiveFS.h"

#include <dirent.h>
#include <fstream>

namespace {

// Lines shown as the title or text of a message or question box.
const char *const kDialogLines[] = {
    "EXIT_SURE_1",         "EXIT_SURE_2",       "COMING_SOON",        "ENABLE_SOUND",
    "SURE_RESTART1",       "SURE_RESTART2",     "SURE_EXIT1",         "SURE_EXIT2",
    "SURE_UPLOAD1",        "SURE_UPLOAD2",      "MUST_SAVE_LEVEL",    "MUST_BEAT_LEVEL",
    "UPLOAD_SUCCESSFUL",   "YOUR_ID",           "ERROR_UPLOADING",    "PLEASE_TRY_AGAIN",
    "NEED_STARTING_POINT", "NEED_FINISH",       "RED_PORTAL_NO_PAIR", "GREEN_PORTAL_NO_PAIR",
    "CYAN_PORTAL_NO_PAIR", "UNKNOWN_ERROR",     "AUTH_FAIL1",         "AUTH_FAIL2",
    "CONNECTION_FAIL1",    "CONNECTION_FAIL2",  "LOGIN_INPROGRESS",   "LOGIN_SUCCESSFUL",
    "NETMAN_ACTIONFAILED", "OB_ERROR",          "OB_NO_RESPONSE",     "OB_PLEASE_WAIT",
    "OB_DOWNLOADING",      "OB_PICK_LEVEL",     "OB_PICK_RUN",        "OB_RUN_SAVED",
    "LOGIN_EMPTY1",        "LOGIN_EMPTY2",      "NET_TIMEOUT1",       "NET_TIMEOUT2",
    "NET_SERVER_ERROR1",   "NET_SERVER_ERROR2", "NET_BUSY1",          "NET_BUSY2",
    "DISK_WRITE_FAIL1",    "DISK_WRITE_FAIL2",  "DAMAGED_LEVEL1",     "DAMAGED_LEVEL2",
    "SLOT_NONE1",          "SLOT_NONE2",        "SLOT_LOCKED1",       "SLOT_LOCKED2",
    "SLOT_EMPTY1",         "SLOT_EMPTY2",       "SURE_DISCARD1",      "SURE_DISCARD2",
    "SURE_REPLACE1",       "SURE_REPLACE2",     "DISK_FULL",          "DISK_READ_ONLY",
    "SETTINGS_NOT_SAVED",  "INDEX_NOT_SAVED",
};

// The shipped data with the default font, which the fitting measures with.
class CaptionFit : public ShippedDataTest {
protected:
    void SetUp() override
    {
        ShippedDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loadDefaultResources();
        loadPendingResources();
    }
};

TEST_F(CaptionFit, EveryBoundCaptionOfTheMenuScreensFitsInBothLanguages)
{
    for (int language = 0; language < 2; language++) {
        SCOPED_TRACE(language == 0 ? "English" : "Serbian");
        setLanguage(language);
        setInt(settings(), "misc", "language", language);
        SplashState splash;
        MainMenuState menu;
        SlotBrowserState browser;
        OptionsState options;
        AboutState about;
        LoginState login;
        OnlineBrowser online;
        VKeybState keyboard;
        GameState *screens[] = {&splash, &menu, &browser, &options, &about, &login, &online, &keyboard};
        initStateManager();
        for (GameState *s : screens) registerState(s);
        loadAllStates();
        refreshAllTexts();
        std::vector<std::string> overflows;
        int checked = 0;
        for (GameState *s : screens) {
            collectOverflows(*s, s->guiRoot(), overflows, &checked);
            collectOverflows(*s, s->overlay(), overflows, &checked);
        }
        EXPECT_GT(checked, 40);  // the walk reached the screens' captions
        EXPECT_TRUE(overflows.empty()) << ::testing::PrintToString(overflows);
        shutdownStateManager();
    }
}

// Top and bottom of a label's drawn lines, relative to the label.
static float blockTop(const GLabel &label)
{
    FittedLine fitted;
    label.fitCaption(&fitted);
    float top, size;
    label.captionLayout(fitted, &top, &size);
    return top;
}

static float blockBottom(const GLabel &label)
{
    FittedLine fitted;
    label.fitCaption(&fitted);
    float top, size;
    label.captionLayout(fitted, &top, &size);
    return top + fitted.lines * size;
}

TEST_F(CaptionFit, EveryDialogLineFitsAMessageBoxInBothLanguages)
{
    // The slot browser's notice is a plain message box, as every screen's is.
    SlotBrowserState browser;
    registerState(&browser);
    loadAllStates();
    const DialogParts &box = browser.notice();
    ASSERT_NE(box.panel, nullptr);
    for (int language = 0; language < 2; language++) {
        setLanguage(language);
        for (const char *tag : kDialogLines) {
            for (GLabel *line : {box.title, box.text}) {
                line->setText(lookupTag(tag));
                EXPECT_EQ(captionOverflow(*line, tag), "") << "language " << language;
            }
            // The text's lines stay between the title and the buttons.
            const float titleBottom = box.title->y + blockBottom(*box.title);
            const float textTop = box.text->y + blockTop(*box.text);
            EXPECT_LE(titleBottom, textTop) << tag << ", language " << language;
            EXPECT_LE(box.text->y + blockBottom(*box.text), box.first->y) << tag << ", language " << language;
        }
    }
    shutdownStateManager();
}

// The titles of the campaign's levels ("title: ..." lines).
static std::vector<std::string> campaignTitles()
{
    std::vector<std::string> titles;
    const std::string folder = sourcePath("assets/levels");
    DIR *dir = opendir(folder.c_str());
    if (!dir) return titles;
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("campaign", 0) != 0 || name.find(".solution") != std::string::npos) continue;
        std::ifstream file(folder + "/" + name);
        for (std::string line; std::getline(file, line);)
            if (line.rfind("title: ", 0) == 0) titles.push_back(line.substr(7));
    }
    closedir(dir);
    return titles;
}

// The play screen's own texts at their widest: the clock near its end, two
// digit star counts, a six digit score, every feat with four digit points,
// every campaign title and an author name as long as the login allows.
TEST_F(CaptionFit, ThePlayScreensTextsFitTheirRoomInBothLanguages)
{
    const std::vector<std::string> titles = campaignTitles();
    ASSERT_GE(titles.size(), 20u);
    char clock[32];
    formatClock(59 * 60000 + 59990, clock, sizeof clock);
    for (int language = 0; language < 2; language++) {
        setLanguage(language);
        struct Case {
            HudText which;
            std::string text;
        };
        std::vector<Case> cases = {
            {kHudClock, clock},
            {kHudStars, "99/99"},
            {kHudScore, "999999"},
            {kHudBonus, "+9999"},
            {kHudBy, lookupTag("TITLE_BY")},
            {kHudAuthor, std::string(30, 'W')},
        };
        for (const char *tag : kFeatTags) {
            char feat[128];
            std::snprintf(feat, sizeof feat, lookupTag(tag), 9999);
            cases.push_back({kHudFeat, feat});
        }
        for (const std::string &title : titles) cases.push_back({kHudTitle, title});
        for (const Case &c : cases) {
            ASSERT_FALSE(c.text.empty()) << "text " << c.which << ", language " << language;
            FittedLine line;
            fitHudText(c.which, c.text.c_str(), &line);
            EXPECT_FALSE(line.cut) << c.text << " (text " << c.which << ", language " << language << ")";
            EXPECT_LE(measureText(defaultFont(), line.text, line.size), hudRoom(c.which) + 0.5f) << c.text;
        }
    }
}

// The rule the widgets draw by: shrink first, break when allowed, cut last.
TEST_F(CaptionFit, TextIsShrunkThenBrokenThenCutToItsWidth)
{
    const Font *font = defaultFont();
    ASSERT_NE(font, nullptr);
    const char *text = "Check your connection and try again.";
    const float natural = measureText(font, text, 30);
    struct Case {
        const char *name;
        float width;
        int maxLines;
        bool cut;
        int lines;
    } cases[] = {
        {"fits as it is", natural + 1, 1, false, 1},
        {"shrinks a little", 0.8f * natural, 1, false, 1},
        {"too narrow for one line: cut", 0.4f * natural, 1, true, 1},
        {"two lines allowed: broken", 0.6f * natural, 2, false, 2},
        {"too narrow for two lines: cut", 0.2f * natural, 2, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FittedLine line;
        fitTextLines(font, text, 30, c.width, c.maxLines, &line);
        EXPECT_EQ(line.cut, c.cut) << line.text;
        EXPECT_EQ(line.lines, c.lines) << line.text;
        EXPECT_LE(widestLine(font, line.text, line.size), c.width) << line.text;
        EXPECT_GE(line.size, kTextFloorScale * 30 - 1e-3f);
        EXPECT_LE(line.size, 30.0f);
        if (c.cut)
            EXPECT_STREQ(line.text + strlen(line.text) - 3, "...");
        else {
            std::string joined = line.text;  // nothing lost when nothing was cut
            for (char &ch : joined)
                if (ch == '\n') ch = ' ';
            EXPECT_EQ(joined, text);
        }
    }
}

}  // namespace
