/*
 * Tests a fixed pool of animation slots. Each slot is started with target floats, end values, a
 * speed and a mode, and each stepSlots call advances every running slot in the pool by one step.
 * The modes differ in what happens once progress passes 1: loop wraps, ping-pong turns around, and
 * once lands on the target and goes idle. freshPool resets one static pool for every test so slots
 * don't leak between them. progressTrace runs a single channel from 0 to 1 and records the value
 * after each step. The allocation tests cover a full pool, the failure log, and a search that
 * wraps from the pool's cursor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HlTestUtil.h"
#include "platform/AnimSlot.h"

namespace {

AnimPool &freshPool()
{
    // The pool is static and reset on every call, so a second call clears slots that an earlier
    // caller may still hold.
    static AnimPool pool;
    resetPool(pool);
    return pool;
}

// Progress values seen after each step for one channel animated 0 -> 1.
std::vector<float> progressTrace(int mode, float speed, int stepsToRun)
{
    AnimPool &pool = freshPool();
    AnimSlot *slot = allocSlot(pool);
    float value = 0.0f;
    float *targets[1] = {&value};
    const float to[1] = {1.0f};
    // One channel, linear progress (the last argument false); the ease curve is used when it is
    // true.
    startSlot(slot, 1, targets, to, speed, mode, false);
    std::vector<float> trace;
    for (int i = 0; i < stepsToRun; ++i) {
        stepSlots(pool);
        trace.push_back(value);
    }
    return trace;
}

}  // namespace

TEST(AnimSlotModes, LoopWrapsPastOne)
{
    std::vector<float> t = progressTrace(kAnimLoop, 0.3f, 4);
    EXPECT_NEAR(t[0], 0.3f, 1e-5);
    EXPECT_NEAR(t[1], 0.6f, 1e-5);
    EXPECT_NEAR(t[2], 0.9f, 1e-5);
    // 0.9 + 0.3 = 1.2 wraps around to 0.2.
    EXPECT_NEAR(t[3], 0.2f, 1e-5);
}

TEST(AnimSlotModes, PingPongTurnsAtBothEndsAndNeverStops)
{
    std::vector<float> t = progressTrace(kAnimPingPong, 0.4f, 8);
    // 0.4 0.8 1(turn) 0.6 0.2 0(turn) 0.4 0.8
    const float expected[8] = {0.4f, 0.8f, 1.0f, 0.6f, 0.2f, 0.0f, 0.4f, 0.8f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(t[i], expected[i], 1e-5) << "step " << i;
}

TEST(AnimSlotModes, OnceEndsExactlyOnTargetAndGoesIdle)
{
    AnimPool &pool = freshPool();
    AnimSlot *slot = allocSlot(pool);
    ASSERT_NE(slot, nullptr);
    float xy[2] = {-800.0f, 240.0f};
    // Moves both floats from (-800, 240) to (0, 0) by 0.05 of progress per step.
    startEase2(slot, xy, 0.0f, 0.0f, 0.05f);
    int stepsTaken = 0;
    while (isSlotRunning(slot) && stepsTaken < 100) {
        stepSlots(pool);
        ++stepsTaken;
        if (isSlotRunning(slot)) {
            // While the slot is still running, x stays between the start and the target and never
            // reaches 0 early.
            EXPECT_LT(xy[0], 0.0f);
            EXPECT_GE(xy[0], -800.0f);
        }
    }
    // 0.05 per step passes 1 on step 20 or 21 depending on float rounding.
    EXPECT_GE(stepsTaken, 20);
    EXPECT_LE(stepsTaken, 21);
    EXPECT_EQ(xy[0], 0.0f);
    EXPECT_EQ(xy[1], 0.0f);
    EXPECT_EQ(slot->state, kSlotIdle);
}

TEST(AnimSlotModes, LinearAndEaseCurves)
{
    AnimPool &pool = freshPool();
    AnimSlot *lin = allocSlot(pool);
    AnimSlot *ease = allocSlot(pool);
    float a = 10.0f, b = 10.0f;
    float *ta[1] = {&a};
    float *tb[1] = {&b};
    const float to[1] = {20.0f};
    startSlot(lin, 1, ta, to, 0.25f, kAnimOnce, false);
    startSlot(ease, 1, tb, to, 0.25f, kAnimOnce, true);
    stepSlots(pool);
    EXPECT_NEAR(a, 12.5f, 1e-4);
    // After one quarter-step of progress, linear gives 12.5, while the cosine ease gives 20 - 0.5
    // x (1 + cos 45°) x 10, about 11.46.
    EXPECT_NEAR(b, 20.0 - 0.5 * (1 + cos(0.25 * M_PI)) * 10.0, 1e-4);
    stepSlots(pool);
    EXPECT_NEAR(a, 15.0f, 1e-4);
    EXPECT_NEAR(b, 15.0f, 1e-4);  // the ease passes the middle at half progress
}

TEST(AnimSlotModes, HeldAndIdleSlotsDoNotMove)
{
    AnimPool &pool = freshPool();
    AnimSlot *slot = allocSlot(pool);
    float v = 0.0f;
    float *t[1] = {&v};
    const float to[1] = {1.0f};
    startSlot(slot, 1, t, to, 0.5f, kAnimLoop, false);
    // A nonzero held flag makes stepSlots skip the slot, leaving its value where it is.
    slot->held = 1;
    stepSlots(pool);
    EXPECT_EQ(v, 0.0f);
    slot->held = 0;
    stepSlots(pool);
    EXPECT_NEAR(v, 0.5f, 1e-6);
    // Stopping leaves the float at its last value and puts the slot in kSlotIdle.
    stopSlot(slot);
    stepSlots(pool);
    EXPECT_NEAR(v, 0.5f, 1e-6);
    EXPECT_EQ(slot->state, kSlotIdle);
}

TEST(AnimSlotAllocation, FullPoolLogsOverloadAndGivesNone)
{
    AnimPool &pool = freshPool();
    LogCapture log("alloc.log");
    for (int i = 0; i < kAnimPoolSize; ++i) {
        AnimSlot *slot = allocSlot(pool);
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot->state, kSlotIdle);
        EXPECT_EQ(slot->restState, kSlotIdle);
    }
    AnimSlot *a = &pool.slots[5];
    AnimSlot *b = &pool.slots[7];
    // allocSlots fills a null-terminated list of out-pointers. With the pool full, each pointer is
    // set to null, the return is 0, and each failure is logged once.
    EXPECT_EQ(allocSlots(pool, &a, &b, (AnimSlot **)nullptr), 0);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(log.count("[ERROR] AnimSlot overload!"), 2);
}

TEST(AnimSlotAllocation, SearchWrapsFromCursorAndFreedSlotsReturn)
{
    AnimPool &pool = freshPool();
    AnimSlot *first = nullptr, *second = nullptr, *third = nullptr;
    EXPECT_EQ(allocSlots(pool, &first, &second, &third, (AnimSlot **)nullptr), 3);
    EXPECT_EQ(first, &pool.slots[0]);
    EXPECT_EQ(second, &pool.slots[1]);
    EXPECT_EQ(third, &pool.slots[2]);
    first->user = 99;
    freeSlot(first);
    // The cursor has moved on: the search goes to the end and wraps to slot 0.
    for (int i = 3; i < kAnimPoolSize; ++i) ASSERT_NE(allocSlot(pool), nullptr);
    AnimSlot *again = allocSlot(pool);
    EXPECT_EQ(again, &pool.slots[0]);
    EXPECT_EQ(again->user, 0);

    // With the cursor set to -1, the freed slot 0 is not found: allocation returns null and logs
    // an overload once.
    pool.cursor = -1;
    LogCapture log("alloc-neg.log");
    freeSlot(again);
    EXPECT_EQ(allocSlot(pool), nullptr);
    EXPECT_EQ(log.count("AnimSlot overload!"), 1);
}
