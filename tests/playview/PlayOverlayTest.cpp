// The play overlay on the shipped descriptor: the widgets it builds and
// where they slide, and what pausing, the restart question, the rewind
// buttons, the check boxes and the keys q, e, r, o do to the play state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PlayFixture.h"
#include "StateNames.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GenericElement.h"
#include "gui/GuiSkin.h"
#include "level/GameData.h"
#include "level/SlotBrowserState.h"
#include "level/SlotList.h"
#include "online/NetMan.h"
#include "play/PlayOverlay.h"
#include "play/PlayWidgets.h"
#include "util/Language.h"
#include "util/Settings.h"

#include <fstream>
#include <sys/stat.h>

namespace {

// Each test gets the shared play state entered afresh by enterRoom, so the level is reset,
// frameCount starts at 0 and any dialog or menu a previous test left open is put away; `w` points
// into that state's own widget table.
class PlayOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before enterRoom so the room entry and every later step run with the headless
        // renderer.
        setRendererHeadless(true);
        state = &enterRoom();
        w = &state->widgets;
    }
    // A widget activation as the GUI reports it.
    void activate(GenericElement *element, bool checked = false)
    {
        ASSERT_NE(element, nullptr);
        // The element goes in both as pointer and id; `checked` is the value a check box handler
        // reads, as the check box test passes false and then true.
        GuiEvent event = {element, element->id, kGuiActivated, 0, checked};
        state->onGuiEvent(event);
    }
    // Logic steps as the main loop runs them: GUI, slides, update.
    void steps(int count)
    {
        // 800 by 480 is the screen size every test here assumes; each unpaused step adds one to
        // frameCount, e.g. steps(10) from a fresh room leaves frameCount at 10.
        for (int i = 0; i < count; ++i) state->stepState(800, 480);
    }
    static bool shown(const GenericElement *e) { return e && !e->hidden; }

    PlayState *state = nullptr;
    PlayWidgets *w = nullptr;
};

// Tap through the state manager: move there, press, release.
void tapAt(float x, float y)
{
    // The move comes first so the state manager knows where the pointer is before the press; x and
    // y are truncated while fx and fy keep the fraction, e.g. 40.5 gives 40 and 40.5.
    PointerEvent p = {};
    p.x = (int)x;
    p.y = (int)y;
    p.fx = x;
    p.fy = y;
    statePointerMove(p);
    p.button = 1;
    statePointerDown(p);
    statePointerUp(p);
}

// Linear scan by tag text with strcmp; false when the state has no binding with that tag.
bool hasBinding(const GameState &state, const char *tag)
{
    for (const TextBinding &b : state.textBindings())
        if (std::strcmp(b.tag, tag) == 0) return true;
    return false;
}

}  // namespace

