/*
 * Drives the input layer with hand-built SDL events and checks what the registered handlers
 * receive and what the query functions report. SetUp shuts down the state manager, starts input at
 * 800 x 480, points the accelerometer at coord.txt and registers four recorders. The recorders
 * append each call to a file-scope vector, and SetUp clears those vectors last. TearDown removes
 * the handlers and the accelerometer path. The tests cover press positions, the left-Ctrl remap,
 * out-of-range codes, accelerometer parsing and scaling, the dummy device, focus events and quit.
 */
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstring>
#include <vector>

#include "HlTestUtil.h"
#include "app/StateManager.h"
#include "platform/Input.h"

namespace {

// Each recorder vector keeps handler calls in arrival order, so a test can check both how many
// calls came and what each one carried.
std::vector<PointerEvent> gDowns;
std::vector<PointerEvent> gUps;
std::vector<PointerEvent> gMoves;
std::vector<int> gKeys;

void onDown(const PointerEvent &p) { gDowns.push_back(p); }
void onUp(const PointerEvent &p) { gUps.push_back(p); }
void onMove(const PointerEvent &p) { gMoves.push_back(p); }
void onKey(int key) { gKeys.push_back(key); }

class InputLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        shutdownStateManager();
        initInput(800, 480);
        // The accelerometer reads this relative file; AccelerometerAxesFromTheCoordFile writes it
        // with writeFile before each sample, and TearDown resets the path to nullptr.
        setAccelerometerPath("coord.txt");
        addPointerDownHandler(onDown);
        addPointerUpHandler(onUp);
        addPointerMoveHandler(onMove);
        addKeyDownHandler(onKey);
        gDowns.clear();
        gUps.clear();
        gMoves.clear();
        gKeys.clear();
    }
    void TearDown() override
    {
        removePointerDownHandler(onDown);
        removePointerUpHandler(onUp);
        removePointerMoveHandler(onMove);
        removeKeyDownHandler(onKey);
        setAccelerometerPath(nullptr);
        shutdownStateManager();
    }
    static void send(SDL_Event e) { injectEvent(e); }
    // The mask goes into motion.state; with Ctrl released, a move reports this mask as its button,
    // as the check after the second motion in the Ctrl test shows.
    static SDL_Event motion(int x, int y, int mask)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = (Uint16)x;
        e.motion.y = (Uint16)y;
        e.motion.state = (Uint8)mask;
        return e;
    }
    static SDL_Event buttonEvent(bool down, int b)
    {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = (Uint8)b;
        // The 1,1 here differs from every motion position the tests send, so a handler that
        // reported it would fail the position checks.
        e.button.x = 1;  // the event's own position is not used
        e.button.y = 1;
        return e;
    }
    static SDL_Event keyEvent(bool down, int code)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = (SDLKey)code;
        return e;
    }
};

}  // namespace

// The press takes its position from the preceding motion, 321,123, in both the int and float
// fields, and not from the button event's own 1,1.
TEST_F(InputLayer, TapPressSeesTheMotionPosition)
{
    send(motion(321, 123, 0));
    send(buttonEvent(true, 1));
    ASSERT_EQ(gDowns.size(), 1u);
    EXPECT_EQ(gDowns[0].x, 321);
    EXPECT_EQ(gDowns[0].y, 123);
    EXPECT_EQ(gDowns[0].fx, 321.0f);
    EXPECT_EQ(gDowns[0].fy, 123.0f);
    EXPECT_EQ(gDowns[0].button, 1);
    EXPECT_EQ(gDowns[0].reserved2, 0);
    EXPECT_TRUE(isButtonDown(1));
    EXPECT_EQ(heldButtonCount(), 1);
    send(buttonEvent(false, 1));
    send(buttonEvent(false, 1));  // a stray release never goes below 0
    EXPECT_EQ(heldButtonCount(), 0);
    EXPECT_FALSE(isButtonDown(1));
    // After both releases, the pointer position is still the last motion position.
    float x = 0, y = 0;
    pointerPosition(&x, &y);
    EXPECT_EQ(x, 321.0f);
    EXPECT_EQ(y, 123.0f);
}

// While left Ctrl is held, presses and moves report button 3 and the held set marks 3 instead of
// 1. After setCtrlRightClick(false), a press reports 1 even with Ctrl down.
TEST_F(InputLayer, LeftCtrlTurnsEveryButtonIntoButtonThree)
{
    send(keyEvent(true, kInputKeyLeftCtrl));
    EXPECT_TRUE(isKeyDown(kInputKeyLeftCtrl));
    send(motion(5, 6, 1));
    send(buttonEvent(true, 1));
    ASSERT_EQ(gDowns.size(), 1u);
    EXPECT_EQ(gDowns[0].button, 3);
    EXPECT_EQ(gMoves.back().button, 3);
    EXPECT_TRUE(isButtonDown(3));
    EXPECT_FALSE(isButtonDown(1));
    send(keyEvent(false, kInputKeyLeftCtrl));
    send(motion(5, 7, 1));
    EXPECT_EQ(gMoves.back().button, 1);  // the button-state mask again
    setCtrlRightClick(false);
    send(keyEvent(true, kInputKeyLeftCtrl));
    send(buttonEvent(true, 1));
    EXPECT_EQ(gDowns.back().button, 1);
}

