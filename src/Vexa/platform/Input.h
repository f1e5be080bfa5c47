// Input layer: turns SDL events into key and pointer callbacks, samples the
// analog devices (SDL joysticks and the accelerometer) once per poll, and owns
// the `running` flag of the main loop.
//
// Pointer positions are converted from window pixels to logical units by the
// mapping the layer above installs (the current viewport's); without one they
// stay in window pixels.
//
// Everything here runs on the main thread. Without a window the layer still
// works: tests feed events through `injectEvent` exactly as `pollInput` would
// route them after taking them from SDL's queue.
#pragma once

#include <cstdint>

union SDL_Event;
struct _SDL_Joystick;

// The pointer event handed (by reference) to the pointer callbacks and to GUI
// elements. Positions are in logical screen units (800 x 480, origin top left).
struct PointerEvent {
    int32_t x;          // logical x
    int32_t y;          // logical y
    float reserved[3];  // always 0
    int32_t button;     // SDL button number for press/release, button-state mask for moves; 3 under Ctrl emulation
    int32_t reserved2;  // always 0
    float fx;           // float copy of x
    float fy;           // float copy of y
};

// One analog device: an SDL joystick or the accelerometer.
struct InputDevice {
    float axes[8];          // axis values, -1..1
    int32_t axisCount;      // axes in use
    bool buttonsDown[16];   // buttons held
    int32_t buttonCount;    // buttons in use
    char name[64];          // NUL-terminated
    bool active;            // opened and sampled
    _SDL_Joystick *handle;  // SDL joystick handle; null for the accelerometer
    float scale;            // multiplies every axis, 1.0 at detection
    int32_t kind;           // 0 SDL joystick, 1 accelerometer
};

enum {
    kInputKeyCount = 324,     // key codes 0..323
    kInputButtonCount = 10,   // pointer buttons by SDL number
    kInputMaxDevices = 8,     // joysticks (at most 7) plus the accelerometer
    kInputKeyLeftCtrl = 306,  // while held every pointer button reports as kPointerRight
    kPointerLeft = 1,         // pointer buttons by SDL number
    kPointerRight = 3,
    kPointerWheelUp = 4,
    kPointerWheelDown = 5,
    kDeviceJoystick = 0,
    kDeviceAccelerometer = 1,
};

// Keys with a meaning on every screen (SDL 1.2 key codes).
enum {
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeyPadEnter = 271,
    kKeyUp = 273,
    kKeyDown = 274,
    kKeyRightArrow = 275,
    kKeyLeftArrow = 276,
    kKeySpaceBar = 32,
};

typedef void (*KeyHandler)(int key);
typedef void (*PointerHandler)(const PointerEvent &pointer);

// Set-up and polling
bool initInput(int width, int height);     // true when the joystick subsystem started
void pollInput();                          // drains SDL's queue, then samples the devices
void injectEvent(const SDL_Event &event);  // routes one event as if it had been polled
void sampleDevices();                      // the device half of pollInput
void closeDevices();                       // closes every SDL joystick (shutdown)

// Callback lists (a handler already in a list is not added twice)
void addKeyDownHandler(KeyHandler handler);
void addKeyUpHandler(KeyHandler handler);
void addPointerDownHandler(PointerHandler handler);
void addPointerUpHandler(PointerHandler handler);
void addPointerMoveHandler(PointerHandler handler);
void removeKeyDownHandler(KeyHandler handler);
void removeKeyUpHandler(KeyHandler handler);
void removePointerDownHandler(PointerHandler handler);
void removePointerUpHandler(PointerHandler handler);
void removePointerMoveHandler(PointerHandler handler);

// Held keys and buttons, pointer position
bool isKeyDown(int code);  // false outside 0..323
// The Unicode character the last key press typed (0: none). The input layer
// sets it before the key-down handlers run; tests set it themselves.
uint32_t typedChar();
void setTypedChar(uint32_t character);
bool isButtonDown(int button);             // false outside 0..9
int heldButtonCount();                     // never below 0
void pointerPosition(float *x, float *y);  // logical units
int pointerX();
int pointerY();
void setCtrlRightClick(bool enabled);  // on after set-up

// Devices
int deviceCount();
InputDevice &device(int index);  // the "(Dummy device)" record outside 0..count-1
void setDeviceScale(int index, float scale);
// The accelerometer's text file; tests point it elsewhere.
void setAccelerometerPath(const char *path);

// Application focus: true after a deactivation, false after an activation.
bool isInputSuspended();

// Window pixels to logical units, in place; null keeps window pixels.
typedef void (*PointerMapping)(int *x, int *y);
void setPointerMapping(PointerMapping mapping);
// Told after every focus change (true: gained); null tells nobody.
typedef void (*FocusHandler)(bool active);
void setFocusHandler(FocusHandler handler);

// Main-loop run flag
bool isRunning();
void requestQuit();
// Sets the run flag again (start of a run or of a test).
void setRunning(bool running);
