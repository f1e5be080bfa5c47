/*
 * Checks what a single runLoopIteration call does: how many logic steps and draws it runs, how
 * pause and suspend gate that work, and how a quit ends the loop. SetUp makes the renderer
 * headless, rebuilds the state manager, starts input and sets the suspend sleep to 0. TearDown
 * puts back one step per frame, a 500 ms sleep and the run flag, since these settings are global.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HlTestUtil.h"
#include "app/MainLoop.h"
#include "app/StateManager.h"
#include "platform/AnimSlot.h"
#include "platform/Input.h"
#include "render/Renderer.h"

namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        setRendererHeadless(true);
        shutdownStateManager();
        initStateManager();
        initInput(800, 480);
        // With 0, suspended iterations in these tests do not sleep the 500 that TearDown restores.
        setSuspendSleepMs(0);
    }
    void TearDown() override
    {
        setStepsPerFrame(1);
        setSuspendSleepMs(500);
        setRunning(true);
        shutdownStateManager();
    }
};

}  // namespace

TEST_F(MainLoop, EachFrameRunsStepsPerFrameLogicStepsAndOneDraw)
{
    RecordingState s("loop-state");
    registerState(&s);
    switchTo(&s, kSlideFromRight);  // a running slide is advanced by the global pool
    setStepsPerFrame(2);
    float before = slideOffsetX();
    // Two steps run before the one draw. The slide eases toward 0 as before * (1 + cos(pi * p)) /
    // 2; at p = 0.1 the factor is about 0.9755, so a start of 800 lands near 780.4.
    ASSERT_TRUE(runLoopIteration());
    EXPECT_EQ(s.updates, 2);
    EXPECT_EQ(s.draws, 1);
    // Two steps of the slide ease at 0.05: progress 0.1.
    EXPECT_NEAR(slideOffsetX(), before * 0.5 * (1.0 + cos(0.1 * M_PI)), 0.01);
    ASSERT_TRUE(runLoopIteration());
    EXPECT_EQ(s.updates, 4);
    EXPECT_EQ(s.draws, 2);
}

TEST_F(MainLoop, PauseStopsLogicButEventsAndDrawingGoOn)
{
    RecordingState s("pause-state");
    registerState(&s);
    switchTo(&s, kSlideNone);
    setPaused(true);
    // While paused, the queued event is still delivered and the frame is still drawn, but no
    // update runs; lastIsCurrent shows the state was current when the event came in.
    postEvent(&s, 3);
    runLoopIteration();
    EXPECT_EQ(s.updates, 0);
    EXPECT_EQ(s.draws, 1);
    ASSERT_EQ(s.received.size(), 1u);
    EXPECT_TRUE(s.lastIsCurrent);
    setPaused(false);
    runLoopIteration();
    EXPECT_EQ(s.updates, 1);
}

TEST_F(MainLoop, SuspendedAndStatelessIterationsDoNoStateWork)
{
    RecordingState s("idle-state");
    registerState(&s);
    postEvent(&s, 1);
    ASSERT_TRUE(runLoopIteration());  // no current state: events still delivered
    EXPECT_EQ(s.received.size(), 1u);
    EXPECT_EQ(s.updates + s.draws, 0);

    switchTo(&s, kSlideNone);
    // Suspended, the iteration still returns true but delivers nothing; the queued event arrives
    // on the first iteration after resuming, together with one update.
    setSuspended(true);
    postEvent(&s, 2);
    ASSERT_TRUE(runLoopIteration());
    EXPECT_EQ(s.updates + s.draws, 0);
    EXPECT_EQ(s.received.size(), 1u);  // suspended: not even events
    setSuspended(false);
    runLoopIteration();
    EXPECT_EQ(s.received.size(), 2u);
    EXPECT_EQ(s.updates, 1);
}

TEST_F(MainLoop, QuitEndsTheLoopAndEveryStateIsReleased)
{
    RecordingState a("first-state");
    RecordingState b("second-state");
    registerState(&a);
    registerState(&b);
    switchTo(&b, kSlideNone);
    a.calls.clear();
    b.calls.clear();
    // After the quit key is released, the next iteration returns false and runs no update.
    // finishMainLoop then releases every registered state, and only the current state gets leave0
    // first.
    stateKeyUp(kKeyQuit);
    EXPECT_FALSE(runLoopIteration());
    EXPECT_EQ(b.updates, 0);
    finishMainLoop();
    EXPECT_EQ(a.calls, std::vector<std::string>{"releaseResources"});
    EXPECT_EQ(b.calls, (std::vector<std::string>{"leave0", "releaseResources"}));
}
