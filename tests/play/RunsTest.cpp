// Kept runs: the run recorded on the live screen, the best run per level,
// watching a run (with speed and the watcher's own rewind) and the ghost.
#include <cstdio>
#include <map>
#include <utility>

#include "PlayFixture.h"
#include "StateNames.h"
#include "gui/GLabel.h"
#include "play/GhostTrack.h"
#include "play/RunKeeper.h"

namespace {

// A level read from its file, as a campaign or downloaded level is: roll
// right over the star onto the finish.
class RunsTest : public PlayStateTest {
protected:
    void SetUp() override
    {
        PlayStateTest::SetUp();
        paintRows(level->map, 10, 10, {"S....*...F", "##########"});
        ASSERT_TRUE(level->saveLevel("runs-level.qlv"));
        level->map->clear();
        setText(params(), kParamsSlotBrowser, "path", "runs-level.qlv");
        setPlayTestFlag(false);
        state->enter();
        checksum = state->runChecksum;
        char path[64];
        bestRunPath(checksum, path, sizeof path);
        std::remove(path);
    }

    // Waits `idle` frames, then holds right until the finish; with `rewind`
    // frames of rewinding half way. Returns the frames stepped.
    int playLive(int idle, int rewind = 0)
    {
        state->enter();
        frames(idle);
        setKey('d', true);
        int stepped = idle;
        for (; !state->finished && stepped < 2000; ++stepped) {
            if (rewind > 0 && state->ball.x > centreOf(13)) {
                rewindFor(rewind);
                stepped += rewind + 1;
                rewind = 0;
            }
            if (state->frameCount >= 0) live[state->frameCount] = {state->ball.x, state->ball.y};
            frames(1);
        }
        live[state->frameCount] = {state->ball.x, state->ball.y};
        setKey('d', false);
        return stepped;
    }

    // Holds the rewind key for `count` frames, then resumes play.
    void rewindFor(int count)
    {
        setKey('q', true);
        state->onKeyDown('q');
        frames(count);
        setKey('q', false);
        frames(1);
        state->onKeyDown('r');
    }

    // Steps until the level is finished (at most `cap` screen frames).
    void untilFinished(int cap)
    {
        for (int i = 0; i < cap && !state->finished; ++i) frames(1);
    }

    // The saved best run as the server checks a run.
    RunResult checkBest()
    {
        Replay best;
        RunResult result;
        EXPECT_TRUE(loadBestRun(checksum, best));
        EXPECT_TRUE(checkRun(*level, *playTileSet(), best, kMaxReplayFrames, &result));
        return result;
    }

    uint32_t checksum = 0;
    std::map<int, std::pair<float, float>> live;  // ball per live frame of the last live run
};

}  // namespace

TEST(RunRanking, MorePointsThenFewerFramesRankHigher)
{
    struct Case {
        const char *name;
        RunResult a, b;
        bool aBeatsB;
    };
    auto run = [](bool finished, int score, int frames) {
        RunResult r;
        r.finished = finished;
        r.score = score;
        r.frames = frames;
        return r;
    };
    const Case cases[] = {
        {"more points", run(true, 200, 500), run(true, 150, 100), true},
        {"fewer points", run(true, 150, 100), run(true, 200, 500), false},
        {"same points, fewer frames", run(true, 200, 90), run(true, 200, 100), true},
        {"same points, same frames", run(true, 200, 100), run(true, 200, 100), false},
        {"a finish over none", run(true, 0, 900), run(false, 300, 10), true},
    };
    for (const Case &c : cases) EXPECT_EQ(c.aBeatsB, runBeats(c.a, c.b)) << c.name;
}

TEST_F(RunsTest, AFinishedRunIsSavedAndPlaysBackToTheSameOutcome)
{
    struct Case {
        const char *name;
        int rewind;
    };
    const Case cases[] = {{"straight", 0}, {"with a rewind", 40}};
    for (const Case &c : cases) {
        char path[64];
        bestRunPath(checksum, path, sizeof path);
        std::remove(path);
        const int stepped = playLive(3, c.rewind);
        ASSERT_TRUE(state->finished) << c.name;
        ASSERT_NE(nullptr, lastRun()) << c.name;
        // Every logic frame is in the run, rewind frames included.
        EXPECT_EQ(stepped, (int)lastRun()->frames.size()) << c.name;
        EXPECT_EQ(checksum, lastRun()->levelChecksum) << c.name;
        EXPECT_EQ(state->frameCount, lastRunResult().frames) << c.name;
        const RunResult again = checkBest();
        EXPECT_TRUE(again.finished) << c.name;
        EXPECT_EQ(state->frameCount, again.frames) << c.name;
        EXPECT_EQ(state->scoring.score, again.score) << c.name;
        EXPECT_EQ(1, again.stars) << c.name;
    }
}