TEST_F(PlayOverlay, WidgetsComeFromTheDescriptorAndFromCodeWithTheirSlides)
{
    // These only have to exist; their sizes and positions come from the descriptor and are not
    // checked here.
    const GenericElement *fromDescriptor[] = {w->btnPause,   w->pauseMenu, w->btnReset,   w->btnEdit,     w->btnExit,
                                              w->btnResume,  w->settings,  w->chkGravity, w->chkLighting, w->chkFlare,
                                              w->btnRevBack, w->btnRevFwd, w->btnPlay};
    for (const GenericElement *e : fromDescriptor) EXPECT_NE(e, nullptr);
    struct Case {
        const char *name;
        GenericElement *e;
        float w, h, shownX, shownY, hiddenX, hiddenY;
    };
    // Hidden positions sit off the 800 by 480 screen: options at x -250, the right arrow at 850,
    // the spinner at y -150, next at 490. The arrows mirror each other: left at 10, right at 702 +
    // 88 = 790, ten from the edge.
    const Case cases[] = {
        {"options", w->btnOptions, 200, 80, 20, 200, -250, 200}, {"left", w->btnLeft, 88, 88, 10, 280, -150, 280},
        {"right", w->btnRight, 88, 88, 702, 280, 850, 280},      {"spinner", w->spinner, 100, 100, 350, 100, 350, -150},
        {"next", w->btnNext, 200, 90, 300, 380, 300, 490},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.e, nullptr) << c.name;
        EXPECT_FLOAT_EQ(c.e->width, c.w) << c.name;
        EXPECT_FLOAT_EQ(c.e->height, c.h) << c.name;
        EXPECT_FLOAT_EQ(c.e->shownX, c.shownX) << c.name;
        EXPECT_FLOAT_EQ(c.e->shownY, c.shownY) << c.name;
        EXPECT_FLOAT_EQ(c.e->hiddenX, c.hiddenX) << c.name;
        EXPECT_FLOAT_EQ(c.e->hiddenY, c.hiddenY) << c.name;
    }
    for (GButton *vote : {w->btnVoteUp, w->btnVoteDown}) {
        ASSERT_NE(vote, nullptr);
        EXPECT_FLOAT_EQ(vote->shownY, 100);
        EXPECT_FLOAT_EQ(vote->hiddenY, -120);
        EXPECT_FALSE(shown(vote));
    }
    // The two vote buttons are told apart by tint: red halved on one, green on the other.
    EXPECT_FLOAT_EQ(w->btnVoteUp->colour.r, 0.5f);
    EXPECT_FLOAT_EQ(w->btnVoteDown->colour.g, 0.5f);
    EXPECT_FLOAT_EQ(w->btnNext->textSize, 52.5f);
    // Options text is three quarters of the skin default, so it follows a skin change.
    EXPECT_FLOAT_EQ(w->btnOptions->textSize, 0.75f * skinDefaultTextSize());
    // The spinner and the dialogs are not in the tree: each is the overlay while modal.
    EXPECT_EQ(w->spinner->parent, nullptr);
    EXPECT_EQ(w->restartDialog->parent, nullptr);
    // Tags whose text the state binds for later lookup.
    for (const char *tag : {"OPTIONS", "SURE_RESTART1", "SURE_RESTART2", "SURE_EXIT1", "SURE_EXIT2"})
        EXPECT_TRUE(hasBinding(*state, tag)) << tag;
    // Live play layout.
    EXPECT_TRUE(shown(w->btnPause));
    // While live only the back rewind button is shown; forward and play appear once a rewind
    // starts.
    EXPECT_TRUE(shown(w->btnRevBack));
    EXPECT_FALSE(shown(w->btnRevFwd));
    EXPECT_FALSE(shown(w->btnPlay));
    EXPECT_FALSE(shown(w->pauseMenu));
}

// The pause tap goes through the state manager's pointer path at the button centre, not through
// activate, so hit testing is covered too.
TEST_F(PlayOverlay, TappingPauseStopsPlayAndResumeContinuesIt)
{
    steps(5);
    const int before = state->frameCount;
    tapAt(w->btnPause->x + w->btnPause->width / 2, w->btnPause->y + w->btnPause->height / 2);
    ASSERT_TRUE(state->paused);
    EXPECT_FALSE(shown(w->btnPause));
    EXPECT_TRUE(shown(w->pauseMenu));
    EXPECT_TRUE(shown(w->btnOptions));
    // Twenty paused steps must leave frameCount frozen and are enough for the pause menu to finish
    // sliding to shownX.
    steps(20);
    EXPECT_EQ(state->frameCount, before);
    EXPECT_FLOAT_EQ(w->pauseMenu->x, w->pauseMenu->shownX);  // slid in
    activate(w->btnResume);
    EXPECT_FALSE(state->paused);
    EXPECT_TRUE(shown(w->btnPause));
    EXPECT_FALSE(shown(w->pauseMenu));
    steps(3);
    // Play resumes from the frozen count: before + 3 after three steps.
    EXPECT_EQ(state->frameCount, before + 3);
}

// The test only asks for a nonzero mode after resume, as the rewind may be running (-1) or halted
// (-2).
TEST_F(PlayOverlay, PausingDuringARewindDoesNotReturnToLivePlay)
{
    steps(30);
    activate(w->btnRevBack);
    ASSERT_EQ(state->rewindMode, -1);
    activate(w->btnPause);
    steps(5);
    activate(w->btnResume);
    steps(1);
    EXPECT_NE(state->rewindMode, 0);
    EXPECT_TRUE(shown(w->btnRevFwd));
    EXPECT_TRUE(shown(w->btnPlay));
}

