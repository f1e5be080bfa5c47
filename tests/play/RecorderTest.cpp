// The ring recorder on its own, then inside the play state.
#include "PlayFixture.h"
#include "play/BlackBox.h"

namespace {

// A counter and a vector recorded frame by frame.
struct Recording {
    // Registers the counter and the vector with a recorder of 300 slots; each record() stores
    // both, and stepping back or forward writes stored values back into these fields.
    Recording() : box(300)
    {
        box.addIntChannel(&frame);
        box.addVec2Channel(position);
    }
    void live(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            // Every position follows from the counter, so a restored frame of 703 must come with a
            // position of (1406, -703).
            position[0] = frame * 2.0f;
            position[1] = -frame * 1.0f;
            box.record();
        }
    }
    BlackBox box;
    int frame = 0;
    float position[2] = {0, 0};
};

}  // namespace

TEST(Recorder, AfterALongRunAtMost298StepsBack)
{
    Recording r;
    r.live(1000);
    r.box.stepBack();
    EXPECT_EQ(1000, r.frame);  // the first step back restores the last record
    EXPECT_FLOAT_EQ(2000, r.position[0]);
    int steps = 1;
    while (r.box.canStepBack()) {
        r.box.stepBack();
        ++steps;
    }
    // Of the 300 slots, 298 steps are reachable: the one restoring frame 1000 and 297 more, down
    // to frame 703.
    EXPECT_EQ(298, steps);
    EXPECT_EQ(1000 - 297, r.frame);
    EXPECT_FLOAT_EQ(-(1000 - 297), r.position[1]);
    r.box.stepBack();  // refused: nothing changes
    EXPECT_EQ(1000 - 297, r.frame);
}

TEST(Recorder, BackAndForwardEndWhereTheRewindBegan)
{
    Recording r;
    r.live(50);
    for (int i = 0; i < 10; ++i) r.box.stepBack();
    // The first step back restores frame 50 itself, so ten steps land on 41 and ten forward return
    // to 50.
    EXPECT_EQ(41, r.frame);
    for (int i = 0; i < 10; ++i) r.box.stepForward();
    EXPECT_EQ(50, r.frame);
    EXPECT_FLOAT_EQ(100, r.position[0]);
    EXPECT_FALSE(r.box.canStepForward());
    // With no later record, stepForward leaves this live value of 7 as it is.
    r.position[0] = 7;
    r.box.stepForward();
    EXPECT_FLOAT_EQ(7, r.position[0]);
}

TEST(Recorder, LivePlayAfterARewindOverwritesTheFuture)
{
    Recording r;
    r.live(100);
    for (int i = 0; i < 50; ++i) r.box.stepBack();
    EXPECT_EQ(51, r.frame);
    // Recording from frame 51 stores frame 52 and drops all forward records; stepping back then
    // restores 52 and next 50, so frame 51's record is no longer reachable.
    r.live(1);
    EXPECT_FALSE(r.box.canStepForward());
    r.box.stepBack();
    EXPECT_EQ(52, r.frame);
    r.box.stepBack();
    EXPECT_EQ(50, r.frame);
}

TEST(Recorder, ResetNeedsTwoRecordsBeforeAStepBack)
{
    Recording r;
    r.live(20);
    // After resetCursor the twenty earlier records are out of reach; one new record still allows
    // no step back, and the step allowed after the second restores frame 22, the newest.
    r.box.resetCursor();
    EXPECT_FALSE(r.box.canStepBack());
    r.live(1);
    EXPECT_FALSE(r.box.canStepBack());
    r.live(1);
    EXPECT_TRUE(r.box.canStepBack());
    r.box.stepBack();
    EXPECT_EQ(22, r.frame);
    EXPECT_FALSE(r.box.canStepBack());
}

