// The options screen, built from the game's own "media/Options.xml": what it
// shows on entry, what OK writes and applies (and in which order), and that
// cancel puts the volumes back without writing anything; OK writes
// settings.ini at once and says why when it cannot.
#include <memory>
#include <sys/stat.h>

#include "MenusFixture.h"
#include "ReadOnlyFolder.h"
#include "StateNames.h"
#include "app/MainLoop.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GRadioButton.h"
#include "gui/GScrollBar.h"
#include "menus/OptionsState.h"
#include "platform/FrameLimiter.h"
#include "util/UserFolders.h"

namespace {

// Fixture state shared by every test: the shipped layout copied to media/Options.xml, the test
// languages, a 30 fps limiter stepping twice per frame, volume 100 on channel 1 and 80 on channel
// 2, an empty settings store, and parameters that send the screen back to the play state.
class Options : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // The result is ignored, so a media folder left by an earlier test does not stop the copy
        // below.
        mkdir("media", 0755);
        // The screen reads its layout from the relative path media/Options.xml, so these tests
        // exercise the real asset rather than a hand-made one.
        writeFile("media/Options.xml", readFile(sourcePath("assets/gui/Options.xml")));
        loadTestLanguages();
        initFrameLimiter(30);
        // Thirty frames per second at two steps per frame keeps the targetFps = 60 / steps
        // relation that OkWithoutAStoredFrameRateKeepsTheRunningOne checks.
        setStepsPerFrame(2);
        setVolume(1, 100);
        setVolume(2, 80);
        // Without this, MissingKeysGiveTheDefaults would find sound keys in the store and the bars
        // would not show their defaults.
        clearStore(settings());  // setVolume stores the volumes too
        // The screen reads nextState and backDir on entry: OK and cancel both go to the play
        // state, and backDir 2 yields the 800 slide offset checked in the cancel test.
        setText(params(), kStateOptions, "nextState", kStatePlay);
        setInt(params(), kStateOptions, "backDir", 2);
    }
    void openOptions()
    {
        start(&options);
        // A null OK button means the layout did not load, and every later member access in the
        // tests would dereference null.
        ASSERT_NE(options.btnOK, nullptr) << "media/Options.xml did not load";
    }
    OptionsState options;
};

// Saves the in-memory store to a scratch file and reads it back, so the tests compare the exact
// text a settings file would get, key order included.
std::string savedSettings()
{
    save(settings(), "check.ini");
    return readFile("check.ini");
}

TEST_F(Options, EntryShowsTheStoredSettings)
{
    setInt(settings(), "sound", "music", 64);
    setInt(settings(), "sound", "effects", 32);
    // Sensitivity is stored at a hundred times the bar value: 150 shows as 1.5, and a bar at 2.3
    // is written back as 230.
    setInt(settings(), "control", "sensitivity", 150);
    setInt(settings(), "vid", "lighting", 0);
    // Frameskip 4 is the 15 fps choice, rFps[0].
    setInt(settings(), "vid", "frameskip", 4);
    // The joystick box is the inverse of the stored flag: onscreen 1 leaves it unchecked.
    setInt(settings(), "control", "onscreen", 1);
    setInt(settings(), "misc", "language", 1);
    openOptions();
    EXPECT_FLOAT_EQ(options.scrMusic->value(), 64);
    EXPECT_FLOAT_EQ(options.scrEffects->value(), 32);
    EXPECT_FLOAT_EQ(options.scrSensitivity->value(), 1.5f);
    // No background key was stored, so a checked box here is the default.
    EXPECT_TRUE(options.chkBack->isChecked());
    EXPECT_FALSE(options.chkLight->isChecked());
    EXPECT_FALSE(options.chkUseJoystick->isChecked());
    EXPECT_TRUE(options.rFps[0]->isChecked());
    EXPECT_FALSE(options.rFps[2]->isChecked());
    EXPECT_TRUE(options.rSerbian->isChecked());
    EXPECT_FALSE(options.rEnglish->isChecked());
}

TEST_F(Options, MissingKeysGiveTheDefaults)
{
    openOptions();
    // A missing music key falls back to a default above the bar's maximum, so the bar sits at its
    // end, 128.
    EXPECT_FLOAT_EQ(options.scrMusic->value(), 128) << "200 is past the bar's end";
    EXPECT_FLOAT_EQ(options.scrEffects->value(), 128);
    EXPECT_FLOAT_EQ(options.scrSensitivity->value(), 1.0f);
    EXPECT_TRUE(options.chkUseJoystick->isChecked()) << "onscreen 0";
    EXPECT_TRUE(options.rEnglish->isChecked());
}

