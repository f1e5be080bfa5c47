/*
 * Covers the state manager's registry and switch sequence: duplicate names, the order of lifecycle
 * calls logged by RecordingState, returning from the keyboard, slide offsets by direction, blocked
 * input during a slide, loadAllStates and language bindings. drain returns a state's call log and
 * empties it, so each expectation sees only the calls since the last drain. runSlide steps the
 * global animation pool until the transition stops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HlTestUtil.h"
#include "app/StateManager.h"
#include "platform/AnimSlot.h"
#include "util/Language.h"

namespace {

class StateSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        shutdownStateManager();
        initStateManager();
    }
    void TearDown() override { shutdownStateManager(); }
};

std::vector<std::string> drain(RecordingState &state)
{
    std::vector<std::string> calls = state.calls;
    state.calls.clear();
    return calls;
}

// Steps the global pool until the slide ends; returns the steps taken.
int runSlide()
{
    int steps = 0;
    // The 100-step cap turns a slide that never ends into a failed step-count check instead of a
    // hang.
    while (isTransitionRunning() && steps < 100) {
        stepSlots(globalAnimPool());
        ++steps;
    }
    return steps;
}

}  // namespace

TEST_F(StateSwitch, RegistryKeepsFirstOfAName)
{
    RecordingState first("menu");
    RecordingState second("menu");
    RecordingState unnamed("");
    // A second state with a taken name and a state with an empty name are both left out, so the
    // count stays 1 and lookups return the first.
    registerState(&first);
    registerState(&second);
    registerState(&unnamed);
    EXPECT_EQ(stateCount(), 1);
    EXPECT_EQ(findState("menu"), &first);
    EXPECT_EQ(findState(nullptr), nullptr);
    EXPECT_EQ(findState("other"), nullptr);
}

TEST_F(StateSwitch, StepsRunInOrderAndCreateOnlyOnce)
{
    RecordingState a("a-state");
    RecordingState b("b-state");
    registerState(&a);
    registerState(&b);
    // The first switch to a state runs the full sequence. Direction 0 starts no slide, so the
    // calls complete at once.
    switchTo("b-state", 0);
    std::vector<std::string> expected = {"requestResources", "create", "readSettings", "enter"};
    EXPECT_EQ(drain(b), expected);
    EXPECT_EQ(currentState(), &b);
    EXPECT_EQ(previousState(), nullptr);

    switchTo("a-state", 0);
    expected = {"leave0"};
    EXPECT_EQ(drain(b), expected);
    // Queued events arrive before enter(); create and readSettings do not run again.
    postEvent(&b, 4);
    // On a return, only requestResources, the queued event and enter run, and previousState
    // records the state just left.
    switchTo("b-state", 2);
    expected = {"requestResources", "event4", "enter"};
    EXPECT_EQ(drain(b), expected);
    EXPECT_EQ(previousState(), &a);

    // An unknown name changes nothing: the current state stays and logs no calls.
    switchTo("no-such-state", 1);
    EXPECT_EQ(currentState(), &b);
    EXPECT_TRUE(drain(b).empty());
}

TEST_F(StateSwitch, ReturnFromKeyboardDoesNotReenter)
{
    RecordingState form("form-state");
    RecordingState keyboard(kStateVKeyb);
    registerState(&form);
    registerState(&keyboard);
    switchTo(&form, 0);
    switchTo(&keyboard, 0);
    drain(form);
    // Coming back from the state named kStateVKeyb, the form gets only requestResources, with no
    // enter.
    switchTo(&form, 0);
    std::vector<std::string> expected = {"requestResources"};
    EXPECT_EQ(drain(form), expected);
    EXPECT_EQ(currentState(), &form);
}

TEST_F(StateSwitch, SlideStartsOffScreenByDirectionAndEndsAtZero)
{
    struct Case {
        int direction;
        float x, y;
    };
    // Slides start one full screen away, 800 across or 480 down, on the side named by the
    // direction. They reach zero in 20 or 21 pool steps.
    const Case cases[] = {
        {kSlideFromLeft, -800.0f, 0.0f},
        {kSlideFromRight, 800.0f, 0.0f},
        {kSlideFromAbove, 0.0f, -480.0f},
        {kSlideFromBelow, 0.0f, 480.0f},
    };
    RecordingState s("slide-state");
    registerState(&s);
    for (const Case &c : cases) {
        switchTo(&s, c.direction);
        EXPECT_EQ(slideOffsetX(), c.x) << c.direction;
        EXPECT_EQ(slideOffsetY(), c.y) << c.direction;
        EXPECT_TRUE(isTransitionRunning());
        int steps = runSlide();
        EXPECT_GE(steps, 20);
        EXPECT_LE(steps, 21);
        EXPECT_EQ(slideOffsetX(), 0.0f);
        EXPECT_EQ(slideOffsetY(), 0.0f);
    }
    // Directions outside the four slide constants, here 0, 5 and -1, start no slide and leave the
    // offset at 0.
    for (int direction : {0, 5, -1}) {
        switchTo(&s, direction);
        EXPECT_FALSE(isTransitionRunning()) << direction;
        EXPECT_EQ(slideOffsetX(), 0.0f);
    }
    // With transitions disabled, even a valid direction switches without a slide.
    setTransitionsEnabled(false);
    switchTo(&s, kSlideFromLeft);
    EXPECT_FALSE(isTransitionRunning());
    EXPECT_EQ(slideOffsetX(), 0.0f);
}

TEST_F(StateSwitch, NoInputReachesAStateWhileItSlidesIn)
{
    RecordingState s("input-state");
    registerState(&s);
    switchTo(&s, kSlideFromRight);
    drain(s);
    // While the slide runs, neither the key press nor the pointer press reaches the state; both
    // arrive once runSlide has finished.
    stateKeyDown(65);
    PointerEvent p = {};
    statePointerDown(p);
    EXPECT_TRUE(drain(s).empty());
    runSlide();
    stateKeyDown(65);
    statePointerDown(p);
    std::vector<std::string> expected = {"keyDown65", "stateDown"};
    EXPECT_EQ(drain(s), expected);
}

TEST_F(StateSwitch, LoadAllStatesBuildsEveryStateOnceInOrder)
{
    RecordingState a("first");
    RecordingState b("second");
    registerState(&a);
    registerState(&b);
    // The second call only requests resources again, since create and readSettings ran on the
    // first.
    loadAllStates();
    loadAllStates();
    std::vector<std::string> expected = {"requestResources", "create", "readSettings", "requestResources"};
    EXPECT_EQ(drain(a), expected);
    EXPECT_EQ(drain(b), expected);
}

// Bound captions follow a language change; empty tags and null targets are
// not bound.
TEST_F(StateSwitch, LanguageChangeRewritesBoundTexts)
{
    // The value keeps everything after the first '=', including the later ' = '.
    writeFile("lang-test.txt", "[Language]\nHELLO=Zdravo = svete\n");
    ASSERT_TRUE(loadLanguage("lang-test.txt", 1));
    RecordingState s("text-state");
    registerState(&s);
    std::string caption = "old", untouched = "keep";
    // Of these four bindings, only the one with a non-empty tag and a non-null target is stored.
    s.bindText("HELLO", &caption);
    s.bindText("", &untouched);
    s.bindText("HELLO", nullptr);
    s.bindText(nullptr, &untouched);
    EXPECT_EQ(s.textBindings().size(), 1u);
    setLanguage(1);
    EXPECT_EQ(caption, "Zdravo = svete");
    EXPECT_EQ(untouched, "keep");
    resetLanguages();
}
