// The play state's frame order, driven headless frame by frame.
#include "PlayFixture.h"
#include "StateNames.h"

TEST_F(PlayStateTest, LevelWithoutStartPutsTheBallInCellThreeThree)
{
    start(0, 0, {"...", "...", "...", "...#"});
    EXPECT_EQ(3, state->ball.cell[0]);
    EXPECT_EQ(3, state->ball.cell[1]);
    EXPECT_FLOAT_EQ(centreOf(3), state->ball.x);
    EXPECT_FLOAT_EQ(centreOf(3), state->ball.y);
    EXPECT_FLOAT_EQ(-centreOf(3), state->mapView.camera.translation[0]);
}

TEST_F(PlayStateTest, PortalPairOneCarriesTheBallWithItsVelocity)
{
    // Entry of pair 1 ('{', id 21) at (10, 10), its exit ('}', id 24) at (30, 20).
    // Steering held during the transit changes nothing: the ball leaves with
    // the velocity it entered with.
    for (int key : {0, (int)kKeySteerRight, (int)kKeyLeft}) {
        start(10, 10, {"{"});
        paintRows(state->map, 30, 20, {"}"});
        state->resetLevel();
        ASSERT_EQ(30, state->controls.exitPortal[1][0]);
        state->ball.x = centreOf(10);
        state->ball.y = centreOf(10);
        state->ball.velocity[0] = 1.5f;
        state->ball.velocity[1] = -2.0f;
        state->update();  // frame 1: into the entry
        ASSERT_NE(0.0f, state->controls.transit.t) << key;
        if (key) setKey(key, true);
        for (int frame = 2; frame <= 19; ++frame) {
            state->update();
            EXPECT_LT(state->ball.x, centreOf(11)) << frame;  // shrinking into the entry
        }
        EXPECT_EQ(1, state->controls.transit.pair);
        state->update();  // frame 20: out of the exit
        EXPECT_FLOAT_EQ(centreOf(30), state->ball.x);
        EXPECT_FLOAT_EQ(centreOf(20), state->ball.y);
        for (int frame = 21; frame <= 39; ++frame) state->update();
        EXPECT_NE(0.0f, state->controls.transit.t);
        EXPECT_FLOAT_EQ(centreOf(30), state->ball.x);
        state->update();  // frame 40: the transit ends
        if (key) setKey(key, false);
        EXPECT_FLOAT_EQ(0, state->controls.transit.t);
        EXPECT_FLOAT_EQ(1, state->ball.scale);
        EXPECT_FLOAT_EQ(1, state->ball.alpha);
        EXPECT_FLOAT_EQ(1.5f, state->ball.velocity[0]) << key;
        EXPECT_FLOAT_EQ(-2.0f, state->ball.velocity[1]) << key;
        state->update();  // and leaves the exit with it
        EXPECT_FLOAT_EQ(centreOf(30) + 1.5f, state->ball.x) << key;
        EXPECT_EQ(30, state->ball.cell[0]);
    }
}

TEST_F(PlayStateTest, FinishRefusesTheBallWhileStarsAreMissing)
{
    // The ball rests on the finish with a star elsewhere in the level.
    start(10, 10, {"F..*", "####"});
    state->ball.x = centreOf(10);
    state->ball.y = centreOf(10);
    frames(2);
    EXPECT_FALSE(state->finished);
    EXPECT_EQ(59, state->finishCooldown);  // the refusal sound waits 60 frames
    frames(60);
    EXPECT_FALSE(state->finished);
    EXPECT_EQ(59, state->finishCooldown);  // ... and sounded again
    EXPECT_EQ(0, state->scoring.score);
}

TEST_F(PlayStateTest, FinishWithEveryStarCompletesTheLevel)
{
    start(10, 10, {"S*F", "###"});
    state->ball.gravity[1] = 0;
    frames(5);
    state->ball.x = centreOf(11);
    frames(1);
    ASSERT_EQ(1, state->stars.collected);
    const int bonus = state->scoring.bonusTimer;
    state->ball.x = centreOf(12);
    frames(1);
    EXPECT_TRUE(state->finished);
    EXPECT_TRUE(state->recordFlag);
    EXPECT_EQ(1, level->beaten);  // play-tested levels count as beaten
    EXPECT_EQ(10 + 100 + bonus / 3, state->scoring.score);
    const int frameAtFinish = state->frameCount;
    const int score = state->scoring.score;
    frames(30);
    EXPECT_EQ(frameAtFinish, state->frameCount);  // the clock stopped
    EXPECT_EQ(score, state->scoring.score);
    EXPECT_GT(state->completionFade, 0.7f);
}

TEST_F(PlayStateTest, LevelWithoutStarsFinishesAtOnce)
{
    start(10, 10, {"F", "#"});
    state->ball.x = centreOf(10);
    state->ball.y = centreOf(10);
    frames(1);
    EXPECT_TRUE(state->finished);
    EXPECT_EQ(0, state->stars.starCount);
}

