// The replay runner's input script: what is held and what happens before
// each logic frame. See README.md for the text format.
#pragma once

#include <string>
#include <vector>

// Key codes a script names (SDL 1.2's), below kScriptKeyCount.
enum ScriptKeyCode {
    kScriptKeyEscape = 27,
    kScriptKeySpace = 32,
    kScriptKeyUp = 273,
    kScriptKeyDown = 274,
    kScriptKeyRight = 275,
    kScriptKeyLeft = 276,
    kScriptKeyCount = 324,
};

// One step of a script.
struct ReplayCommand {
    enum Kind { Frames, PointerDown, PointerMove, PointerUp, Axis, Button } kind;
    int count;              // Frames: how many frames
    std::vector<int> keys;  // Frames: key codes held during them
    int a;                  // pointer x, axis or button index
    int b;                  // pointer y, button state
    float value;            // axis value
};

struct ReplayScript {
    std::vector<ReplayCommand> commands;
    bool usesJoystick = false;  // AXIS or BUTTON lines present
    long long totalFrames = 0;
};

// Parses the script file; false with a message naming the line on errors.
bool loadReplayScript(const char *path, ReplayScript &script, std::string &error);
bool parseReplayScript(const std::string &text, ReplayScript &script, std::string &error);