// Paused steps do not count, so the No branch still sees frameCount 10 after the question.
TEST_F(PlayOverlay, RestartAsksFirstAndYesRestartsTheLevel)
{
    steps(10);
    activate(w->btnPause);
    activate(w->btnReset);
    EXPECT_EQ(state->overlay(), w->restartDialog);
    EXPECT_TRUE(state->overlayActive());
    EXPECT_TRUE(shown(w->restartDialog));
    EXPECT_FALSE(shown(w->pauseMenu));
    // No: back to the pause menu, still paused, nothing reset.
    activate(w->restartNo);
    EXPECT_FALSE(state->overlayActive());
    EXPECT_FALSE(shown(w->restartDialog));
    EXPECT_TRUE(shown(w->pauseMenu));
    EXPECT_TRUE(state->paused);
    EXPECT_EQ(state->frameCount, 10);
    steps(20);
    // Yes: dialog away at once, level from its start, live again.
    activate(w->btnReset);
    // Yes puts the dialog at hiddenY at once, without a slide, and restarts from frame 0.
    activate(w->restartYes);
    EXPECT_FALSE(state->overlayActive());
    EXPECT_FLOAT_EQ(w->restartDialog->y, w->restartDialog->hiddenY);
    EXPECT_EQ(currentState(), state);
    EXPECT_FALSE(state->paused);
    EXPECT_EQ(state->frameCount, 0);
    EXPECT_TRUE(shown(w->btnPause));
}

// Worked numbers: start is 60; ten held back steps give 51, the first one repeating frame 60;
// release halts (-2) at 51; four held forward steps reach 54; play then steps live to 55.
TEST_F(PlayOverlay, RewindButtonsWindBackHaltReplayAndResume)
{
    steps(60);
    const int start = state->frameCount;
    activate(w->btnRevBack);
    EXPECT_EQ(state->rewindMode, -1);
    EXPECT_TRUE(shown(w->btnRevFwd));
    EXPECT_TRUE(shown(w->btnPlay));
    // Setting pressed directly stands for a finger held on the button across the following steps.
    w->btnRevBack->pressed = true;  // held
    steps(10);
    EXPECT_EQ(state->frameCount, start - 9);  // the first step shows the last recorded frame again
    w->btnRevBack->pressed = false;
    steps(1);
    EXPECT_EQ(state->rewindMode, -2);
    EXPECT_EQ(state->frameCount, start - 9);
    activate(w->btnRevFwd);
    EXPECT_EQ(state->rewindMode, 1);
    w->btnRevFwd->pressed = true;
    steps(4);
    w->btnRevFwd->pressed = false;
    EXPECT_EQ(state->frameCount, start - 6);
    activate(w->btnPlay);
    EXPECT_EQ(state->rewindMode, 0);
    EXPECT_FALSE(shown(w->btnRevFwd));
    EXPECT_FALSE(shown(w->btnPlay));
    steps(1);
    EXPECT_EQ(state->frameCount, start - 5);
    // Once live play moves on from a rewound frame, the recorder has nothing ahead to step forward
    // into.
    EXPECT_FALSE(state->recorder.canStepForward());
}

TEST_F(PlayOverlay, KeysPressTheRewindButtonsOnlyWhileTheyAreShown)
{
    struct Case {
        const char *name;
        int startMode;  // 0 live, -1 rewinding (entered through q)
        int key;
        int mode;  // rewindMode after the key
    };
    // e and r act only while the rewind buttons are shown; q enters a rewind from live play.
    const Case cases[] = {
        {"e while live", 0, 'e', 0},       {"r while live", 0, 'r', 0},       {"q while live", 0, 'q', -1},
        {"e while rewinding", -1, 'e', 1}, {"r while rewinding", -1, 'r', 0},
    };
    for (const Case &c : cases) {
        // Re-entering per case puts rewindMode back to 0 before each key sequence.
        state = &enterRoom();
        steps(20);
        if (c.startMode == -1) stateKeyDown('q');
        ASSERT_EQ(state->rewindMode, c.startMode) << c.name;
        stateKeyDown(c.key);
        stateKeyUp(c.key);
        EXPECT_EQ(state->rewindMode, c.mode) << c.name;
        // The play button is shown exactly when a rewind mode is set.
        EXPECT_EQ(shown(w->btnPlay), c.mode != 0) << c.name;
    }
}