TEST_F(Options, OkWithoutAStoredFrameRateKeepsTheRunningOne)
{
    // Each pass runs with no stored frameskip at 1, 2 and 4 steps (60, 30 and 15 fps). The screen
    // must pick the matching radio button, and OK must keep that rate and write it as frameskip.
    for (int steps : {1, 2, 4}) {
        // This drops the frameskip written by the previous pass's OK, which entry would otherwise
        // read.
        clearStore(settings());
        setStepsPerFrame(steps);
        initFrameLimiter(60.0 / steps);
        // Only the first pass starts the screen. Later passes re-enter it so that it reads the
        // store again.
        if (steps == 1)
            openOptions();
        else
            switchTo(&options, kSlideNone);
        // From the mapping test: steps 1, 2 and 4 give choices 3, 2 and 0.
        EXPECT_TRUE(options.rFps[choiceForFrameskip(steps)]->isChecked()) << steps;
        options.btnOK->activate();
        EXPECT_EQ(stepsPerFrame(), steps);
        ASSERT_NE(frameLimiter(), nullptr);
        EXPECT_DOUBLE_EQ(frameLimiter()->targetFps, 60.0 / steps);
        EXPECT_EQ(getInt(settings(), "vid", "frameskip", 0), steps);
    }
}

TEST_F(Options, FrameRateChoicesMapToFrameskip)
{
    // Choice i maps to frameskip 4 - i: choice 0 is 60 / 4 = 15 fps and choice 3 is 60 fps. Both
    // directions are checked.
    const int frameskips[4] = {4, 3, 2, 1};
    for (int choice = 0; choice < 4; choice++) {
        EXPECT_EQ(frameskipForChoice(choice), frameskips[choice]);
        EXPECT_EQ(choiceForFrameskip(frameskips[choice]), choice);
    }
    EXPECT_EQ(choiceForFrameskip(0), 3) << "0 and below run at 60";
    EXPECT_EQ(choiceForFrameskip(9), 0) << "above 4 runs at 15";
}

TEST_F(Options, OkWritesEverySettingAndAppliesIt)
{
    openOptions();
    options.scrMusic->setValue(40);
    options.scrEffects->setValue(90);
    options.scrSensitivity->setValue(2.3f);
    options.chkBack->setChecked(false);
    options.chkLight->setChecked(true);
    options.chkFlyers->setChecked(false);
    options.chkTransitions->setChecked(false);
    // Unchecking the joystick box stores onscreen=1.
    options.chkUseJoystick->setChecked(false);
    options.rFps[0]->select();  // 15 frames per second
    options.rSerbian->select();
    options.btnOK->activate();

    // Keys in the order the steps write them.
    EXPECT_EQ(savedSettings(), "[vid]\nbackground=0\ntransitions=0\nflyers=0\nlighting=1\nframeskip=4\n\n"
                               "[sound]\nmusic=40\neffects=90\n\n"
                               "[control]\nsensitivity=230\nonscreen=1\n\n"
                               "[misc]\nlanguage=1\n\n");
    // Transitions are off because chkTransitions was unchecked before OK.
    EXPECT_FALSE(transitionsEnabled());
    EXPECT_EQ(currentLanguage(), 1);
    EXPECT_EQ(stepsPerFrame(), 4);
    ASSERT_NE(frameLimiter(), nullptr);
    EXPECT_DOUBLE_EQ(frameLimiter()->targetFps, 15);
    // Channel 1 carries the effects bar (90) and channel 2 the music bar (40).
    EXPECT_EQ(volume(1), 90);
    EXPECT_EQ(volume(2), 40);

    // The screens that cache settings read them after everything was stored.
    for (const char *name : {kStatePlay, kStateEditor, kStateMainMenu, kStateLogin}) {
        // Each screen that caches settings must read them exactly once more, and the values it saw
        // (frameskip 4, language 1) show the read came after OK had stored everything.
        EXPECT_EQ(stub(name)->reads, 2) << name << ": once at start, once after OK";
        EXPECT_EQ(stub(name)->seenFrameskip, 4) << name;
        EXPECT_EQ(stub(name)->seenLanguage, 1) << name;
    }
    // About does not re-read on OK; it was read only at start.
    EXPECT_EQ(stub(kStateAbout)->reads, 1);
    EXPECT_STREQ(currentName(), kStatePlay);
}

TEST_F(Options, LanguageSwitchRewritesBoundTextsEverywhere)
{
    std::string caption;
    // Binds the PLAY tag to a string owned by the test, on another screen, to show that a language
    // change reaches texts outside the options screen.
    stub(kStateMainMenu)->bindText("PLAY", &caption);
    openOptions();
    // English on entry, because no language is stored.
    EXPECT_EQ(caption, "Play");
    options.rSerbian->select();
    options.btnOK->activate();
    EXPECT_EQ(caption, "Igraj");
}

