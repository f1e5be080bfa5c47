// Runs played on the live screen re-simulate to the same outcome through
// checkRun, and runs that belong to another level, logic or length are refused.
#include "play/RunCheck.h"
#include "PlayFixture.h"
#include "play/ReplayFile.h"

namespace {

// A live run on the play screen, its inputs kept as a replay: roll right,
// wind back a little, resume, flick over the wall, roll right to the star
// at the far wall and back left onto the finish.
Replay playLive(PlayState &state, Level &level)
{
    Replay replay;
    replay.levelChecksum = playedLevelChecksum(level);
    replay.logicVersion = kLogicVersion;
    auto frames = [&](int count) {
        for (int i = 0; i < count && !state.finished; ++i) {
            state.update();
            replay.frames.push_back(state.lastInput);
        }
    };
    setKey('d', true);
    frames(40);
    setKey('d', false);
    setKey('q', true);
    state.onKeyDown('q');
    frames(15);
    setKey('q', false);
    frames(2);
    state.onKeyDown('r');
    frames(60);
    PointerEvent pointer = {};
    pointer.button = 1;
    pointer.fx = 400;
    pointer.fy = 300;
    state.onPointerDown(pointer);
    pointer.fx = 520;
    pointer.fy = 140;
    state.onPointerMove(pointer);
    state.onPointerUp(pointer);
    setKey('d', true);
    frames(150);
    setKey('d', false);
    setKey('a', true);
    frames(300);
    setKey('a', false);
    return replay;
}

}  // namespace

TEST_F(PlayStateTest, LiveRunReplaysToTheSameOutcome)
{
    start(10, 5, {"############", "#..........#", "#..........#", "#..........#", "#S.*..#.F.*#", "############"});
    const Replay replay = playLive(*state, *level);
    ASSERT_TRUE(state->finished) << state->ball.cell[0] << "," << state->ball.cell[1] << " stars "
                                 << state->stars.collected << " frames " << state->frameCount;
    EXPECT_EQ(2, state->stars.collected);
    RunResult result;
    ASSERT_TRUE(checkRun(*level, *playTileSet(), replay, kMaxReplayFrames, &result));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(state->frameCount, result.frames);
    EXPECT_EQ(state->elapsedMs, result.elapsedMs);
    EXPECT_EQ(state->scoring.score, result.score);
    EXPECT_EQ(2, result.stars);
    EXPECT_EQ(2, result.starCount);

    // Cut short by the frame cap: not finished, the clock where it stopped.
    ASSERT_TRUE(checkRun(*level, *playTileSet(), replay, 30, &result));
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(30, result.frames);
    EXPECT_EQ(500, result.elapsedMs);
}

// The check plays a run without the rewind recorder until the run needs it:
// a fall off the map winds back through it, so such a run is played again
// with it and must end as it did live.
TEST_F(PlayStateTest, ARunThatFallsOffTheMapChecksAsItPlayedLive)
{
    start(10, 47, {"S.......F", "#..######"});
    Replay replay;
    replay.levelChecksum = playedLevelChecksum(*level);
    replay.logicVersion = kLogicVersion;
    bool leftMap = false;
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            state->update();
            replay.frames.push_back(state->lastInput);
            leftMap = leftMap || state->sim.frame == kFrameLeftMap;
        }
    };
    setKey('d', true);
    frames(12);
    setKey('d', false);
    frames(120);
    ASSERT_TRUE(leftMap) << "the ball fell through the gap and off the map";
    state->onKeyDown('r');
    frames(60);
    RunResult result;
    ASSERT_TRUE(checkRun(*level, *playTileSet(), replay, kMaxReplayFrames, &result));
    EXPECT_EQ(state->finished, result.finished);
    EXPECT_EQ(state->frameCount, result.frames);
    EXPECT_EQ(state->elapsedMs, result.elapsedMs);
    EXPECT_EQ(state->scoring.score, result.score);
    EXPECT_GT(result.frames, 12);
}

TEST_F(PlayStateTest, RunCheckRefusesRunsThatDoNotBelong)
{
    start(10, 8, {"S..F", "####"});
    Replay good;
    good.levelChecksum = playedLevelChecksum(*level);
    good.logicVersion = kLogicVersion;
    good.frames.assign(100, PlayInput());
    struct Case {
        const char *name;
        void (*spoil)(Replay &);
    } cases[] = {
        {"another level", [](Replay &r) { r.levelChecksum ^= 1; }},
        {"another logic", [](Replay &r) { r.logicVersion = kLogicVersion + 1; }},
        {"another frame rate", [](Replay &r) { r.frameRate = 30; }},
        {"no frames", [](Replay &r) { r.frames.clear(); }},
        {"too long", [](Replay &r) { r.frames.resize(kMaxReplayFrames + 1); }},
    };
    RunResult result;
    ASSERT_TRUE(checkRun(*level, *playTileSet(), good, kMaxReplayFrames, &result));
    EXPECT_EQ(100, result.frames);
    for (const Case &c : cases) {
        Replay replay = good;
        c.spoil(replay);
        result.frames = -1;
        EXPECT_FALSE(checkRun(*level, *playTileSet(), replay, kMaxReplayFrames, &result)) << c.name;
        EXPECT_EQ(0, result.frames) << c.name;
    }
    // Finishing, uploading or renaming the level keeps its checksum (a run
    // holds for the author's copy, the stored one and downloads); another
    // cell changes it.
    level->beaten = level->uploaded = 1;
    level->levelId = 77;
    level->author = "someone else";
    level->title = "another title";
    EXPECT_EQ(good.levelChecksum, playedLevelChecksum(*level));
    EXPECT_EQ(1, level->beaten);
    paintRows(level->map, 12, 8, {"*"});
    EXPECT_NE(good.levelChecksum, playedLevelChecksum(*level));
}