// Numbers from SDL index fixed tables; values outside them are passed on
// but never written past the tables.
TEST_F(InputLayer, OutOfRangeKeysAndButtonsAreSafe)
{
    // Button 200 and key 400 still reach the handlers unchanged, but isButtonDown and isKeyDown
    // report false for them.
    send(buttonEvent(true, 200));
    ASSERT_EQ(gDowns.size(), 1u);
    EXPECT_EQ(gDowns[0].button, 200);
    EXPECT_FALSE(isButtonDown(200));
    send(keyEvent(true, 400));
    ASSERT_EQ(gKeys.size(), 1u);
    EXPECT_EQ(gKeys[0], 400);
    EXPECT_FALSE(isKeyDown(400));
    // Key codes 324 and -1 are also expected to read as not down.
    EXPECT_FALSE(isKeyDown(324));
    EXPECT_FALSE(isKeyDown(-1));
}

TEST_F(InputLayer, AccelerometerAxesFromTheCoordFile)
{
    // The accelerometer is the last device. The expected values fit axis = -reading / 500 * scale,
    // clamped to [-1, 1]. With scale 1, -1000 gives 2, clamped to 1, and 500 gives -1. With scale
    // 0.5, -250 gives 0.25 and 100 gives -0.1.
    int n = deviceCount();
    ASSERT_GE(n, 1);
    InputDevice &acc = device(n - 1);
    EXPECT_STREQ(acc.name, "Maemo accelerometer");
    EXPECT_EQ(acc.kind, kDeviceAccelerometer);
    EXPECT_EQ(acc.axisCount, 3);

    sampleDevices();  // no file: axes stay 0, nothing logged as an error
    EXPECT_EQ(acc.axes[0], 0.0f);

    writeFile("coord.txt", "-1000 0 500\n");
    sampleDevices();
    EXPECT_EQ(acc.axes[0], 1.0f);  // 2.0 clamped
    EXPECT_EQ(acc.axes[1], 0.0f);
    EXPECT_EQ(acc.axes[2], -1.0f);

    setDeviceScale(n - 1, 0.5f);
    writeFile("coord.txt", "-250 250 100");
    sampleDevices();
    EXPECT_FLOAT_EQ(acc.axes[0], 0.25f);
    EXPECT_FLOAT_EQ(acc.axes[1], -0.25f);
    EXPECT_FLOAT_EQ(acc.axes[2], -0.1f);

    writeFile("coord.txt", "12 garbage");  // a short read keeps the last values
    sampleDevices();
    EXPECT_FLOAT_EQ(acc.axes[0], 0.25f);
}

// Any index outside the device list, above or negative, returns the same dummy record, so the
// address check on device(-1) holds.
TEST_F(InputLayer, InvalidDeviceIndexGivesTheDummyRecord)
{
    InputDevice &dummy = device(deviceCount() + 3);
    EXPECT_STREQ(dummy.name, "(Dummy device)");
    EXPECT_EQ(dummy.axisCount, 8);
    EXPECT_EQ(dummy.buttonCount, 16);
    EXPECT_FALSE(dummy.active);
    EXPECT_EQ(&device(-1), &dummy);
}

TEST_F(InputLayer, FocusLossSuspendsAndTellsTheCurrentState)
{
    initStateManager();
    setTransitionsEnabled(false);
    RecordingState s("focus-state");
    registerState(&s);
    switchTo(&s, kSlideNone);
    // Keyboard focus or minimising suspend; the pointer leaving does not.
    struct Case {
        Uint8 state;
        bool suspends;
    };
    // Each case loses focus with gain 0 and then regains it with the same state bits.
    const Case cases[] = {
        {SDL_APPMOUSEFOCUS, false},
        {SDL_APPINPUTFOCUS, true},
        {SDL_APPACTIVE, true},
        {SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS, true},
    };
    for (const Case &c : cases) {
        s.calls.clear();
        // A fresh LogCapture for each case means the Deactivate and Activate lines checked below
        // come from this case only.
        LogCapture log("focus.log");
        SDL_Event e = {};
        e.type = SDL_ACTIVEEVENT;
        e.active.gain = 0;
        e.active.state = c.state;
        send(e);
        EXPECT_EQ(isSuspended(), c.suspends) << (int)c.state;
        EXPECT_EQ(isInputSuspended(), c.suspends) << (int)c.state;
        EXPECT_EQ(s.calls, c.suspends ? std::vector<std::string>{"onSuspend"} : std::vector<std::string>{})
            << (int)c.state;
        e.active.gain = 1;
        send(e);
        // Regaining focus clears suspension in every case, including the mouse-only one that never
        // suspended.
        EXPECT_FALSE(isSuspended());
        std::string text = log.text();
        EXPECT_EQ(text.find("| Deactivate\n") != std::string::npos, c.suspends) << (int)c.state;
        EXPECT_EQ(text.find("| Activate\n") != std::string::npos, c.suspends) << (int)c.state;
    }
}

TEST_F(InputLayer, QuitEventClearsTheRunFlag)
{
    ASSERT_TRUE(isRunning());
    SDL_Event e = {};
    e.type = SDL_QUIT;
    send(e);
    EXPECT_FALSE(isRunning());
    // The run flag is global, so the test restores it for the tests that follow.
    setRunning(true);
}
