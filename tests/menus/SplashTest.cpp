// The splash screen: which first-run question appears, what the answers
// store, and the logo countdown with its skip rule.
#include "MenusFixture.h"
#include "StateNames.h"
#include "gui/GButton.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "menus/SplashState.h"

namespace {

class Splash : public MenusTest {
protected:
    void startSplash()
    {
        // The test languages are loaded before start so that the question captions resolve.
        loadTestLanguages();
        start(&splash);
    }
    // Answers a question by activating its button, as a tap would.
    void press(GButton *button)
    {
        ASSERT_NE(button, nullptr);
        button->activate();
    }
    void steps(int n)
    {
        // Steps whatever state is current, so once the splash hands over, further steps drive the
        // next screen.
        for (int i = 0; i < n; i++) currentState()->update();
    }
    SplashState splash;
};

TEST_F(Splash, LanguageQuestionOnlyWhenNoLanguageIsStored)
{
    struct Case {
        const char *stored;  // misc/language, null: missing
        bool askLanguage;
    };
    // A missing key and -1 both ask for a language; a stored 0 or 1 skips straight to the sound
    // question.
    const Case cases[] = {{nullptr, true}, {"-1", true}, {"0", false}, {"1", false}};
    for (const Case &c : cases) {
        SplashState screen;
        clearStore(settings());
        if (c.stored) setText(settings(), "misc", "language", c.stored);
        // The state manager is restarted for each case, so each screen is entered fresh.
        initStateManager();
        registerState(&screen);
        switchTo(&screen, kSlideNone);
        const GenericElement *expected = c.askLanguage ? screen.languageQuestion().panel : screen.soundQuestion().panel;
        EXPECT_EQ(screen.openQuestion(), expected) << (c.stored ? c.stored : "missing");
        shutdownStateManager();
    }
}

TEST_F(Splash, LanguageAnswerIsStoredAndLeadsToTheSoundQuestion)
{
    startSplash();
    ASSERT_EQ(splash.openQuestion(), splash.languageQuestion().panel);
    EXPECT_EQ(splash.languageQuestion().first->text, "English");
    EXPECT_EQ(splash.languageQuestion().second->text, "Srpski");

    // The second button is Srpski, language 1, which is both stored and applied at once.
    press(splash.languageQuestion().second);
    EXPECT_EQ(getInt(settings(), "misc", "language", -1), 1);
    EXPECT_EQ(currentLanguage(), 1);
    EXPECT_EQ(splash.openQuestion(), splash.soundQuestion().panel);
    // The logo does not start until the sound question is answered.
    EXPECT_FALSE(splash.started());
}

TEST_F(Splash, NoSoundSilencesTheRunButKeepsTheStoredVolumes)
{
    setInt(settings(), "misc", "language", 0);
    setInt(settings(), "sound", "music", 90);
    setInt(settings(), "sound", "effects", 70);
    startSplash();
    ASSERT_EQ(splash.openQuestion(), splash.soundQuestion().panel);

    // The second button is "no sound": it silences this run without rewriting the stored volumes.
    press(splash.soundQuestion().second);
    EXPECT_TRUE(soundBlocked());
    EXPECT_EQ(getInt(settings(), "sound", "music", -1), 90);
    EXPECT_EQ(getInt(settings(), "sound", "effects", -1), 70);
    EXPECT_EQ(splash.openQuestion(), nullptr);
    EXPECT_TRUE(splash.started());
    EXPECT_EQ(splash.countdown(), kSplashFrames);
}

TEST_F(Splash, YesKeepsSoundAndStartsTheLogoOnce)
{
    setInt(settings(), "misc", "language", 0);
    startSplash();
    press(splash.soundQuestion().first);
    EXPECT_FALSE(soundBlocked());
    ASSERT_TRUE(splash.started());
    steps(10);
    splash.startLogo();  // a second start must not rewind the countdown
    // Ten updates took ten frames off the countdown, and the second startLogo left it there.
    EXPECT_EQ(splash.countdown(), kSplashFrames - 10);
}

TEST_F(Splash, KeySkipsOnlyAfterTheFirstHundredSteps)
{
    struct Case {
        int stepsBeforeKey;
        bool skips;
    };
    // A key skips only once more than 100 updates have run: 100 still does not skip, 101 does.
    const Case cases[] = {{0, false}, {50, false}, {100, false}, {101, true}, {150, true}};
    for (const Case &c : cases) {
        SplashState screen;
        clearStore(settings());
        setInt(settings(), "misc", "language", 0);
        initStateManager();
        setTransitionsEnabled(false);
        registerState(&screen);
        for (auto &s : stubs_) registerState(s.get());
        switchTo(&screen, kSlideNone);
        // Answering the sound question directly starts the logo countdown.
        screen.answerSound(true);
        for (int i = 0; i < c.stepsBeforeKey; i++) screen.update();
        stateKeyDown(' ');
        // The key takes effect on the next update.
        screen.update();
        EXPECT_EQ(currentState() == stub(kStateMainMenu), c.skips) << c.stepsBeforeKey;
        shutdownStateManager();
    }
}

TEST_F(Splash, CountdownEndsInTheMainMenuSlidingFromTheRight)
{
    setInt(settings(), "misc", "language", 0);
    startSplash();
    setTransitionsEnabled(true);
    press(splash.soundQuestion().first);
    // After kSplashFrames - 1 updates the splash is still current; the next update ends it.
    steps(kSplashFrames - 1);
    EXPECT_EQ(currentState(), &splash);
    splash.update();
    EXPECT_EQ(currentState(), stub(kStateMainMenu));
    EXPECT_EQ(stub(kStateMainMenu)->enters, 1);
    EXPECT_FLOAT_EQ(slideOffsetX(), 800);  // direction 2: in from the right
}

TEST(SplashAspect, LogoScaleFollowsTheDisplayShape)
{
    struct Case {
        float w, h, scale;
    };
    // The scale depends only on shape: r is width/height divided by 5/3. At 640x480, r = 0.8, so
    // the scale is 1 / 0.8 = 1.25. At 480x640 (r = 0.45) the scale is capped at 1.25. At
    // 2000x1000, r = 1.2 exceeds 1.06667, so the scale is capped at 1 / 1.06667. 1000x600 is 5:3,
    // so it scales by 1.
    const Case cases[] = {
        {800, 480, 1.0f},               // the shape it is drawn for
        {2000, 1000, 1.0f / 1.06667f},  // wider than 1.06667 x 5:3: capped
        {640, 480, 1.25f},              // r = 0.8 exactly: 1 / r
        {480, 640, 1.25f},              // much narrower: 1.25
        {1000, 600, 1.0f},
    };
    for (const Case &c : cases) EXPECT_NEAR(splashAspectScale(c.w, c.h), c.scale, 1e-4) << c.w << "x" << c.h;
}

}  // namespace
