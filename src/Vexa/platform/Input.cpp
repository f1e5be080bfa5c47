// Input layer: SDL events to callbacks, held keys and buttons, the pointer,
// the analog devices and the main loop's run flag.
#include "platform/Input.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FrameLimiter.h"
#include "platform/Video.h"
#include "util/Log.h"

namespace {

const char *const kDefaultAccelerometerPath = "/sys/class/i2c-adapter/i2c-3/3-001d/coord";

// Everything the layer remembers between polls.
struct InputState {
    bool running = false;                  // cleared by quit and requestQuit()
    bool buttons[kInputButtonCount] = {};  // pointer buttons held, by SDL number
    int heldCount = 0;                     // pointer buttons held, never below 0
    bool keys[kInputKeyCount] = {};        // keys held, by SDL key code
    int pointerX = 0;                      // logical units
    int pointerY = 0;
    float pointerFX = 0.0f;  // float copies
    float pointerFY = 0.0f;
    bool ctrlRightClick = true;  // left Ctrl turns every button into 3
    bool suspended = false;      // last focus change was a loss
    uint32_t typed = 0;          // character of the last key press, 0 none
    int screenWidth = 0;         // given at set-up
    int screenHeight = 0;
    std::vector<KeyHandler> keyDown;  // the five callback lists
    std::vector<KeyHandler> keyUp;
    std::vector<PointerHandler> pointerDown;
    std::vector<PointerHandler> pointerUp;
    std::vector<PointerHandler> pointerMove;
    PointerMapping mapping = nullptr;       // window pixels to logical units, or null
    FocusHandler focus = nullptr;           // told about focus changes, or null
    InputDevice devices[kInputMaxDevices];  // joysticks, then the accelerometer
    int deviceCount = 0;
    InputDevice fallback;  // returned for invalid indices
    std::string accelerometerPath = kDefaultAccelerometerPath;
};

InputState &input()
{
    static InputState state;
    return state;
}

template <typename Fn> void addHandler(std::vector<Fn> &list, Fn handler)
{
    if (handler && std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
}

template <typename Fn> void removeHandler(std::vector<Fn> &list, Fn handler)
{
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

// Handlers may add or remove handlers while being called: walk by index
// over a copy so every handler present at the start is called once.
void callKeyHandlers(const std::vector<KeyHandler> &list, int key)
{
    std::vector<KeyHandler> copy = list;
    for (KeyHandler handler : copy) handler(key);
}

void callPointerHandlers(const std::vector<PointerHandler> &list, const PointerEvent &pointer)
{
    std::vector<PointerHandler> copy = list;
    for (PointerHandler handler : copy) handler(pointer);
}

void initDevice(InputDevice &device)
{
    memset(&device, 0, sizeof(device));
    device.axisCount = 8;
    device.buttonCount = 16;
    snprintf(device.name, sizeof(device.name), "%s", "(Null device)");
}

PointerEvent makePointer(int button)
{
    InputState &in = input();
    PointerEvent pointer;
    memset(&pointer, 0, sizeof(pointer));
    pointer.x = in.pointerX;
    pointer.y = in.pointerY;
    pointer.fx = in.pointerFX;
    pointer.fy = in.pointerFY;
    pointer.button = button;
    return pointer;
}

bool ctrlEmulation()
{
    InputState &in = input();
    return in.ctrlRightClick && in.keys[kInputKeyLeftCtrl];
}

void onFocusChange(bool gained)
{
    InputState &in = input();
    logInfo(gained ? "Activate" : "Deactivate");
    in.suspended = !gained;
    if (in.focus) in.focus(gained);
}

void onKey(int code, bool down)
{
    InputState &in = input();
    if (code >= 0 && code < kInputKeyCount) in.keys[code] = down;
    callKeyHandlers(down ? in.keyDown : in.keyUp, code);
}

void onMotion(int x, int y, int stateMask)
{
    InputState &in = input();
    if (in.mapping) in.mapping(&x, &y);
    in.pointerX = x;
    in.pointerY = y;
    in.pointerFX = (float)x;
    in.pointerFY = (float)y;
    callPointerHandlers(in.pointerMove, makePointer(ctrlEmulation() ? 3 : stateMask));
}

// Press or release; the position is the last motion's (a tap arrives as a
// motion to the tap position followed by the press).
void onButton(int button, bool down)
{
    InputState &in = input();
    if (ctrlEmulation()) button = kPointerRight;
    if (button >= 0 && button < kInputButtonCount) in.buttons[button] = down;
    if (down)
        in.heldCount += 1;
    else if (in.heldCount > 0)
        in.heldCount -= 1;
    callPointerHandlers(down ? in.pointerDown : in.pointerUp, makePointer(button));
}

void detectDevices()
{
    InputState &in = input();
    initDevice(in.fallback);
    snprintf(in.fallback.name, sizeof(in.fallback.name), "%s", "(Dummy device)");
    in.deviceCount = 0;
    int n = SDL_NumJoysticks();
    if (n <= 0) {
        logInfo("No joysticks detected.");
    } else {
        logInfo("%d joystick(s) detected.", n);
        for (int i = 0; i < n && i < kInputMaxDevices - 1; ++i) {
            InputDevice &d = in.devices[in.deviceCount++];
            initDevice(d);
            d.active = true;
            d.scale = 1.0f;
            d.handle = SDL_JoystickOpen(i);
            const char *name = SDL_JoystickName(i);
            snprintf(d.name, sizeof(d.name), "%s", name ? name : "");
            // The record holds 8 axes and 16 buttons; a device reporting more
            // is sampled up to those limits.
            int axes = d.handle ? SDL_JoystickNumAxes(d.handle) : 0;
            int buttons = d.handle ? SDL_JoystickNumButtons(d.handle) : 0;
            logInfo("Joystick %i : %s - %d axes, %d buttons", i, d.name, axes, buttons);
            d.axisCount = std::min(std::max(axes, 0), 8);
            d.buttonCount = std::min(std::max(buttons, 0), 16);
        }
    }
    InputDevice &acc = in.devices[in.deviceCount++];
    initDevice(acc);
    snprintf(acc.name, sizeof(acc.name), "%s", "Maemo accelerometer");
    acc.kind = kDeviceAccelerometer;
    acc.active = true;
    acc.scale = 1.0f;
    acc.axisCount = 3;
    acc.buttonCount = 0;
}

float clampAxis(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

void sampleJoystick(InputDevice &d)
{
    if (!d.handle) return;
    for (int a = 0; a < d.axisCount; ++a)
        d.axes[a] = clampAxis(SDL_JoystickGetAxis(d.handle, a) * (1.0f / 32768.0f) * d.scale);
    for (int b = 0; b < d.buttonCount; ++b) d.buttonsDown[b] = SDL_JoystickGetButton(d.handle, b) != 0;
}

// Three integers in thousandths of g. A missing file or a short read keeps
// the previous values (a desktop has no such file: quietly nothing).
void sampleAccelerometer(InputDevice &d)
{
    FILE *file = fopen(input().accelerometerPath.c_str(), "r");
    if (!file) return;
    int v[3];
    int got = fscanf(file, "%d%d%d", &v[0], &v[1], &v[2]);
    fclose(file);
    if (got != 3) return;
    for (int i = 0; i < 3; ++i) d.axes[i] = clampAxis((float)v[i] / -1000.0f * 2.0f * d.scale);
}

}  // namespace

bool initInput(int width, int height)
{
    InputState &in = input();
    memset(in.buttons, 0, sizeof(in.buttons));
    memset(in.keys, 0, sizeof(in.keys));
    in.heldCount = 0;
    in.pointerX = in.pointerY = 0;
    in.pointerFX = in.pointerFY = 0.0f;
    in.running = true;
    in.screenWidth = width;
    in.screenHeight = height;
    in.ctrlRightClick = true;
    in.suspended = false;
    in.typed = 0;
    SDL_EnableUNICODE(1);  // key presses carry the character they type
    in.deviceCount = 0;
    initDevice(in.fallback);
    snprintf(in.fallback.name, sizeof(in.fallback.name), "%s", "(Dummy device)");
    resetFrameTiming();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) {
        logError("Joystick input init failed : %s", SDL_GetError());
        return false;
    }
    logInfo("Joystick input init ok.");
    detectDevices();
    return true;
}

// Alt+Enter belongs to the window: it switches full screen and a window, and
// neither its press nor its release reaches the screens.
static bool isFullscreenToggle(const SDL_keysym &key)
{
    return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

void injectEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        // The pointer leaving or entering the window is no change of focus.
        if (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) onFocusChange(event.active.gain != 0);
        break;
    case SDL_KEYDOWN:
        if (isFullscreenToggle(event.key.keysym))
            toggleFullscreen();
        else {
            setTypedChar(event.key.keysym.unicode);
            onKey(event.key.keysym.sym, true);
        }
        break;
    case SDL_KEYUP:
        if (!isFullscreenToggle(event.key.keysym)) onKey(event.key.keysym.sym, false);
        break;
    case SDL_MOUSEMOTION:
        onMotion(event.motion.x, event.motion.y, event.motion.state);
        break;
    case SDL_MOUSEBUTTONDOWN:
        onButton(event.button.button, true);
        break;
    case SDL_MOUSEBUTTONUP:
        onButton(event.button.button, false);
        break;
    case SDL_QUIT:
        input().running = false;
        break;
    case SDL_VIDEORESIZE:
        logInfo("Resize to : %d x %d", event.resize.w, event.resize.h);
        resizeVideo(event.resize.w, event.resize.h);
        break;
    default:
        break;  // joysticks are sampled, not read from events
    }
}

void sampleDevices()
{
    InputState &in = input();
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickUpdate();
    for (int i = 0; i < in.deviceCount; ++i) {
        InputDevice &d = in.devices[i];
        if (d.kind == kDeviceAccelerometer)
            sampleAccelerometer(d);
        else
            sampleJoystick(d);
    }
}

void pollInput()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) injectEvent(event);
    sampleDevices();
}

