// The about screen: the cheat codes and their effects, the box being
// emptied whatever was typed, and the credits, phantom and star motion.
#include <cmath>

#include "MenusFixture.h"
#include "StateNames.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "level/GameData.h"
#include "menus/AboutState.h"

namespace {

// Each test starts on the about screen with an empty score table, a white ball and the cheat flag
// off.
class About : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // A fresh score table: nothing finished.
        writeFile("local-scores.dat", std::string(400000, '\0'));
        loadLocalRecords();
        setBallColour(1, 1, 1);
        setCheatActive(false);
        start(&about);
    }
    // Enters a code as a player would: fills the box, then presses confirm.
    void type(const char *code)
    {
        about.cheatBox()->setText(code);
        about.confirmButton()->activate();
    }
    AboutState about;
};

// Reads the four bytes at id × 4 with the last byte first, so the first byte ends up least
// significant. For example, bytes 01 00 00 00 give 1.
int32_t storedScore(const std::string &file, int id)
{
    int32_t v = 0;
    for (int b = 3; b >= 0; b--) v = (v << 8) | (uint8_t)file[id * 4 + b];
    return v;
}

TEST_F(About, UnknownCodeChangesNothingAndEmptiesTheBox)
{
    LogCapture log("menus-test.log");
    setInt(settings(), "vid", "lighting", 1);
    save(settings(), "before.ini");
    const std::string scores = readFile("local-scores.dat");
    // Near misses: one letter off, the unlock code in capitals, a trailing space and a single
    // letter. Each is rejected, and the box is still emptied.
    for (const char *code : {"xyzzy", "XYZZQ", "tintwave ", "a"}) {
        type(code);
        EXPECT_STREQ(about.cheatBox()->getText(), "") << code;
    }
    EXPECT_TRUE(log.has("Wrong cheat!"));
    // Comparing the whole saved settings before and after shows that no key was added or changed.
    save(settings(), "after.ini");
    EXPECT_EQ(readFile("after.ini"), readFile("before.ini"));
    EXPECT_EQ(findSection(params(), "cheat"), nullptr);
    EXPECT_FALSE(cheatActive());
    float colour[3];
    ballColour(colour);
    // The sum is still the 3 of the white set in SetUp.
    EXPECT_FLOAT_EQ(colour[0] + colour[1] + colour[2], 3);
    EXPECT_EQ(readFile("local-scores.dat"), scores);
    EXPECT_EQ(campaignProgress(), 0);
}

TEST_F(About, CodesSetTheirColoursFlagsAndSwitches)
{
    struct Case {
        const char *code;
        float r, g, b;  // ball colour afterwards
        bool cheatUsed;
        const char *param;  // key of section `cheat`, or null
    };
    // tintwave only recolours the ball. Every other code also marks a cheat and turns on one key
    // in section cheat, and opalhued also sets a colour.
    const Case cases[] = {
        {"tintwave", 1.0f, 0.3f, 0.8f, false, nullptr},
        {"opalhued", 62 / 255.0f, 166 / 255.0f, 230 / 255.0f, true, "boxmode"},
        {"lowpulls", 1, 1, 1, true, "gravity"},
        {"pogostep", 1, 1, 1, true, "pogostep"},
        {"crimsun", 1, 1, 1, true, "crimsun"},
    };
    for (const Case &c : cases) {
        setBallColour(1, 1, 1);
        setCheatActive(false);
        // Resetting before each case keeps one code's effects from showing up under the next.
        clearStore(params());
        for (int twice = 0; twice < 2; twice++)  // a second entry changes nothing more
            type(c.code);
        float colour[3];
        ballColour(colour);
        EXPECT_FLOAT_EQ(colour[0], c.r) << c.code;
        EXPECT_FLOAT_EQ(colour[1], c.g) << c.code;
        EXPECT_FLOAT_EQ(colour[2], c.b) << c.code;
        EXPECT_EQ(cheatActive(), c.cheatUsed) << c.code;
        const Section *cheats = findSection(params(), "cheat");
        if (c.param) {
            EXPECT_EQ(getInt(params(), "cheat", c.param, 0), 1) << c.code;
            ASSERT_NE(cheats, nullptr);
            // A count of one shows the code wrote its own switch and nothing else.
            EXPECT_EQ(cheats->entries.count(), 1u) << c.code << ": only its own switch";
        } else
            EXPECT_EQ(cheats, nullptr) << c.code;
        EXPECT_STREQ(about.cheatBox()->getText(), "");
    }
}