TEST_F(PlayStateTest, FifteenMinutesOfPlayResetAndPauseTheLevel)
{
    start(10, 10, {"S", "#"});
    frames(10);
    state->frameCount = 54000;  // 900000 ms
    frames(1);
    EXPECT_TRUE(state->paused);
    EXPECT_EQ(0, state->frameCount);
    EXPECT_EQ(500, state->scoring.bonusTimer);
    frames(5);  // paused: nothing moves
    EXPECT_EQ(0, state->frameCount);
}

TEST_F(PlayStateTest, ComingBackFromTheOptionsKeepsThePausedGame)
{
    start(10, 10, {"S", ".", "#"});
    frames(20);
    state->pause();
    const float y = state->ball.y;
    const int frame = state->frameCount;
    state->skipNextEnter = true;  // as the options button sets it
    state->enter();
    EXPECT_TRUE(state->paused);
    EXPECT_FLOAT_EQ(y, state->ball.y);
    EXPECT_EQ(frame, state->frameCount);
    state->enter();  // a normal enter restarts the level
    EXPECT_FALSE(state->paused);
    EXPECT_EQ(0, state->frameCount);
}

TEST_F(PlayStateTest, FlickByPointerJumpsTheBall)
{
    start(10, 10, {"S", "#"});
    frames(10);
    PointerEvent down = {};
    down.button = 1;
    down.fx = 400;
    down.fy = 300;
    state->onPointerDown(down);
    PointerEvent move = down;
    move.fy = 100;  // 200 pixels up
    state->onPointerMove(move);
    state->onPointerUp(move);
    EXPECT_FLOAT_EQ(-10, state->ball.velocity[1]);
    EXPECT_EQ(0, state->scoring.jumpFrames);
    EXPECT_FLOAT_EQ(0, state->controls.jumpCharge);
    frames(1);
    EXPECT_LT(state->ball.y, centreOf(10));
}

TEST_F(PlayStateTest, KeysSteerTheBall)
{
    start(10, 10, {"S", "#"});
    setKey('d', true);
    frames(30);
    setKey('d', false);
    EXPECT_GT(state->ball.x, centreOf(10) + 10);
    EXPECT_GT(state->ball.velocity[0], 0);
}

TEST_F(PlayStateTest, RewindButtonsFollowTheTransitionTable)
{
    start(10, 10, {"S", "#"});
    frames(30);
    EXPECT_FALSE(state->resumeLive());  // already live
    state->startForward();              // forward is only offered while rewound
    EXPECT_EQ(0, state->rewindMode);
    state->startRewind();
    EXPECT_EQ(-1, state->rewindMode);
    state->startForward();
    EXPECT_EQ(1, state->rewindMode);
    state->startRewind();
    EXPECT_EQ(-1, state->rewindMode);

    // Pausing keeps the rewind mode, and no flick starts meanwhile.
    state->pause();
    state->startForward();
    EXPECT_EQ(-1, state->rewindMode);
    state->resume();
    PointerEvent down = {};
    down.button = 1;
    state->onPointerDown(down);
    EXPECT_FALSE(state->controls.dragActive);

    EXPECT_TRUE(state->resumeLive());
    EXPECT_EQ(0, state->rewindMode);
    state->completeLevel();
    state->startRewind();  // refused once finished
    EXPECT_EQ(0, state->rewindMode);
}

TEST_F(PlayStateTest, EveryFinishUnlocksTheNextCampaignLevelAndOnlyABetterScoreIsABest)
{
    // A campaign level read from its file: the start next to the finish.
    paintRows(level->map, 10, 10, {"SF", "##"});
    level->levelId = 100;
    ASSERT_TRUE(level->saveLevel("level100.qlv"));
    level->map->clear();
    level->levelId = 0;
    setText(params(), kParamsSlotBrowser, "path", "level100.qlv");
    setPlayTestFlag(false);
    setGameMode(kModeCampaign);
    std::remove("local-scores.dat");
    loadLocalRecords();
    updateCampaignProgress();

    auto playToFinish = [this](int wait) {
        state->enter();  // reads the file again every time
        state->ball.gravity[1] = 0;
        frames(wait);
        state->ball.x = centreOf(11);
        frames(1);
        return state->scoring.score;
    };
    // In order on one record: a finish after the bonus window pays nothing
    // and still unlocks; a quick one is a best; a slower one is not.
    struct Case {
        const char *name;
        int wait;
        bool best;
    };
    const Case cases[] = {{"late, 0 points", 900, false}, {"quick", 3, true}, {"slower", 300, false}};
    int best = 0;
    for (const Case &c : cases) {
        const int score = playToFinish(c.wait);
        ASSERT_TRUE(state->finished) << c.name;
        if (c.best) best = score;
        EXPECT_EQ(c.wait > 600, score == 0) << c.name;
        EXPECT_EQ(c.best, state->recordFlag) << c.name;  // "New personal best!"
        EXPECT_EQ(best, localScore(100)) << c.name;
        EXPECT_TRUE(levelFinished(100)) << c.name;
        EXPECT_EQ(1, campaignProgress()) << c.name;
        EXPECT_EQ(1, getInt(params(), kParamsSlotBrowser, "current", -1)) << c.name;
    }
    EXPECT_EQ(100, level->levelId);
    EXPECT_EQ(0, level->beaten);  // only play-tests mark a level beaten

    // The unscored finish survives a restart in the same file layout.
    std::remove("local-scores.dat");
    loadLocalRecords();
    recordFinish(100, 0);
    EXPECT_EQ(400000, (long)readFile("local-scores.dat").size());
    loadLocalRecords();
    updateCampaignProgress();
    EXPECT_EQ(1, campaignProgress());
    EXPECT_EQ(0, localScore(100));
    setGameMode(0);
}

