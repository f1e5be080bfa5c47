#include <gtest/gtest.h>

#include <vector>

#include "HlTestUtil.h"
#include "app/MainLoop.h"
#include "platform/FrameLimiter.h"
#include "util/Settings.h"

namespace {

// A clock that only moves when told to; sleeps advance it and are recorded.
uint32_t gNow = 0;
std::vector<uint32_t> gSleeps;
uint32_t fakeTicks() { return gNow; }
void fakeDelay(uint32_t ms)
{
    gSleeps.push_back(ms);
    gNow += ms;
}

class FramePacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNow = 10000;
        gSleeps.clear();
        setFrameClock(fakeTicks, fakeDelay);
        resetFrameTiming();
    }
    void TearDown() override
    {
        setFrameClock(nullptr, nullptr);
        setFrameCapEnabled(true);
    }
};

}  // namespace

// frameskip -> logic steps per frame; the cap is 60 / steps frames per second.
TEST(Frameskip, StepsAndCapFromTheSetting)
{
    struct Case {
        const char *ini;
        int steps;
    };
    const Case cases[] = {
        {"[vid]\nframeskip=0\n", 1}, {"[vid]\nscreenX=800\n", 1},  // missing key
        {"[vid]\nframeskip=1\n", 1}, {"[vid]\nframeskip=2\n", 2},  {"[vid]\nframeskip=4\n", 4},
        {"[vid]\nframeskip=7\n", 4}, {"[vid]\nframeskip=-3\n", 1},
    };
    for (const Case &c : cases) {
        writeFile("skip.ini", c.ini);
        SettingsStore store;
        ASSERT_TRUE(load(store, "skip.ini"));
        int steps = stepsForFrameskip(getInt(store, "vid", "frameskip", 1));
        EXPECT_EQ(steps, c.steps) << c.ini;
        initFrameLimiter(60.0 / steps);
        EXPECT_DOUBLE_EQ(frameLimiter()->targetFps, 60.0 / c.steps) << c.ini;
    }
    setStepsPerFrame(9);
    EXPECT_EQ(stepsPerFrame(), 4);
    setStepsPerFrame(0);
    EXPECT_EQ(stepsPerFrame(), 1);
}

TEST_F(FramePacing, CapSleepsTheRestOfEachFrame)
{
    initFrameLimiter(30.0);
    EXPECT_DOUBLE_EQ(frameLimiter()->msPerFrame, 1000.0 / 30.0);
    gNow += 10;  // drawing took 10 ms
    limitFrame();
    ASSERT_EQ(gSleeps.size(), 1u);
    EXPECT_EQ(gSleeps[0], 23u);  // trunc(33.33 - 10)
    gNow += 5;
    limitFrame();
    EXPECT_EQ(gSleeps[1], 28u);      // trunc(10000 + 66.67 - 10038)
    EXPECT_EQ(frameDeltaMs(), 28u);  // 10038 - 10010: measured before the sleeps
}

TEST_F(FramePacing, LateFrameMovesTheScheduleInsteadOfCatchingUp)
{
    initFrameLimiter(50.0);  // 20 ms per frame
    gNow += 75;              // a long frame: 55 ms late
    limitFrame();
    EXPECT_TRUE(gSleeps.empty());
    EXPECT_EQ(frameLimiter()->startTick, 10000u + 55u);
    gNow += 5;
    limitFrame();  // the next frame gets its full 20 ms again
    ASSERT_EQ(gSleeps.size(), 1u);
    EXPECT_EQ(gSleeps[0], 15u);
}

TEST_F(FramePacing, UncappedNeverSleepsUntilTheLimiterIsRecreated)
{
    initFrameLimiter(60.0);
    setFrameCapEnabled(false);
    for (int i = 0; i < 5; ++i) {
        gNow += 1;
        limitFrame();
    }
    EXPECT_TRUE(gSleeps.empty());
    initFrameLimiter(60.0);  // the options screen switches the cap on again
    limitFrame();
    EXPECT_FALSE(gSleeps.empty());
}

TEST_F(FramePacing, FpsCountsTheLastFullSecondAndDropsToZeroAfterAGap)
{
    setFrameCapEnabled(false);
    for (int i = 0; i < 40; ++i) {
        gNow += 25;  // 40 frames in exactly one second
        limitFrame();
    }
    gNow += 25;  // first frame of the next second closes the window
    limitFrame();
    EXPECT_EQ(fps(), 40);
    gNow += 3000;  // three seconds without a frame
    limitFrame();
    EXPECT_EQ(fps(), 0);
    EXPECT_EQ(frameDeltaMs(), 3000u);
}
