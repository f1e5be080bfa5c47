/*
 * Turns a recorded replay into script text by walking its frames through a Writer that appends to
 * the caller's string. Each frame is first checked against what a script can express. Then the
 * AXIS, pointer and BUTTON lines it needs are written, and the frame joins a run of frames with
 * equal keys. Writing a command flushes the pending FRAMES line, so commands always land before
 * the frame they affect.
 */
#include "ReplayText.h"

#include <cstdio>
#include <vector>

#include "play/ReplayFile.h"

namespace {

// The joystick's default mapping (README.md): axes 0 to 3 in PlayAxis
// order, button 5 jumps.
const int kJumpButton = 5;
const int kDefaultSensitivity = 100;
// The middle of the 800 x 480 screen, where drags start when they fit.
const int kScreenWidth = 800, kScreenHeight = 480;

struct Writer {
    Writer(const Replay &r, std::string &t, std::string &e) : replay(r), text(t), error(e) {}
    const Replay &replay;
    std::string &text;
    std::string &error;
    std::string keys;       // keys of the pending FRAMES line
    int pending = 0;        // frames of the pending FRAMES line
    bool jumpDown = false;  // button 5 held since the previous frame

    bool fail(size_t frame, const char *why)
    {
        error = "frame " + std::to_string(frame) + ": " + why;
        return false;
    }
    void flush()
    {
        // Runs of frames with equal keys share one line: three frames holding only a give FRAMES 3
        // a.
        if (pending > 0) text += "FRAMES " + std::to_string(pending) + keys + "\n";
        pending = 0;
    }
    void line(const std::string &command)
    {
        flush();
        text += command + "\n";
    }
    // Keys held in a frame, each with a space before it.
    std::string keysOf(const PlayInput &in)
    {
        std::string k;
        if (in.held & kHeldLeft) k += " a";
        if (in.held & kHeldRight) k += " d";
        if (in.held & kHeldRewind) k += " q";
        if (in.held & kHeldForward) k += " e";
        // r is written only on the frame of a resume press, so the key going down when the script
        // is read recreates the press.
        if (in.pressed & kPressResume) k += " r";
        return k;
    }
    // A press goes with its key going down, and the other way round.
    bool pressMatches(const PlayInput &in, const PlayInput &before, uint8_t held, uint8_t press)
    {
        // Example: q held now but not on the previous frame requires kPressRewind; q held on both
        // frames requires it clear.
        const bool down = (in.held & held) && !(before.held & held);
        return down == ((in.pressed & press) != 0);
    }
    // The drag (dx, dy) as a pointer press and release on the screen.
    bool flick(size_t frame, int dx, int dy)
    {
        // The drag is centred: dx 100 starts at x 350 and ends at 450, and the release minus the
        // press gives dx back; dx 900 would end at 850 and is refused.
        const int x = kScreenWidth / 2 - dx / 2, y = kScreenHeight / 2 - dy / 2;
        if (x + dx < 0 || x + dx > kScreenWidth || y + dy < 0 || y + dy > kScreenHeight)
            return fail(frame, "flick larger than the screen");
        const std::string to = std::to_string(x + dx) + " " + std::to_string(y + dy);
        line("DOWN " + std::to_string(x) + " " + std::to_string(y));
        line("MOVE " + to);
        line("UP " + to);
        return true;
    }
    bool axes(size_t frame, const PlayInput &in, const PlayInput &before)
    {
        for (int i = 0; i < kPlayAxisCount; ++i) {
            if (in.axes[i] == before.axes[i]) continue;
            // Reading the script clamps values to -1, which quantises to -32767, so -32768 could
            // not come back.
            if (in.axes[i] < -32767) return fail(frame, "axis value below -1");
            char value[32];
            // Only changed axes get a line, since an axis keeps its value in the script until set
            // again.
            std::snprintf(value, sizeof value, "%.6f", in.axes[i] / 32767.0);
            line("AXIS " + std::to_string(i) + " " + value);
        }
        return true;
    }
    bool frame(size_t i, const PlayInput &in, const PlayInput &before)
    {
        const bool joystick = replay.flags & kReplayJoystick;
        if (!pressMatches(in, before, kHeldRewind, kPressRewind) ||
            !pressMatches(in, before, kHeldForward, kPressForward))
            return fail(i, "rewind or forward pressed without its key going down");
        // A script press only comes from a key or button edge, so the same press on consecutive
        // frames has no script form.
        if ((in.pressed & before.pressed & (kPressResume | kPressJoyJump)) != 0)
            return fail(i, "the same press on two frames in a row");
        if (!(in.pressed & kPressFlick) && (in.flick[0] || in.flick[1])) return fail(i, "a flick without its press");
        const bool stick = (in.pressed & kPressJoyJump) || in.axes[0] || in.axes[1] || in.axes[2] || in.axes[3];
        if (stick && !joystick) return fail(i, "joystick input without the joystick");

        // Releasing button 5 before the next frame makes each jump press a new button edge when
        // read back.
        if (jumpDown) line("BUTTON " + std::to_string(kJumpButton) + " 0");
        jumpDown = false;
        if (!axes(i, in, before)) return false;
        if ((in.pressed & kPressFlick) && !flick(i, in.flick[0], in.flick[1])) return false;
        if (in.pressed & kPressJoyJump) {
            line("BUTTON " + std::to_string(kJumpButton) + " 1");
            jumpDown = true;
        }
        const std::string k = keysOf(in);
        if (pending > 0 && k != keys) flush();
        keys = k;
        ++pending;
        return true;
    }
};

}  // namespace

bool replayToScript(const Replay &replay, std::string &text, std::string &error)
{
    text.clear();
    error.clear();
    // Any flag bit other than the joystick's rejects the replay.
    if (replay.flags & ~kReplayJoystick) {
        error = "cheats or on-screen arrows cannot be set from a script";
        return false;
    }
    if (replay.sensitivity != kDefaultSensitivity) {
        error = "a script plays at sensitivity 100 only";
        return false;
    }
    text = "# level checksum " + std::to_string(replay.levelChecksum) + ", logic version " +
           std::to_string(replay.logicVersion) + ", " + std::to_string(replay.frameRate) + " frames a second\n";
    Writer w(replay, text, error);
    // A joystick run turns the joystick on even if it never moves.
    if (replay.flags & kReplayJoystick) text += "AXIS 0 0\n";
    // The first frame is compared with nothing held and every axis at zero, the script's starting
    // state.
    PlayInput before = {};
    for (size_t i = 0; i < replay.frames.size(); ++i) {
        if (!w.frame(i, replay.frames[i], before)) return false;
        before = replay.frames[i];
    }
    w.flush();
    return true;
}