TEST_F(Options, CancelRestoresTheVolumesAndWritesNothing)
{
    // A stored key makes the before-snapshot non-empty, so an unwanted write on cancel would show
    // up as a difference.
    setInt(settings(), "sound", "music", 80);
    const std::string before = savedSettings();
    openOptions();
    options.scrMusic->setValue(10);
    options.scrEffects->setValue(20);
    options.chkBack->setChecked(false);
    // One update passes the moved bars on to the volumes. The checks below show effects on channel
    // 1 and music on channel 2.
    options.update();
    EXPECT_EQ(volume(1), 20) << "the bars are heard while they move";
    EXPECT_EQ(volume(2), 10);

    // Enabled so that cancel's return slide has an offset to check.
    setTransitionsEnabled(true);
    options.btnCancel->activate();
    // Cancel puts back the fixture's entry volumes of 100 and 80, undoing the values the bars
    // applied live.
    EXPECT_EQ(volume(1), 100);
    EXPECT_EQ(volume(2), 80);
    // The unchecked background box is dropped along with everything else.
    EXPECT_EQ(savedSettings(), before);
    EXPECT_STREQ(currentName(), kStatePlay);
    EXPECT_FLOAT_EQ(slideOffsetX(), 800) << "backDir 2";
}

TEST_F(Options, OkWritesTheSettingsFileAtOnceOrSaysWhyItCouldNot)
{
    // The three conditions each case sets up for the settings file's folder.
    enum Fault { kNoFault, kFileIsAFolder, kReadOnlyFolder };
    struct Case {
        const char *name;
        Fault fault;
        const char *line;  // the message's second line; null: no message
    } cases[] = {
        {"writable", kNoFault, nullptr},
        {"settings.ini is a folder", kFileIsAFolder, "DISK_WRITE_FAIL2"},
        {"read-only folder", kReadOnlyFolder, "DISK_READ_ONLY"},  // last: it may be skipped
    };
    openOptions();
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder (config0, config1, config2), so a fault set up by one case
        // cannot reach the next.
        const std::string folder = "config" + std::to_string(run++);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        setConfigFolder(folder);
        // Resolves the settings file's path inside the folder just set.
        const std::string file = configFile(kSettingsFile);
        if (c.fault == kFileIsAFolder) {
            // A folder at the file's path makes the write fail, which the screen reports as
            // DISK_WRITE_FAIL2.
            ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        // Held until the end of the iteration, so the folder stays read-only through the OK below.
        if (c.fault == kReadOnlyFolder) readOnly.reset(new ReadOnlyFolder(folder));
        // If the folder can still be written, this case cannot fail, so the rest of the test is
        // skipped.
        if (readOnly && !readOnly->works()) {
            // Reset before skipping so later tests do not use this folder.
            setConfigFolder("");
            GTEST_SKIP() << "this file system lets the folder be written";
        }
        // Re-entering the screen gives each case a fresh pass through OK.
        switchTo(&options, kSlideNone);
        options.rEnglish->select();
        // run has already been incremented, so run == 1 is the writable case. It ends on Serbian,
        // so its file must hold language=1. The failing cases end on English, so language 0 is in
        // force.
        if (run == 1) options.rSerbian->select();
        options.btnOK->activate();
        // Reset before any assertion, so a failed ASSERT below cannot leave later tests pointed at
        // this folder.
        setConfigFolder("");
        if (!c.line) {
            EXPECT_FALSE(options.overlayActive());
            // Reading the file on disk, not the store, proves that OK wrote it at once.
            EXPECT_NE(readFile(file).find("[misc]\nlanguage=1\n"), std::string::npos);
            EXPECT_STREQ(currentName(), kStatePlay);
            continue;
        }
        EXPECT_EQ(getInt(settings(), "misc", "language", -1), 0) << "the settings are in force all the same";
        ASSERT_TRUE(options.overlayActive());
        EXPECT_EQ(options.overlay(), options.diskMessage.panel);
        EXPECT_EQ(options.diskMessage.title->text, "SETTINGS_NOT_SAVED");
        EXPECT_EQ(options.diskMessage.text->text, c.line);
        EXPECT_STREQ(currentName(), kStateOptions) << "the player reads it first";
        // Dismissing the message completes the return to the play state that OK had held back.
        options.diskMessage.first->activate();
        EXPECT_FALSE(options.overlayActive());
        EXPECT_STREQ(currentName(), kStatePlay);
    }
}

TEST_F(Options, ReturnsToTheMainMenuFromTheMenu)
{
    // Drops the fixture's nextState and backDir, leaving the main menu as the only target.
    clearStore(params());
    setText(params(), kStateOptions, "nextState", kStateMainMenu);
    openOptions();
    options.btnOK->activate();
    EXPECT_STREQ(currentName(), kStateMainMenu);
}

}  // namespace