TEST_F(About, UnlockCodeFinishesTheCampaignAndRewritesTheScores)
{
    // A real score on a campaign id, to check that the unlock does not overwrite it.
    setLocalScore(101, 500);
    for (int twice = 0; twice < 2; twice++) type("xyzzq");
    const std::string file = readFile("local-scores.dat");
    ASSERT_EQ(file.size(), 400000u);
    // The unlock gives each empty id from 100 to 199 a score of 1. It keeps 500 and leaves ids 99
    // and 200 at zero, which makes campaign progress 100.
    EXPECT_EQ(storedScore(file, 100), 1);
    EXPECT_EQ(storedScore(file, 101), 500) << "a real score stays";
    EXPECT_EQ(storedScore(file, 199), 1);
    EXPECT_EQ(storedScore(file, 99), 0);
    EXPECT_EQ(storedScore(file, 200), 0);
    EXPECT_EQ(localScore(150), 1);
    EXPECT_EQ(campaignProgress(), 100);
    // The unlock code does not mark a cheat.
    EXPECT_FALSE(cheatActive());
}

TEST_F(About, CodeTypedOnTheKeyboardScreenIsJudgedOnReturn)
{
    // Coming back from the on-screen keyboard does not enter the screen
    // again; the next logic step finds the code in the box.
    about.cheatBox()->setText("crimsun");
    // A logic step alone judges a code that is already in the box.
    about.update();
    EXPECT_EQ(getInt(params(), "cheat", "crimsun", 0), 1);
    EXPECT_STREQ(about.cheatBox()->getText(), "");
}

TEST_F(About, CodeTypedWithKeysWaitsForEnter)
{
    about.setFocusElement(about.cheatBox());
    for (int key : {'l', 'o', 'w'}) about.cheatBox()->keyDown(key);
    // A logic step with an unfinished code leaves the box as typed.
    about.update();
    EXPECT_STREQ(about.cheatBox()->getText(), "low") << "a half-typed code is not judged";
    for (int key : {'p', 'u', 'l', 'l', 's'}) about.cheatBox()->keyDown(key);
    // 13 is the carriage return code that Enter sends.
    about.cheatBox()->keyDown(13);  // Enter presses the confirm button
    EXPECT_EQ(getInt(params(), "cheat", "gravity", 0), 1);
    EXPECT_STREQ(about.cheatBox()->getText(), "");
}

TEST_F(About, CreditsScrollAndRestart)
{
    // The credits start at 480 and move down by one per update: after 480 + 1230 = 1710 steps they
    // stand at -1230.
    EXPECT_FLOAT_EQ(about.scroll(), 480);
    float phantomAt1230 = -1;
    for (int i = 0; i < 480 + 1230; i++) about.update();
    phantomAt1230 = about.phantomAngle();
    EXPECT_FLOAT_EQ(about.scroll(), -1230);
    EXPECT_FLOAT_EQ(phantomAt1230, 45);  // (-1230 + 1200) x -1.5
    for (int i = 0; i < 360; i++) about.update();
    EXPECT_FLOAT_EQ(about.scroll(), -1590);
    EXPECT_FLOAT_EQ(about.phantomAngle(), 45);  // 90 + (-1590 + 1560) x 1.5
    // The 211 steps take the scroll from -1590 past -1800 to -1801, and it is set back to 480.
    for (int i = 0; i < 211; i++) about.update();
    EXPECT_FLOAT_EQ(about.scroll(), 480) << "below -1800 it starts again";

    // Stars stay within these depth and side bounds after 2281 steps.
    for (int i = 0; i < kAboutStars; i++) {
        EXPECT_GE(about.star(i).z, 7.0f);
        EXPECT_LE(about.star(i).z, 310.0f);
        EXPECT_LE(std::abs(about.star(i).x), 500.0f);
    }
    EXPECT_GE(about.spinAngle(), 0.0f);
    EXPECT_LE(about.spinAngle(), 360.0f);
}

TEST_F(About, BackReturnsToTheMainMenu)
{
    about.backButton()->activate();
    EXPECT_STREQ(currentName(), kStateMainMenu);
}

}  // namespace