TEST_F(PlayStateTest, EveryWayIntoPlayStartsFromAMapOfOnlyThatLevel)
{
    // A full-size level first, then a 3 x 2 one: nothing of the first may
    // stay on the play map, whichever way the second one is entered.
    struct Case {
        const char *name;
        bool fromSlotFile;  // slot browser and next level read the file; editor test play does not
    };
    const Case cases[] = {{"play-test", false}, {"slot file", true}};
    for (const Case &c : cases) {
        setPlayTestFlag(true);
        delete level->map;
        level->map = new TileMap(50, 50, playTileSet());
        paintRows(level->map, 40, 40, {"S**F", "####"});
        state->enter();
        ASSERT_EQ(2, state->stars.starCount) << c.name;

        delete level->map;
        level->map = new TileMap(3, 2, playTileSet());
        paintRows(level->map, 0, 0, {"S*F", "###"});
        if (c.fromSlotFile) {
            ASSERT_TRUE(level->saveLevel("small.qlv"));
            setText(params(), kParamsSlotBrowser, "path", "small.qlv");
            setPlayTestFlag(false);
        }
        state->enter();
        for (int round = 0; round < 2; ++round) {  // entered, then restarted
            EXPECT_EQ(1, state->stars.starCount) << c.name << " round " << round;
            EXPECT_EQ(0, state->map->getCell(40, 40)) << c.name;  // the old start
            EXPECT_EQ(0, state->map->getCell(43, 40)) << c.name;  // the old finish
            EXPECT_EQ(centreOf(0), state->ball.x) << c.name;
            state->resetLevel();
        }
    }
}

TEST_F(PlayStateTest, ABallLeavingTheMapIsWoundBackToWherePlayCanResume)
{
    struct Case {
        const char *name;
        int column, row;  // start cell, on a floor reaching the map edges
        float vx, vy;
    };
    const Case cases[] = {
        {"off the right edge", 46, 20, 6, 0},
        {"off the left edge", 3, 20, -6, 0},
        {"off the bottom", 20, 40, 0, 8},
    };
    for (const Case &c : cases) {
        level->map->clear();
        for (int column = 0; column < 50; ++column)
            if (c.vy == 0) paintRows(level->map, column, c.row + 1, {"#"});
        paintRows(level->map, c.column, c.row, {"S"});
        state->enter();
        state->ball.velocity[0] = c.vx;
        state->ball.velocity[1] = c.vy;
        int frame = 0;
        while (state->rewindMode == 0 && frame < 300) {
            state->update();
            ++frame;
        }
        ASSERT_NE(0, state->rewindMode) << c.name << ": never left the map";
        EXPECT_TRUE(resumableCell(state->ball.cell))
            << c.name << ": halted at " << state->ball.cell[0] << "," << state->ball.cell[1];
        state->update();  // the rewind key is not held: halted in the recording
        EXPECT_TRUE(state->resumeLive()) << c.name;
        EXPECT_EQ(0, state->rewindMode) << c.name;
    }
}

TEST_F(PlayStateTest, ABallAtAHoleOneCellWideFallsInOrRollsOver)
{
    // Floor on row 11 with a hole at column 13; the pit below it is walled.
    // Whatever the ball's speed towards the hole, it never stays hovering
    // over it.
    struct Case {
        int startColumn;
        float vx;
    };
    const Case cases[] = {{12, 0.5f}, {12, 1.2f},  {11, 2.0f},  {10, 3.0f},
                          {10, 6.0f}, {14, -0.5f}, {14, -1.2f}, {16, -3.0f}};
    for (const Case &c : cases) {
        level->map->clear();
        paintRows(level->map, 5, 9,
                  {"#.............#", "#.............#", "########.######", "#######...#####", "###############"});
        paintRows(level->map, c.startColumn, 10, {"S"});
        state->enter();
        state->ball.velocity[0] = c.vx;
        bool fellIn = false, rolledOver = false;
        for (int frame = 0; frame < 600 && !fellIn && !rolledOver; ++frame) {
            state->update();
            fellIn = state->ball.cell[1] >= 11;
            rolledOver = c.vx > 0 ? state->ball.cell[0] > 13 : state->ball.cell[0] < 13;
        }
        EXPECT_TRUE(fellIn || rolledOver) << "vx " << c.vx << " stuck at " << state->ball.x << "," << state->ball.y;
    }
}
