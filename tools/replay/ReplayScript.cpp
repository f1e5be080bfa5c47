/*
 * Turns a replay script's text into a list of commands, one per line that has words and does not
 * start with '#'. FRAMES lines hold a set of keys for a count of frames. DOWN, MOVE and UP give a
 * pointer position. AXIS and BUTTON set joystick state and mark the script as using a joystick.
 * Parsing stops at the first bad line, reports its number and keeps the commands already parsed.
 */
#include "ReplayScript.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// One limit applies to a single FRAMES line and the other to the sum over the whole script.
const int kMaxFramesPerLine = 1000000;
const long long kMaxTotalFrames = 10000000;

struct KeyName {
    const char *name;
    int code;
};
const KeyName kKeyNames[] = {{"left", kScriptKeyLeft}, {"right", kScriptKeyRight}, {"up", kScriptKeyUp},
                             {"down", kScriptKeyDown}, {"space", kScriptKeySpace}, {"escape", kScriptKeyEscape}};

// Accepts only a whole base-10 word within low..high; an empty word, trailing text such as "12x"
// or an overflow reported through errno all fail, and out is written only on success.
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

// Key names are tried first, then any single character stands for its own byte code (so "7" is
// code 55, not 7), and only longer words fall back to a number in 0..kScriptKeyCount-1.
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
    return parseInt(word, 0, kScriptKeyCount - 1, code);
}

bool parseLine(std::istringstream &in, const std::string &command, ReplayScript &script, std::string &why)
{
    // Starts as a Frames command with every field zero; each branch sets the kind and only the
    // fields it uses.
    ReplayCommand c = {ReplayCommand::Frames, 0, {}, 0, 0, 0.0f};
    std::string w1, w2, extra;
    if (command == "FRAMES") {
        if (!(in >> w1) || !parseInt(w1, 1, kMaxFramesPerLine, &c.count)) return why = "bad frame count", false;
        while (in >> w2) {
            int code;
            if (!parseKey(w2, &code)) return why = "unknown key '" + w2 + "'", false;
            c.keys.push_back(code);
        }
        // Eleven lines of 1000000 frames each pass the per-line check but bring the total to
        // 11000000, so the eleventh fails here.
        script.totalFrames += c.count;
        if (script.totalFrames > kMaxTotalFrames) return why = "too many frames", false;
    } else if (command == "DOWN" || command == "MOVE" || command == "UP") {
        c.kind = command == "DOWN"   ? ReplayCommand::PointerDown
                 : command == "MOVE" ? ReplayCommand::PointerMove
                                     : ReplayCommand::PointerUp;
        if (!(in >> w1 >> w2) || !parseInt(w1, -10000, 10000, &c.a) || !parseInt(w2, -10000, 10000, &c.b))
            return why = "bad pointer position", false;
    } else if (command == "AXIS") {
        c.kind = ReplayCommand::Axis;
        if (!(in >> w1 >> w2) || !parseInt(w1, 0, 7, &c.a)) return why = "bad axis", false;
        char *end = nullptr;
        c.value = std::strtof(w2.c_str(), &end);
        // The negated range test also rejects NaN, since every comparison with NaN is false.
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
    // FRAMES has already read every remaining word as a key, so only the other commands can be
    // left with extra words.
    if (c.kind != ReplayCommand::Frames && (in >> extra)) return why = "extra words", false;
    script.commands.push_back(c);
    return true;
}

}  // namespace

bool parseReplayScript(const std::string &text, ReplayScript &script, std::string &error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream in(line);
        std::string command;
        // Skipped lines still advance number, so a reported line number matches the file.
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