TEST_F(PlayOverlay, KeyOTogglesTheOnScreenArrows)
{
    const bool before = state->controls.onscreenControls;
    // Two presses must give back the starting flag, whichever it was.
    for (int round = 1; round <= 2; ++round) {
        stateKeyDown('o');
        stateKeyUp('o');
        const bool on = round == 1 ? !before : before;
        EXPECT_EQ(state->controls.onscreenControls, on) << round;
        EXPECT_EQ(shown(w->btnLeft), on) << round;
        EXPECT_EQ(shown(w->btnRight), on) << round;
    }
}

TEST_F(PlayOverlay, ResumingBringsTheArrowsBackOnlyWhenTheyAreOn)
{
    // Pausing hides the arrows in both cases; only resume consults the flag.
    for (const bool on : {false, true}) {
        state->controls.onscreenControls = on;
        state->pause();
        EXPECT_FALSE(shown(w->btnLeft)) << on;
        state->resume();
        EXPECT_EQ(shown(w->btnLeft), on) << on;
        EXPECT_EQ(shown(w->btnRight), on) << on;
    }
}

TEST_F(PlayOverlay, VoteButtonsFollowThePauseMenuAndArrowsLightWhileHeld)
{
    steps(1);
    // The vote buttons track the pause menu: with the menu at x = 620, for example, 450 - 0.1 *
    // (820 - 620) = 430.
    EXPECT_FLOAT_EQ(w->btnVoteUp->x, 450 - 0.1f * (820 - w->pauseMenu->x));
    activate(w->btnPause);
    steps(20);
    EXPECT_FLOAT_EQ(w->pauseMenu->x, w->pauseMenu->shownX);
    EXPECT_FLOAT_EQ(w->btnVoteUp->x, 450 - 0.1f * (820 - w->pauseMenu->shownX));
    EXPECT_GT(w->btnVoteDown->x, w->btnVoteUp->x + w->btnVoteUp->width);  // beside it, not on it
    activate(w->btnResume);
    w->btnLeft->pressed = true;
    steps(1);
    // A held arrow turns green (red 0, green 1) while the other keeps red 1.
    EXPECT_FLOAT_EQ(w->btnLeft->colour.r, 0);
    EXPECT_FLOAT_EQ(w->btnLeft->colour.g, 1);
    EXPECT_FLOAT_EQ(w->btnRight->colour.r, 1);
    w->btnLeft->pressed = false;
    steps(1);
    EXPECT_FLOAT_EQ(w->btnLeft->colour.r, 1);
}

TEST_F(PlayOverlay, SteeringPadsFadeWhenIdleOrOverTheBallAndLightWhileHeld)
{
    // Fainter after three seconds unused.
    steps(200);
    EXPECT_LT(w->btnLeft->alpha, 0.4f);
    EXPECT_LT(w->btnRight->alpha, 0.4f);
    // Holding one lights it and wakes the other to its resting see-through look.
    w->btnLeft->pressed = true;
    steps(30);
    EXPECT_GT(w->btnLeft->alpha, 0.9f);
    EXPECT_NEAR(w->btnRight->alpha, 0.6f, 0.02f);
    w->btnLeft->pressed = false;
    // The ball seen behind the right pad: that pad all but vanishes.
    const MapCamera &camera = state->mapView.camera;
    const float cx = w->btnRight->x + w->btnRight->width / 2, cy = w->btnRight->y + w->btnRight->height / 2;
    // Inverts the camera mapping screen = (world + translation) * scale + centre (400, 240), so
    // the ball lands behind the right pad's centre.
    state->ball.x = (cx - 400) / camera.scale[0] - camera.translation[0];
    state->ball.y = (cy - 240) / camera.scale[1] - camera.translation[1];
    // Calling updatePlayOverlay directly, without steps, keeps the ball from moving while the fade
    // runs.
    for (int i = 0; i < 30; ++i) updatePlayOverlay(*state);
    EXPECT_LT(w->btnRight->alpha, 0.2f);
    EXPECT_GT(w->btnLeft->alpha, 0.55f);
}