TEST(Recorder, FortyNinthChannelOfAKindIsLoggedAndIgnored)
{
    // The overflow messages are written to this log, which is read back after closeLog.
    openLog("recorder.log");
    BlackBox box(10);
    int values[49] = {};
    float floats[49] = {};
    for (int i = 0; i < 49; ++i) {
        box.addIntChannel(&values[i]);
        box.addFloatChannel(&floats[i]);
    }
    float pairs[49][2] = {}, triples[49][3] = {};
    for (int i = 0; i < 49; ++i) {
        box.addVec2Channel(pairs[i]);
        box.addVec3Channel(triples[i]);
    }
    closeLog();
    std::string log = readFile("recorder.log");
    for (const char *kind : {"INT", "FLOAT", "V2D", "V3D"})
        EXPECT_NE(std::string::npos, log.find(std::string("Black-box ") + kind + " overflow")) << kind;
    // Two of the kinds are checked by index, each capped at 48 channels.
    EXPECT_EQ(48, box.channelCount(0));
    EXPECT_EQ(48, box.channelCount(3));

    for (int i = 0; i < 49; ++i) values[i] = i + 1;
    box.record();
    for (int i = 0; i < 49; ++i) values[i] = 1000;
    box.record();
    // Setting every value to -1 before the step back shows which channels the record reaches.
    for (int i = 0; i < 49; ++i) values[i] = -1;
    box.stepBack();
    EXPECT_EQ(1000, values[47]);  // the last registered channel restores ...
    EXPECT_EQ(-1, values[48]);    // ... the ignored one is untouched
}

TEST(Recorder, ChannelsRegisteredAgainReuseTheirBuffers)
{
    BlackBox box(5);
    int a = 1, b = 2;
    box.addIntChannel(&a);
    box.record();
    // Clearing the channels and resetting the cursor lets b take the int channel's buffer; the
    // step back restores b's last record, 11, and writes nothing into a.
    box.clearChannels();
    box.resetCursor();
    box.addIntChannel(&b);
    b = 10;
    box.record();
    b = 11;
    box.record();
    b = 0;
    box.stepBack();
    EXPECT_EQ(11, b);
    EXPECT_EQ(1, a);
}

TEST_F(PlayStateTest, RewindBringsBackAStarCollectedInTheRewoundTime)
{
    // The ball falls from the start onto the star two cells below.
    start(10, 10, {"S", ".", "*", ".", "#"});
    frames(60);
    ASSERT_EQ(1, state->stars.collected);
    ASSERT_EQ(10, state->scoring.score);
    const int bonusAfter = state->scoring.bonusTimer;
    EXPECT_GT(bonusAfter, 500);

    // Holding q and pressing it enters rewind mode -1; after release, the next update halts the
    // rewind in mode -2.
    setKey('q', true);
    state->onKeyDown('q');
    ASSERT_EQ(-1, state->rewindMode);
    for (int i = 0; i < 59; ++i) state->update();
    EXPECT_EQ(-1, state->rewindMode);
    setKey('q', false);
    state->update();
    EXPECT_EQ(-2, state->rewindMode);
    // Rewound to before the pickup, the count, the score, the star's state 1 and full scale all
    // return, and elapsedMs matches the wound-back frameCount.
    EXPECT_EQ(0, state->stars.collected);
    EXPECT_EQ(0, state->scoring.score);
    EXPECT_EQ(1, starStateAt(state->stars, 10, 12));
    EXPECT_FLOAT_EQ(1, starScaleAt(state->stars, 10, 12));
    EXPECT_LT(state->frameCount, 5);
    EXPECT_EQ(elapsedMsFor(state->frameCount), state->elapsedMs);

    // Live again from there: the star is collected a second time.
    ASSERT_TRUE(state->resumeLive());
    frames(60);
    EXPECT_EQ(1, state->stars.collected);
    EXPECT_EQ(10, state->scoring.score);
}

TEST_F(PlayStateTest, AStarRewoundIntoItsFadeFadesOutOnceLivePlayResumes)
{
    start(10, 10, {"S", ".", "*", ".", "#"});
    // Stepping one frame at a time starts the 40-frame wait right at the pickup, by which the
    // star's state reaches 0.
    for (int i = 0; i < 60 && state->stars.collected == 0; ++i) frames(1);
    ASSERT_EQ(1, state->stars.collected);
    frames(40);
    ASSERT_EQ(0, starStateAt(state->stars, 10, 12)) << "faded out";

    setKey('q', true);
    state->onKeyDown('q');
    // Thirty-five frames back land inside the fade: state -1 with some scale left.
    for (int i = 0; i < 35; ++i) state->update();
    setKey('q', false);
    state->update();
    ASSERT_EQ(-1, starStateAt(state->stars, 10, 12)) << "back in the fade";
    ASSERT_GT(starScaleAt(state->stars, 10, 12), 0);

    ASSERT_TRUE(state->resumeLive());
    frames(40);
    // Resumed, the fade runs out again and the count stays 1, so a star rewound into its fade is
    // not collected twice.
    EXPECT_EQ(0, starStateAt(state->stars, 10, 12));
    EXPECT_EQ(0, starScaleAt(state->stars, 10, 12));
    EXPECT_EQ(1, state->stars.collected);
}