void closeDevices()
{
    InputState &in = input();
    for (int i = 0; i < in.deviceCount; ++i) {
        InputDevice &d = in.devices[i];
        if (d.kind == kDeviceJoystick && d.handle) {
            SDL_JoystickClose(d.handle);
            d.handle = nullptr;
            d.active = false;
        }
    }
}

void addKeyDownHandler(KeyHandler handler) { addHandler(input().keyDown, handler); }
void addKeyUpHandler(KeyHandler handler) { addHandler(input().keyUp, handler); }
void addPointerDownHandler(PointerHandler handler) { addHandler(input().pointerDown, handler); }
void addPointerUpHandler(PointerHandler handler) { addHandler(input().pointerUp, handler); }
void addPointerMoveHandler(PointerHandler handler) { addHandler(input().pointerMove, handler); }
void removeKeyDownHandler(KeyHandler handler) { removeHandler(input().keyDown, handler); }
void removeKeyUpHandler(KeyHandler handler) { removeHandler(input().keyUp, handler); }
void removePointerDownHandler(PointerHandler handler) { removeHandler(input().pointerDown, handler); }
void removePointerUpHandler(PointerHandler handler) { removeHandler(input().pointerUp, handler); }
void removePointerMoveHandler(PointerHandler handler) { removeHandler(input().pointerMove, handler); }