TEST_F(PlayOverlay, CheckBoxesSwitchGravityLightingAndFlare)
{
    // With the gravity cheat on, the room is entered with gravity 0.08; unchecking the box zeroes
    // it and switches to two-axis control.
    setInt(params(), "cheat", "gravity", 1);
    state = &enterRoom();
    EXPECT_FLOAT_EQ(state->ball.gravity[1], 0.08f);
    activate(w->chkGravity, false);
    EXPECT_FLOAT_EQ(state->ball.gravity[1], 0);
    EXPECT_TRUE(state->controls.twoAxisControl);
    activate(w->chkGravity, true);
    EXPECT_FLOAT_EQ(state->ball.gravity[1], 0.15f);  // always the normal gravity
    EXPECT_FALSE(state->controls.twoAxisControl);
    // Cleared again so later entries get the normal gravity.
    setInt(params(), "cheat", "gravity", 0);

    // Brightness is set away from 1 so the reset done by unchecking lighting shows.
    state->ballSprite.brightness = 0.5f;
    activate(w->chkLighting, false);
    EXPECT_EQ(state->ballSprite.lighting, 0);
    EXPECT_FLOAT_EQ(state->ballSprite.brightness, 1);
    activate(w->chkLighting, true);
    EXPECT_EQ(state->ballSprite.lighting, 1);
    activate(w->chkFlare, false);
    EXPECT_FALSE(state->sunFlare);
    activate(w->chkFlare, true);
    EXPECT_TRUE(state->sunFlare);
}

TEST_F(PlayOverlay, OptionsAndBackKeepThePausedGameAsItWas)
{
    steps(25);
    activate(w->btnPause);
    activate(w->btnOptions);
    // Going to options leaves the way back in params: return to the play state, back direction 2.
    EXPECT_STREQ(getText(params(), kStateOptions, "nextState", ""), kStatePlay);
    EXPECT_EQ(getInt(params(), kStateOptions, "backDir", 0), 2);
    // Switching back without re-initialising is what must keep the paused game at frame 25.
    switchTo(state, kSlideNone);  // the options screen returns
    EXPECT_TRUE(state->paused);
    EXPECT_EQ(state->frameCount, 25);
    activate(w->btnResume);
}

// A server that takes connections into its backlog and never answers, so a
// request stays open until the listener closes and resets it.
class SilentServer {
public:
    // The address is zeroed, so bind takes port 0 and the kernel picks a free loopback port;
    // getsockname reads it back for the URL. Nothing ever calls accept, so requests wait in the
    // backlog of 4.
    SilentServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, (sockaddr *)&address, sizeof address);
        listen(fd_, 4);
        getsockname(fd_, (sockaddr *)&address, &length);
        std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        setServerAddress(url.c_str());
    }
    ~SilentServer() { close(); }
    // Can be called again: fd_ becomes -1 after the first close, and the destructor relies on
    // that.
    void close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

TEST_F(PlayOverlay, VotingShowsTheTurningSpinnerUntilTheVoteFinishesThenTheAnswer)
{
    SilentServer server;
    activate(w->btnPause);
    activate(w->btnVoteUp);
    EXPECT_TRUE(state->waitingForVote);
    EXPECT_EQ(state->overlay(), w->spinner);
    EXPECT_TRUE(state->overlayActive());
    EXPECT_TRUE(shown(w->spinner));
    EXPECT_FALSE(shown(w->btnVoteUp));
    EXPECT_FALSE(shown(w->btnVoteDown));
    // The server keeps the vote waiting: the spinner stays modal and turns.
    const float before = state->spinnerAngle;
    // Thirty steps at 20 degrees a step turn the spinner 600 degrees, 240 modulo 360; the + 720
    // keeps the fmod argument positive.
    steps(30);
    EXPECT_TRUE(state->overlayActive());
    EXPECT_TRUE(state->waitingForVote);
    EXPECT_FLOAT_EQ(w->spinner->y, w->spinner->shownY);
    EXPECT_FLOAT_EQ(w->spinner->angle, state->spinnerAngle);
    EXPECT_FLOAT_EQ(std::fmod(state->spinnerAngle - before + 720, 360), std::fmod(30 * 20, 360));
    // The connection drops: the vote ends (refused) and the spinner goes.
    server.close();
    // Polls up to 500 times 10 ms, about five seconds, for the worker to see the dropped
    // connection.
    for (int i = 0; i < 500 && state->waitingForVote; ++i) {
        steps(1);
        usleep(10000);
    }
    EXPECT_FALSE(state->waitingForVote);
    // A vote from the pause menu gets its answer in a message: here that it was not sent.
    EXPECT_EQ(state->overlay(), w->voteDialog);
    EXPECT_EQ(w->voteLine->text, lookupTag("VOTE_FAILED"));
    steps(60);
    EXPECT_NE(w->spinner->y, w->spinner->shownY);
    EXPECT_FLOAT_EQ(w->voteDialog->y, w->voteDialog->shownY);
    // Return confirms the message as its OK button would.
    stateKeyDown(kKeyReturn);  // OK
    EXPECT_FALSE(state->overlayActive());
    EXPECT_TRUE(state->paused) << "the pause menu stays";
    // Called directly to check the other answer text without a second server.
    state->showVoteAnswer(true);
    EXPECT_EQ(w->voteLine->text, lookupTag("VOTE_THANKS"));
    // Waits for the network worker and clears the server address so no later test talks to the
    // closed port.
    joinNetWorker();
    setServerAddress(nullptr);
}

