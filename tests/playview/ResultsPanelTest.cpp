// The results panel of a finished level: the score taken apart, when a best
// counts as beaten, what finishing the test room shows and where its buttons
// lead; Escape pausing and resuming live play; every caption of the play
// screen fitting its widget in both languages.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaptionFit.h"
#include "PlayFixture.h"
#include "gui/GButton.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/KeyFocus.h"
#include "online/NetAnswers.h"
#include "online/NetInterface.h"
#include "online/NetMan.h"
#include "play/Feats.h"
#include "play/ResultsPanel.h"
#include "util/Language.h"

namespace {

// Each test enters the room headless. T is the tileset's tile width in world units, used to put
// the ball on a cell.
class ResultsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setRendererHeadless(true);
        state = &enterRoom();
        T = (float)playWorld().tileset->getTileWidth();
    }
    void steps(int count)
    {
        // Every step uses an 800 × 480 screen.
        for (int i = 0; i < count; ++i) state->stepState(800, 480);
    }
    // Puts the ball on a cell, at rest, for one step.
    void visit(RoomCell cell)
    {
        // Centres the ball in the cell, at (column + 0.5) × T, (row + 0.5) × T. Zero velocity
        // keeps it from leaving the cell within the step.
        state->ball.x = (cell.column + 0.5f) * T;
        state->ball.y = (cell.row + 0.5f) * T;
        state->ball.velocity[0] = state->ball.velocity[1] = 0;
        steps(1);
    }
    void finishRoom()
    {
        // With vertical gravity off, the ball stays where visit puts it. The three steps run
        // before any cell is visited.
        state->ball.gravity[1] = 0;
        steps(3);
        // Collecting both stars and then reaching the finish must end the level.
        for (const RoomCell &star : kRoomStars) visit(star);
        visit(kRoomFinish);
        ASSERT_TRUE(state->finished);
    }
    void activate(GenericElement *element)
    {
        ASSERT_NE(element, nullptr);
        // Builds an activation event for the element and hands it to the play state's GUI handler,
        // as a press would.
        GuiEvent event = {element, element->id, kGuiActivated, 0, false};
        state->onGuiEvent(event);
    }

    PlayState *state = nullptr;
    float T = 0;
};

