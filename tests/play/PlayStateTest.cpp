// The play state's frame order, driven headless frame by frame.
#include "PlayFixture.h"

TEST_F(PlayStateTest, LevelWithoutStartPutsTheBallInCellThreeThree)
{
    start(0, 0, {"...", "...", "...", "...#"});
    EXPECT_EQ(3, state->ball.cell[0]);
    EXPECT_EQ(3, state->ball.cell[1]);
    EXPECT_FLOAT_EQ(centreOf(3), state->ball.x);
    EXPECT_FLOAT_EQ(centreOf(3), state->ball.y);
    EXPECT_FLOAT_EQ(-centreOf(3), state->map->camera.translation[0]);
}

TEST_F(PlayStateTest, PortalPairOneCarriesTheBallWithItsVelocity)
{
    // Entry of pair 1 ('{', id 21) at (10, 10), its exit ('}', id 24) at (30, 20).
    start(10, 10, {"{"});
    paintRows(state->map, 30, 20, {"}"});
    state->resetLevel();
    ASSERT_EQ(30, state->controls.exitPortal[1][0]);
    state->ball.setPosition(centreOf(10), centreOf(10));
    state->ball.velocity[0] = 1.5f;
    state->ball.velocity[1] = -2.0f;
    for (int frame = 1; frame <= 19; ++frame) {
        state->update();
        EXPECT_LT(state->ball.x, centreOf(11)) << frame;   // shrinking into the entry
    }
    EXPECT_EQ(1, state->controls.transit.pair);
    state->update();   // frame 20: out of the exit
    EXPECT_FLOAT_EQ(centreOf(30), state->ball.x);
    EXPECT_FLOAT_EQ(centreOf(20), state->ball.y);
    for (int frame = 21; frame <= 39; ++frame) state->update();
    EXPECT_NE(0.0f, state->controls.transit.t);
    EXPECT_FLOAT_EQ(centreOf(30), state->ball.x);
    state->update();   // frame 40: the transit ends
    EXPECT_FLOAT_EQ(0, state->controls.transit.t);
    EXPECT_FLOAT_EQ(1, state->ball.scale);
    EXPECT_FLOAT_EQ(1, state->ball.alpha);
    EXPECT_FLOAT_EQ(1.5f, state->ball.velocity[0]);
    EXPECT_FLOAT_EQ(-2.0f, state->ball.velocity[1]);
    state->update();   // and leaves the exit with it
    EXPECT_FLOAT_EQ(centreOf(30) + 1.5f, state->ball.x);
    EXPECT_EQ(30, state->ball.cell[0]);
}

TEST_F(PlayStateTest, FinishRefusesTheBallWhileStarsAreMissing)
{
    // The ball rests on the finish with a star elsewhere in the level.
    start(10, 10, {"F..*", "####"});
    state->ball.setPosition(centreOf(10), centreOf(10));
    frames(2);
    EXPECT_FALSE(state->finished);
    EXPECT_EQ(59, state->finishCooldown);   // the refusal sound waits 60 frames
    frames(60);
    EXPECT_FALSE(state->finished);
    EXPECT_EQ(59, state->finishCooldown);   // ... and sounded again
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
    EXPECT_EQ(1, level->beaten);   // play-tested levels count as beaten
    EXPECT_EQ(10 + 100 + bonus / 3, state->scoring.score);
    const int frameAtFinish = state->frameCount;
    const int score = state->scoring.score;
    frames(30);
    EXPECT_EQ(frameAtFinish, state->frameCount);   // the clock stopped
    EXPECT_EQ(score, state->scoring.score);
    EXPECT_GT(state->completionFade, 0.7f);
}

TEST_F(PlayStateTest, LevelWithoutStarsFinishesAtOnce)
{
    start(10, 10, {"F", "#"});
    state->ball.setPosition(centreOf(10), centreOf(10));
    frames(1);
    EXPECT_TRUE(state->finished);
    EXPECT_EQ(0, state->stars.starCount);
}

TEST_F(PlayStateTest, FifteenMinutesOfPlayResetAndPauseTheLevel)
{
    start(10, 10, {"S", "#"});
    frames(10);
    state->frameCount = 54000;   // 900000 ms
    frames(1);
    EXPECT_TRUE(state->paused);
    EXPECT_EQ(0, state->frameCount);
    EXPECT_EQ(500, state->scoring.bonusTimer);
    frames(5);   // paused: nothing moves
    EXPECT_EQ(0, state->frameCount);
}

TEST_F(PlayStateTest, ComingBackFromTheOptionsKeepsThePausedGame)
{
    start(10, 10, {"S", ".", "#"});
    frames(20);
    state->pause();
    const float y = state->ball.y;
    const int frame = state->frameCount;
    state->skipNextEnter = true;   // as the options button sets it
    state->enter();
    EXPECT_TRUE(state->paused);
    EXPECT_FLOAT_EQ(y, state->ball.y);
    EXPECT_EQ(frame, state->frameCount);
    state->enter();   // a normal enter restarts the level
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
    move.fy = 100;   // 200 pixels up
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
    EXPECT_FALSE(state->resumeLive());   // already live
    state->startForward();               // forward is only offered while rewound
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
    state->startRewind();   // refused once finished
    EXPECT_EQ(0, state->rewindMode);
}

TEST_F(PlayStateTest, CompletionStoresOnlyABetterLocalScore)
{
    // A campaign level read from its file: the start next to the finish.
    paintRows(level->map, 10, 10, {"SF", "##"});
    level->levelId = 100;
    ASSERT_TRUE(level->saveLevel("level100.qlv"));
    level->map->clear();
    level->levelId = 0;
    setText(params(), "slot-browser", "path", "level100.qlv");
    setPlayTestFlag(false);
    setGameMode(kModeCampaign);

    auto playToFinish = [this](int wait) {
        state->enter();   // reads the file again every time
        state->ball.gravity[1] = 0;
        frames(wait);
        state->ball.x = centreOf(11);
        frames(1);
        return state->scoring.score;
    };
    const int best = playToFinish(3);
    ASSERT_TRUE(state->finished);
    EXPECT_EQ(100, level->levelId);
    EXPECT_EQ(best, localScore(100));
    EXPECT_EQ(1, getInt(params(), "slot-browser", "current", -1));
    EXPECT_EQ(0, level->beaten);   // only play-tests mark a level beaten

    const int slower = playToFinish(300);
    ASSERT_TRUE(state->finished);
    EXPECT_LT(slower, best);
    EXPECT_EQ(best, localScore(100));
    EXPECT_TRUE(state->recordFlag);   // the second completion line shows anyway
    setGameMode(0);
}