// A second play state built and destroyed: the release frees the spinner,
// the dialogs and the name table, which live outside the GUI tree (the
// sanitizer build catches a double free should the tree own any of them).
TEST(PlayOverlayLifetime, ReleaseFreesWhatLivesOutsideTheGuiTree)
{
    // Ensures the archives, tileset and state manager exist before a second state is built.
    playWorld();
    PlayState extra;
    extra.initialiseOnce();
    ASSERT_NE(extra.widgets.restartDialog, nullptr);
    ASSERT_NE(extra.widgets.table, nullptr);
    // Made the active overlay so the release is seen clearing the overlay as well as freeing it.
    extra.setOverlay(extra.widgets.restartDialog);
    extra.setOverlayActive(true);
    releasePlayOverlay(extra);
    EXPECT_EQ(extra.overlay(), nullptr);
    EXPECT_FALSE(extra.overlayActive());
    EXPECT_EQ(extra.widgets.spinner, nullptr);
    EXPECT_EQ(extra.widgets.restartDialog, nullptr);
    EXPECT_EQ(extra.widgets.exitYes, nullptr);
    EXPECT_EQ(extra.widgets.voteDialog, nullptr);
    EXPECT_EQ(extra.widgets.table, nullptr);
    // The first release nulled every pointer, so this one has nothing left to free.
    releasePlayOverlay(extra);  // a second release does nothing
}

TEST_F(PlayOverlay, NextLevelThatDoesNotLoadGoesBackToTheListWithANotice)
{
    // Campaign slots 0 and 1; the file of slot 1 is cut off after a few bytes.
    static SlotEntry slots[3] = {{"First", 0, false}, {"Cut", 1, false}, {"", 2, true}};
    static SlotBrowserState browser;
    if (!findState(browser.name())) registerState(&browser);
    mkdir("Levels", 0755);
    {
        std::ofstream cut("Levels/road1.qlv", std::ios::binary);
        // The length 8 is passed explicitly because the text holds a NUL byte, which a plain
        // C-string constructor would stop at.
        cut << std::string("QLV\x01\x00cut", 8);
    }
    setGameMode(kModeCampaign);
    openSlotList(slots, 3, "road", "Road");
    requestSlotBrowser({0, kSlideNone, -1, kStatePlay, kStatePlay, kSlideNone, 0});
    setChooseModeFlag(true);
    // Slot 0 is current and has a next, so Next goes to slot 1, whose file is Levels/road1.qlv.
    setInt(params(), kParamsSlotBrowser, "id", 0);
    setInt(params(), kParamsSlotBrowser, "hasNext", 1);
    // Next acts only on a finished level.
    state->finished = true;

    activate(w->btnNext);
    EXPECT_STREQ(getText(params(), kParamsSlotBrowser, "path", ""), "Levels/road1.qlv");
    EXPECT_EQ(currentState(), (GameState *)&browser) << "the cut level is not played";
    EXPECT_EQ(browser.overlay(), (GenericElement *)browser.notice().panel);
    EXPECT_TRUE(browser.overlayActive());
    EXPECT_EQ(browser.notice().text->text, lookupTag("LEVEL_DAMAGED"));

    // Removes the cut file and restores the game mode and the play-test flag that playWorld set,
    // for the tests that follow.
    std::remove("Levels/road1.qlv");
    setGameMode(0);
    setPlayTestFlag(true);
}