TEST(ResultSummary, ScorePartsAddUpAndOnlyAHigherNonZeroScoreBeatsTheBest)
{
    struct Case {
        const char *name;
        int score, bonusTimer, collected, previousBest;
        int starPoints, featPoints, speedBonus;
        bool newBest;
    };
    // Speed bonus is bonusTimer / 3 in integer steps: 450 gives 150, 60 gives 20, 2 gives 0. Stars
    // pay 10 each, and feats take the rest of the score.
    const Case cases[] = {
        {"stars, finish and speed", 10 + 100 + 150, 450, 1, 0, 10, 100, 150, true},
        {"stunts count as feats", 2 * 10 + 50 + 100 + 20, 60, 2, 500, 20, 150, 20, false},
        {"equal to the best is not beaten", 300, 0, 0, 300, 0, 300, 0, false},
        {"a bonus timer of 2 pays nothing", 100, 2, 0, 99, 0, 100, 0, true},
        {"a score of 0 never beats", 0, 0, 0, 0, 0, 0, 0, false},
        {"the capped score still adds up", kMaxScore, 3000, 30, 0, 300, kMaxScore - 300 - 1000, 1000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scoring scoring;
        initScoring(scoring);
        scoring.score = c.score;
        scoring.bonusTimer = c.bonusTimer;
        StarTable stars = {};
        stars.collected = c.collected;
        // One star is left uncollected, so starTotal must report collected + 1.
        stars.starCount = c.collected + 1;
        const ResultSummary s = summariseResult(scoring, stars, 61500, c.previousBest);
        EXPECT_EQ(s.starPoints, c.starPoints);
        EXPECT_EQ(s.featPoints, c.featPoints);
        EXPECT_EQ(s.speedBonus, c.speedBonus);
        EXPECT_EQ(s.starPoints + s.featPoints + s.speedBonus, s.score);
        EXPECT_EQ(s.newBest, c.newBest);
        EXPECT_EQ(s.starTotal, c.collected + 1);
        EXPECT_EQ(s.elapsedMs, 61500);
    }
}

TEST_F(ResultsPanelTest, FinishingOpensThePanelInPlaceOfTheLiveControls)
{
    EXPECT_FALSE(state->results.isOpen());
    finishRoom();
    ResultsPanel &r = state->results;
    ASSERT_TRUE(r.isOpen());
    const Scoring &scoring = state->scoring;
    // Value rows by index: 0 clock, 1 stars taken of total, 2 star points, 4 speed bonus, 5 score.
    EXPECT_EQ(r.values[5]->text, std::to_string(scoring.score));
    EXPECT_EQ(r.values[1]->text, "2 / 2");
    EXPECT_EQ(r.values[2]->text, "20");
    EXPECT_EQ(r.values[4]->text, std::to_string(scoring.bonusTimer / 3));
    char clock[24];
    formatClock(state->elapsedMs, clock, sizeof clock);
    EXPECT_EQ(r.values[0]->text, clock);
    // A test play: no record to beat, no vote, no next level.
    EXPECT_FALSE(r.newBestLabel->visible);
    EXPECT_FALSE(r.captions[6]->visible);
    EXPECT_FALSE(r.btnVoteUp->visible);
    EXPECT_FALSE(r.btnNext->visible);
    EXPECT_TRUE(r.btnRetry->visible && r.btnBack->visible);
    // The live controls made way.
    steps(20);
    EXPECT_FALSE(isShown(state->widgets.btnPause));
    EXPECT_FALSE(isShown(state->widgets.btnRevBack));
    EXPECT_FLOAT_EQ(r.panel->y, r.panel->shownY);
    // Pressing where Next would be does nothing while it is hidden.
    activate(r.btnNext);
    EXPECT_TRUE(state->finished);
}

TEST_F(ResultsPanelTest, RetryStartsTheLevelAgainWithThePanelAway)
{
    finishRoom();
    activate(state->results.btnRetry);
    EXPECT_FALSE(state->finished);
    EXPECT_FALSE(state->results.isOpen());
    EXPECT_EQ(state->scoring.score, 0);
    EXPECT_EQ(state->stars.collected, 0);
    EXPECT_TRUE(isShown(state->widgets.btnPause));
    EXPECT_TRUE(isShown(state->widgets.btnRevBack));
}

TEST_F(ResultsPanelTest, TheVoteLineThanksOrSaysTheVoteFailed)
{
    finishRoom();
    ResultsPanel &r = state->results;
    // voteSent hides the vote button and shows the wait text. Each voteDone then replaces the
    // line, so a later failure overwrites the thanks.
    r.voteSent();
    EXPECT_FALSE(r.btnVoteUp->visible);
    EXPECT_EQ(r.voteLabel->text, lookupTag("OB_PLEASE_WAIT"));
    r.voteDone(true);
    EXPECT_TRUE(r.voteLabel->visible);
    EXPECT_EQ(r.voteLabel->text, lookupTag("VOTE_THANKS"));
    r.voteDone(false);
    EXPECT_EQ(r.voteLabel->text, lookupTag("VOTE_FAILED"));
}

TEST_F(ResultsPanelTest, TheBoardButtonSendsOnceAndTheAnswerTakesItsPlace)
{
    finishRoom();
    ResultsPanel &r = state->results;
    EXPECT_FALSE(r.btnSubmit->visible) << "a test play has no board";
    ResultOptions options = {};
    options.offerBoard = true;
    // Reopens the panel with the board offered and a previous best of 0.
    r.open(summariseResult(state->scoring, state->stars, state->elapsedMs, 0), options);
    ASSERT_TRUE(r.btnSubmit->visible);
    steps(20);  // the panel slides in
    GenericElement *focusable[kKeyFocusMost];
    // The submit button must be among the key-focusable elements under the GUI root.
    const int count = focusableIn(state->guiRoot(), focusable, kKeyFocusMost);
    EXPECT_NE(std::find(focusable, focusable + count, r.btnSubmit), focusable + count) << "the keys reach it";
    EXPECT_EQ(r.actionOf(r.btnSubmit), kResultSubmitRun);

    // After sending, the button's action becomes none, so pressing it again sends nothing.
    r.boardSent();
    EXPECT_TRUE(r.boardPending());
    EXPECT_EQ(r.boardLabel->text, lookupTag("OB_PLEASE_WAIT"));
    EXPECT_EQ(r.actionOf(r.btnSubmit), kResultNone) << "one run goes up once";
    // The answer comes as the network's event; a late or stray one changes nothing.
    GSEvent event = {};
    event.id = kNetEventRunFailed;
    event.arg1 = kUploadCodeRunWait;
    // A failed-run event carrying the wait code ends the pending state, opens no overlay and shows
    // the wait reply.
    state->onEvent(event, true, 0);
    EXPECT_FALSE(r.boardPending());
    EXPECT_FALSE(state->overlayActive());
    EXPECT_EQ(r.boardLabel->text, lookupTag("BOARD_WAIT"));
    event.arg1 = kUploadCodeRunInvalid;
    // A second answer arriving when nothing is pending leaves the line as it was.
    state->onEvent(event, true, 0);
    EXPECT_EQ(r.boardLabel->text, lookupTag("BOARD_WAIT"));
    EXPECT_FALSE(r.btnSubmit->visible);
}

TEST_F(ResultsPanelTest, EveryBoardAnswerFitsItsLineInBothLanguages)
{
    loadLanguage("media/language-tags-en.txt", 0);
    loadLanguage("media/language-tags-sr.txt", 1);
    finishRoom();
    ResultsPanel &r = state->results;
    const int outcomes[] = {kBoardKept,     kBoardBestStays,   kBoardRejected, kBoardWait,
                            kBoardNoServer, kBoardServerError, kBoardTimeout};
    for (int language = 0; language < 2; ++language) {
        setLanguage(language);
        state->refreshTexts();
        EXPECT_EQ(captionOverflow(*r.btnSubmit, "RES_SUBMIT"), "") << "language " << language;
        for (int outcome : outcomes) {
            SCOPED_TRACE(std::string(boardReplyTag(outcome)) + ", language " + std::to_string(language));
            r.boardSent();
            // The longest figures a board shows: a four-digit place, the longest time.
            const BoardReply reply = {outcome, 9999, 20 * 60 * 1000 - 1};
            r.boardDone(reply);
            // A reply is shown on the place line when that is visible, otherwise on the board
            // label.
            GLabel *line = r.boardPlace->visible ? r.boardPlace : r.boardLabel;
            EXPECT_TRUE(line->visible);
            EXPECT_NE(line->text, "");
            // A leftover '%' would mean a format placeholder was not filled in.
            EXPECT_EQ(line->text.find('%'), std::string::npos) << line->text;
            if (line == r.boardPlace) {
                char clock[24];
                formatClock(reply.elapsedMs, clock, sizeof clock);
                EXPECT_NE(line->text.find("#9999"), std::string::npos) << line->text;
                EXPECT_NE(line->text.find(clock), std::string::npos) << line->text;
            }
            // An empty string from captionOverflow means the text fits its widget.
            EXPECT_EQ(captionOverflow(*line, boardReplyTag(outcome)), "");
        }
    }
    setLanguage(0);
    state->refreshTexts();
}

TEST_F(ResultsPanelTest, EscapePausesLivePlayAndResumesIt)
{
    steps(3);
    stateKeyDown(kKeyEscape);
    EXPECT_TRUE(state->paused);
    steps(15);  // the pause menu slides in
    stateKeyDown(kKeyEscape);
    EXPECT_FALSE(state->paused);
    // Behind a question, Escape answers No and play stays paused.
    steps(15);
    // Escape pauses again, and the reset button then opens a question overlay.
    stateKeyDown(kKeyEscape);
    steps(15);
    activate(state->widgets.btnReset);
    steps(15);
    ASSERT_TRUE(state->overlayActive());
    // Escape closes the question and leaves play paused.
    stateKeyDown(kKeyEscape);
    EXPECT_FALSE(state->overlayActive());
    EXPECT_TRUE(state->paused);
}

TEST_F(ResultsPanelTest, EveryCaptionOfThePlayScreenFitsInBothLanguages)
{
    loadLanguage("media/language-tags-en.txt", 0);
    loadLanguage("media/language-tags-sr.txt", 1);
    finishRoom();
    PlayWidgets &w = state->widgets;
    for (int language = 0; language < 2; ++language) {
        SCOPED_TRACE(language == 0 ? "English" : "Serbian");
        setLanguage(language);
        state->refreshTexts();
        std::vector<std::string> overflows;
        int checked = 0;
        // The restart and exit dialogs are walked alongside the GUI root.
        for (GenericElement *root : {state->guiRoot(), w.restartDialog, w.exitDialog})
            collectOverflows(*state, root, overflows, &checked);
        // More than 25 checked captions shows the walk reached the screen's widgets.
        EXPECT_GT(checked, 25);
        EXPECT_TRUE(overflows.empty()) << ::testing::PrintToString(overflows);
    }
    setLanguage(0);
    state->refreshTexts();
}

}  // namespace
