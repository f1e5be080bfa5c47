/*
 * Tests the per-state event queues. postEvent puts an event in a named or given state's queue,
 * which holds kEventQueueSize entries. deliverEvents drains the queues by calling each state's
 * onEvent in post order, including events that handlers post while delivery runs. A post into a
 * full queue is refused, and the overflow message is found in the log after delivery. The fixture
 * shuts the state manager down before and after each test so registrations and queued events do
 * not carry over. The threaded test pushes from worker threads while the main thread delivers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "HlTestUtil.h"
#include "app/StateManager.h"

namespace {

// A state whose handler posts follow-up events to itself.
class ChainState : public RecordingState {
public:
    ChainState() : RecordingState("chain-state") {}
    // Each event with an id below 3 posts id + 1 to the same state, so posting 1 yields 1, 2 and 3
    // within a single delivery pass.
    void onEvent(const GSEvent &event, bool isCurrent, int flag) override
    {
        RecordingState::onEvent(event, isCurrent, flag);
        if (event.id < 3) postEvent(this, event.id + 1);
    }
};

class EventQueue : public ::testing::Test {
protected:
    void SetUp() override { shutdownStateManager(); }
    void TearDown() override { shutdownStateManager(); }
};

}  // namespace

TEST_F(EventQueue, ConveniencePostsFillIdAndLastWord)
{
    RecordingState state("queue-state");
    registerState(&state);
    // The fields in order are id, then arg1 to arg7.
    GSEvent full = {7, 1, 2, 3, 4, 5, 6, 77};
    postEvent(&state, full);
    // Posting by name with only an id leaves every arg at zero.
    postEvent("queue-state", 8);
    // The third value fills arg7 and leaves arg1 to arg6 at zero.
    postEvent("queue-state", 9, -42);
    deliverEvents();
    ASSERT_EQ(state.received.size(), 3u);
    EXPECT_EQ(state.received[0].arg3, 3);
    EXPECT_EQ(state.received[0].arg7, 77);
    const GSEvent &b = state.received[1];
    EXPECT_EQ(b.id, 8);
    EXPECT_EQ(b.arg1 | b.arg2 | b.arg3 | b.arg4 | b.arg5 | b.arg6 | b.arg7, 0);
    EXPECT_EQ(state.received[2].id, 9);
    EXPECT_EQ(state.received[2].arg7, -42);
    EXPECT_EQ(state.received[2].arg1, 0);
    EXPECT_EQ(state.lastFlag, 1);
    EXPECT_FALSE(state.lastIsCurrent);  // no switch happened: not current
    EXPECT_EQ(state.eventCount(), 0);
}

TEST_F(EventQueue, UnknownStateNameIsLoggedAndNothingPosted)
{
    LogCapture log("unknown.log");
    postEvent("no-such-state", 1);
    // A null name must not crash the post; only the named failure is counted in the log.
    postEvent((const char *)nullptr, 1, 2);
    EXPECT_EQ(log.count("[ERROR] State not found : no-such-state"), 1);
}

// The 33rd post before delivery is refused and logged; the 32 accepted
// events are all delivered, in order, and the queue is empty afterwards.
TEST_F(EventQueue, ThirtyThirdPostOverflowsAndAcceptedEventsSurvive)
{
    RecordingState state("full-state");
    registerState(&state);
    LogCapture log("overflow.log");
    // These 32 posts fill the queue exactly, with nothing logged yet.
    for (int i = 0; i < kEventQueueSize; ++i) postEvent(&state, i);
    EXPECT_EQ(state.eventCount(), 32);
    EXPECT_EQ(log.count("Event queue overflow"), 0);
    postEvent(&state, 99);
    EXPECT_EQ(state.eventCount(), 32);
    deliverEvents();
    std::string text = log.text();
    EXPECT_NE(text.find("[ERROR] Event queue overflow for state full-state."), std::string::npos);
    EXPECT_NE(text.find("Processing 32 event(s) for state full-state"), std::string::npos);
    ASSERT_EQ(state.received.size(), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(state.received[i].id, i);
    EXPECT_EQ(state.eventCount(), 0);
}

TEST_F(EventQueue, EventsPostedDuringDeliveryArriveInTheSamePass)
{
    ChainState state;
    registerState(&state);
    postEvent(&state, 1);
    deliverEvents();
    ASSERT_EQ(state.received.size(), 3u);
    EXPECT_EQ(state.received[0].id, 1);
    EXPECT_EQ(state.received[1].id, 2);
    EXPECT_EQ(state.received[2].id, 3);
    EXPECT_EQ(state.eventCount(), 0);
    deliverEvents();
    EXPECT_EQ(state.received.size(), 3u);  // nothing delivered twice
}

// A switch inside a handler delivers events again; the pass already running
// must neither deliver twice nor drop what is posted after the switch.
TEST_F(EventQueue, SwitchInsideHandlerKeepsLaterEvents)
{
    class SwitchingState : public RecordingState {
    public:
        SwitchingState() : RecordingState("switching-state") {}
        GameState *target = nullptr;
        void onEvent(const GSEvent &event, bool isCurrent, int flag) override
        {
            RecordingState::onEvent(event, isCurrent, flag);
            if (event.id == 1) {
                // The switch is made inside the handler, between event 1 and the event 5 posted
                // right after it.
                switchTo(target, kSlideNone);
                postEvent(this, 5);
            }
        }
    };
    SwitchingState state;
    RecordingState other("other-state");
    state.target = &other;
    registerState(&state);
    registerState(&other);
    postEvent(&state, 1);
    postEvent(&state, 2);
    deliverEvents();
    ASSERT_EQ(state.received.size(), 3u);
    EXPECT_EQ(state.received[0].id, 1);
    EXPECT_EQ(state.received[1].id, 2);
    EXPECT_EQ(state.received[2].id, 5);
}

// Four threads post while the main thread delivers: below the queue limit
// every event arrives exactly once.
TEST_F(EventQueue, ConcurrentPostsAreNeitherLostNorDuplicated)
{
    RecordingState state("threads-state");
    registerState(&state);
    const int kThreads = 4;
    const int kPerThread = 2000;
    std::atomic<int> done{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                GSEvent e = {};
                e.id = t;
                e.arg1 = i;
                // Stay below the limit: wait while the queue is nearly full.
                while (state.eventCount() >= kEventQueueSize - kThreads) std::this_thread::yield();
                // pushEvent returns false when the queue refuses the event, which the wait above
                // is meant to avoid.
                if (!state.pushEvent(e)) ++refused;
            }
            ++done;
        });
    }
    while (done.load() < kThreads) deliverEvents();
    deliverEvents();
    for (std::thread &th : threads) th.join();
    EXPECT_EQ(refused.load(), 0);
    ASSERT_EQ(state.received.size(), (size_t)(kThreads * kPerThread));
    std::vector<std::vector<int>> seen(kThreads);
    for (const GSEvent &e : state.received) seen[e.id].push_back(e.arg1);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), (size_t)kPerThread);
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;  // each thread's events in order, once
    }
}
