// A replay: one run of one level as the player's input per logic frame,
// with what the logic needs to run it again the same way. The file layout
// is described in docs/replay-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "play/PlayInput.h"

// 15 minutes of play at 60 logic frames per second, plus the frames spent
// rewinding, is far below this.
const int kMaxReplayFrames = 216000;

// Settings and cheats that change the play logic, kept with the run.
enum ReplayFlag : uint16_t {
    kReplayJoystick = 1,  // joystick control (steering and flicks from the axes)
    kReplayOnscreen = 2,  // the on-screen arrows were on
    kReplayCheatGravity = 4,
    kReplayCheatPogoStep = 8,
    kReplayCheatCrimSun = 16,
    kReplayCheatBoxMode = 32,
};

struct Replay {
    uint32_t levelChecksum = 0;     // levelChecksum() of the level file played
    uint16_t logicVersion = 0;      // the play logic's version that recorded it
    uint16_t frameRate = 60;        // logic frames per second it ran at
    uint16_t flags = 0;             // ReplayFlag bits
    uint16_t sensitivity = 100;     // the `sensitivity` setting, percent
    std::vector<PlayInput> frames;  // one per logic frame, from the level's start
};

// The layout written by encodeReplay; a reader refuses any other.
const uint16_t kReplayFormatVersion = 1;

// The replay as the bytes of a replay file (replacing `bytes`). False, with
// the reason logged, when it cannot be stored: more than kMaxReplayFrames
// frames, a frame rate of 0, or flag or input bits the format does not know.
bool encodeReplay(const Replay &replay, std::vector<uint8_t> &bytes);
// Reads the bytes of a replay file. False, with the reason logged and
// `replay` untouched, for anything but a whole, intact file of this format.
bool decodeReplay(const uint8_t *bytes, size_t size, Replay &replay);

// The checksum a replay file ends with (CRC-32 of the bytes before it).
uint32_t replayChecksum(const uint8_t *bytes, size_t count);

// Writes the file atomically (temporary file, then rename).
bool saveReplay(const char *path, const Replay &replay);
bool loadReplay(const char *path, Replay &replay);
