#include "ReplayScript.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Input.h"

namespace {

const int kMaxFramesPerLine = 1000000;
const long long kMaxTotalFrames = 10000000;

struct KeyName {
    const char *name;
    int code;
};
const KeyName kKeyNames[] = {{"left", SDLK_LEFT}, {"right", SDLK_RIGHT}, {"up", SDLK_UP},
                             {"down", SDLK_DOWN}, {"space", SDLK_SPACE}, {"escape", SDLK_ESCAPE}};

bool parseInt(const std::string &word, long low, long high, int *out)
{
    if (word.empty()) return false;
    char *end = nullptr;
    errno = 0;
    long value = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || value < low || value > high) return false;
    *out = (int)value;
    return true;
}

bool parseKey(const std::string &word, int *code)
{
    for (const KeyName &key : kKeyNames) {
        if (word == key.name) {
            *code = key.code;
            return true;
        }
    }
    if (word.size() == 1) {
        *code = (unsigned char)word[0];
        return true;
    }
    return parseInt(word, 0, kInputKeyCount - 1, code);
}

bool parseLine(std::istringstream &in, const std::string &command, ReplayScript &script, std::string &why)
{
    ReplayCommand c = {ReplayCommand::Frames, 0, {}, 0, 0, 0.0f};
    std::string w1, w2, extra;
    if (command == "FRAMES") {
        if (!(in >> w1) || !parseInt(w1, 1, kMaxFramesPerLine, &c.count)) return why = "bad frame count", false;
        while (in >> w2) {
            int code;
            if (!parseKey(w2, &code)) return why = "unknown key '" + w2 + "'", false;
            c.keys.push_back(code);
        }
        script.totalFrames += c.count;
        if (script.totalFrames > kMaxTotalFrames) return why = "too many frames", false;
    } else if (command == "DOWN" || command == "MOVE" || command == "UP") {
        c.kind = command == "DOWN" ? ReplayCommand::PointerDown
                 : command == "MOVE" ? ReplayCommand::PointerMove : ReplayCommand::PointerUp;
        if (!(in >> w1 >> w2) || !parseInt(w1, -10000, 10000, &c.a) || !parseInt(w2, -10000, 10000, &c.b))
            return why = "bad pointer position", false;
    } else if (command == "AXIS") {
        c.kind = ReplayCommand::Axis;
        if (!(in >> w1 >> w2) || !parseInt(w1, 0, 7, &c.a)) return why = "bad axis", false;
        char *end = nullptr;
        c.value = std::strtof(w2.c_str(), &end);
        if (*end != 0 || !(c.value >= -1.0f && c.value <= 1.0f)) return why = "axis value outside -1..1", false;
        script.usesJoystick = true;
    } else if (command == "BUTTON") {
        c.kind = ReplayCommand::Button;
        if (!(in >> w1 >> w2) || !parseInt(w1, 0, 15, &c.a) || !parseInt(w2, 0, 1, &c.b))
            return why = "bad button", false;
        script.usesJoystick = true;
    } else {
        return why = "unknown command '" + command + "'", false;
    }
    if (c.kind != ReplayCommand::Frames && (in >> extra)) return why = "extra words", false;
    script.commands.push_back(c);
    return true;
}

}  // namespace

void injectPointer(int type, int x, int y)
{
    SDL_Event event = {};
    event.type = (Uint8)type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = (Uint16)x;
        event.motion.y = (Uint16)y;
        event.motion.state = isButtonDown(1) ? SDL_BUTTON(1) : 0;
    } else {
        event.button.button = 1;
        event.button.x = (Uint16)x;
        event.button.y = (Uint16)y;
    }
    injectEvent(event);
}

void injectKey(int code, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = (SDLKey)code;
    injectEvent(event);
}

bool parseReplayScript(const std::string &text, ReplayScript &script, std::string &error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream in(line);
        std::string command;
        if (!(in >> command) || command[0] == '#') continue;
        std::string why;
        if (!parseLine(in, command, script, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool loadReplayScript(const char *path, ReplayScript &script, std::string &error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::string("cannot read ") + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return parseReplayScript(text.str(), script, error);
}

void makeScriptJoystick()
{
    if (deviceCount() < 1) return;
    InputDevice &joy = device(0);
    joy.kind = kDeviceJoystick;
    joy.handle = nullptr;   // never sampled from SDL: the script sets it
    joy.axisCount = 8;
    joy.buttonCount = 16;
    std::fill(joy.axes, joy.axes + 8, 0.0f);
    std::fill(joy.buttonsDown, joy.buttonsDown + 16, false);
}

void ReplayPlayer::holdKeys(const std::vector<int> &keys)
{
    for (int code : held_)
        if (std::find(keys.begin(), keys.end(), code) == keys.end()) injectKey(code, false);
    for (int code : keys)
        if (std::find(held_.begin(), held_.end(), code) == held_.end()) injectKey(code, true);
    held_ = keys;
}

void ReplayPlayer::apply(const ReplayCommand &c)
{
    switch (c.kind) {
    case ReplayCommand::PointerDown:
        injectPointer(SDL_MOUSEMOTION, c.a, c.b);
        injectPointer(SDL_MOUSEBUTTONDOWN, c.a, c.b);
        downX_ = c.a;
        downY_ = c.b;
        break;
    case ReplayCommand::PointerMove:
        injectPointer(SDL_MOUSEMOTION, c.a, c.b);
        break;
    case ReplayCommand::PointerUp:
        injectPointer(SDL_MOUSEMOTION, c.a, c.b);
        injectPointer(SDL_MOUSEBUTTONUP, c.a, c.b);
        lastDrag_[0] = c.a - downX_;
        lastDrag_[1] = c.b - downY_;
        ++pointerUps_;
        break;
    case ReplayCommand::Axis:
        if (deviceCount() > 0) device(0).axes[c.a] = c.value;
        break;
    case ReplayCommand::Button:
        if (deviceCount() > 0) device(0).buttonsDown[c.a] = c.b != 0;
        break;
    case ReplayCommand::Frames:
        break;
    }
}

bool ReplayPlayer::applyNextFrame()
{
    if (remaining_ > 0) {
        --remaining_;
        return true;
    }
    while (next_ < script_.commands.size()) {
        const ReplayCommand &c = script_.commands[next_++];
        if (c.kind != ReplayCommand::Frames) {
            apply(c);
            continue;
        }
        holdKeys(c.keys);
        remaining_ = c.count - 1;
        return true;
    }
    holdKeys({});
    return false;
}