bool isKeyDown(int code) { return code >= 0 && code < kInputKeyCount && input().keys[code]; }
uint32_t typedChar() { return input().typed; }
void setTypedChar(uint32_t character) { input().typed = character; }
bool isButtonDown(int button) { return button >= 0 && button < kInputButtonCount && input().buttons[button]; }
int heldButtonCount() { return input().heldCount; }

void pointerPosition(float *x, float *y)
{
    if (x) *x = input().pointerFX;
    if (y) *y = input().pointerFY;
}

int pointerX() { return input().pointerX; }
int pointerY() { return input().pointerY; }
void setCtrlRightClick(bool enabled) { input().ctrlRightClick = enabled; }

int deviceCount() { return input().deviceCount; }

InputDevice &device(int index)
{
    InputState &in = input();
    if (index < 0 || index >= in.deviceCount) return in.fallback;
    return in.devices[index];
}

void setDeviceScale(int index, float scale)
{
    InputState &in = input();
    if (index >= 0 && index < in.deviceCount) in.devices[index].scale = scale;
}

void setAccelerometerPath(const char *path) { input().accelerometerPath = path ? path : kDefaultAccelerometerPath; }

bool isInputSuspended() { return input().suspended; }

void setPointerMapping(PointerMapping mapping) { input().mapping = mapping; }
void setFocusHandler(FocusHandler handler) { input().focus = handler; }
bool isRunning() { return input().running; }
void requestQuit() { input().running = false; }
void setRunning(bool running) { input().running = running; }