TEST_F(RunsTest, ARunWhoseGravityOrControlsChangedDuringItIsNotKept)
{
    // The gravity switch and the on-screen key change the play without
    // entering the run's input: such a run would check to another outcome.
    // In order (the `o` key's setting lasts from one run to the next).
    enum Change { kNone, kGravityOffOn, kGravitySame, kOnscreenKey };
    struct Case {
        const char *name;
        Change change;
        int at;  // live frames played before the change
        bool kept;
    };
    const Case cases[] = {
        {"nothing changed", kNone, 0, true},
        {"gravity off, then on again", kGravityOffOn, 5, false},
        {"gravity box set as it is", kGravitySame, 5, true},
        {"on-screen key during the run", kOnscreenKey, 5, false},
        {"on-screen key before the first frame", kOnscreenKey, 0, true},
    };
    for (const Case &c : cases) {
        char path[64];
        bestRunPath(checksum, path, sizeof path);
        std::remove(path);
        forgetLastRun();
        state->enter();
        frames(c.at);
        if (c.change == kOnscreenKey) state->onKeyDown('o');
        if (c.change == kGravityOffOn || c.change == kGravitySame) state->switchGravity(c.change == kGravitySame);
        frames(20);
        if (c.change == kGravityOffOn) state->switchGravity(true);
        setKey('d', true);
        untilFinished(2000);
        setKey('d', false);
        ASSERT_TRUE(state->finished) << c.name;

        EXPECT_EQ(c.kept, lastRun() != nullptr) << c.name;
        Replay best;
        EXPECT_EQ(c.kept, loadBestRun(checksum, best)) << c.name;
        const GLabel *label = state->results.newBestLabel;
        EXPECT_EQ(!c.kept, label->visible && label->langTag == "RES_NOT_KEPT") << c.name;
        if (!c.kept) continue;
        EXPECT_EQ(state->controls.onscreenControls, (best.flags & kReplayOnscreen) != 0) << c.name;
        const RunResult again = checkBest();
        EXPECT_EQ(state->frameCount, again.frames) << c.name;
        EXPECT_EQ(state->scoring.score, again.score) << c.name;
    }
}

TEST_F(RunsTest, OnlyABetterRunReplacesTheSavedBest)
{
    // In order on one level: the first finish is saved; a slower one (less
    // speed bonus) is not; a quicker one is.
    struct Case {
        const char *name;
        int idle;
        bool saved;
    };
    const Case cases[] = {{"first", 200, true}, {"slower", 400, false}, {"quicker", 3, true}};
    int bestFrames = 0, bestScore = 0;
    for (const Case &c : cases) {
        playLive(c.idle);
        ASSERT_TRUE(state->finished) << c.name;
        if (c.saved) {
            bestFrames = state->frameCount;
            bestScore = state->scoring.score;
        }
        const RunResult saved = checkBest();
        EXPECT_EQ(bestFrames, saved.frames) << c.name;
        EXPECT_EQ(bestScore, saved.score) << c.name;
    }
}

TEST_F(RunsTest, WatchingTheBestRunReachesTheLiveFinishAtEverySpeed)
{
    playLive(20, 30);
    const int liveFrames = state->frameCount, liveScore = state->scoring.score;
    const int localBest = localScore(level->levelId);
    // Keys: 0 presses nothing (1x), '-' twice (0.25x), '+' twice (4x).
    struct Case {
        const char *name;
        int key, presses;
        int screenFrames;  // enough to watch the run at that speed
    };
    const Case cases[] = {{"1x", 0, 0, 1000}, {"0.25x", '-', 2, 4000}, {"4x", '+', 2, 260}};
    for (const Case &c : cases) {
        requestRunStart(kStartWatchBest);
        state->enter();
        ASSERT_TRUE(state->watch.active()) << c.name;
        for (int i = 0; i < c.presses; ++i) state->onKeyDown(c.key);
        EXPECT_STREQ(c.name, state->watch.speedText());
        untilFinished(c.screenFrames);
        ASSERT_TRUE(state->finished) << c.name;
        EXPECT_EQ(liveFrames, state->frameCount) << c.name;
        EXPECT_EQ(liveScore, state->scoring.score) << c.name;
        EXPECT_EQ(localBest, localScore(level->levelId)) << c.name;  // watching records nothing
    }
    // A plain start afterwards is live again.
    state->enter();
    EXPECT_FALSE(state->watch.active());
}

TEST_F(RunsTest, TheWatcherRewindsAndResumesInStepWithTheRun)
{
    playLive(10, 25);  // the run has a rewind of its own
    const int liveFrames = state->frameCount, liveScore = state->scoring.score;
    requestRunStart(kStartWatchBest);
    state->enter();
    ASSERT_TRUE(state->watch.active());
    frames(50);  // rolling, before the run's own rewind
    const int before = state->frameCount;
    rewindFor(30);
    EXPECT_EQ(before - 29, state->frameCount);  // wound back with the play (the first step shows the frame itself)
    EXPECT_EQ(0, state->rewindMode);            // and watching again
    frames(5);
    rewindFor(10);
    untilFinished(1000);
    ASSERT_TRUE(state->finished);
    EXPECT_EQ(liveFrames, state->frameCount);
    EXPECT_EQ(liveScore, state->scoring.score);
}

TEST_F(RunsTest, TheGhostIsWhereTheRecordedBallWasAtEachFrame)
{
    playLive(15, 35);
    const Replay run = *lastRun();
    const std::map<int, std::pair<float, float>> recorded = live;
    GhostTrack track;
    ASSERT_TRUE(track.build(*level, *playTileSet(), run));
    EXPECT_EQ(state->frameCount, track.result().frames);
    for (const auto &frame : recorded) {
        float x, y;
        track.position(frame.first, &x, &y);
        EXPECT_EQ(frame.second.first, x) << "frame " << frame.first;
        EXPECT_EQ(frame.second.second, y) << "frame " << frame.first;
    }

    // Racing it: the screen keeps the ghost and the results tell the time
    // against it.
    requestRunStart(kStartGhost, &run);
    playLive(75);
    ASSERT_FALSE(state->ghost.empty());
    ASSERT_TRUE(state->finished);
    const int behindMs = state->elapsedMs - track.result().elapsedMs;
    EXPECT_GT(behindMs, 0);
    char expected[32];
    std::snprintf(expected, sizeof expected, "(+%d.%02d s)", behindMs / 1000, behindMs % 1000 / 10);
    EXPECT_NE(std::string::npos, state->results.valueTexts[0].find(expected)) << state->results.valueTexts[0];
}
