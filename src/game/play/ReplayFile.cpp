/*
 * Turns a Replay into bytes and back: a 22-byte little-endian header, then the per-frame inputs
 * packed as runs of identical frames, then a CRC-32 of everything before it. The encoder merges
 * equal consecutive frames into one run and writes axes as changes from the previous run's axes,
 * so the decoder must keep those axes from run to run. Decoding checks the magic, format version
 * and checksum, then passes RunReader over the runs twice: first storing nothing, to reject bad
 * data before allocating, then filling the frames. Saving and loading wrap this with file reads
 * and an atomic write.
 */
#include "play/ReplayFile.h"

#include <cstring>

#include "util/ByteStream.h"
#include "util/FileUtil.h"
#include "util/Log.h"

namespace {

const uint8_t kMagic[4] = {'Q', 'R', 'P', 'L'};
// Magic 4, format version 2, logic version 2, level checksum 4, frame rate 2, flags 2, sensitivity
// 2 and frame count 4 bytes: 22 in all, matching the offsets decodeReplay reads.
const size_t kHeaderBytes = 22;
const size_t kChecksumBytes = 4;

const uint16_t kKnownFlags = kReplayJoystick | kReplayOnscreen | kReplayCheatGravity | kReplayCheatPogoStep |
                             kReplayCheatCrimSun | kReplayCheatBoxMode;
const uint8_t kKnownHeld = kHeldLeft | kHeldRight | kHeldRewind | kHeldForward;
const uint8_t kKnownPressed = kPressRewind | kPressForward | kPressResume | kPressFlick | kPressJoyJump;

// The first byte of a run: the held keys in the low four bits, then which
// parts follow it.
enum RunPart : uint8_t {
    kRunHeldBits = 0x0f,
    kRunPressed = 0x10,  // one byte of PlayPress bits
    kRunAxes = 0x20,     // a byte naming the changed axes, then their changes
    kRunFlick = 0x40,    // the flick's x and y
    kRunCount = 0x80,    // the frame count; without it the run is one frame
};
// One bit per axis; an axis byte with any other bit set is refused.
const uint8_t kAllAxes = (1 << kPlayAxisCount) - 1;

// Variable-length numbers: seven bits a byte, low bits first, the top bit
// set on every byte but the last. Four bytes hold every number the format
// needs.
const int kMaxNumberBytes = 4;

struct CrcTable {
    uint32_t entry[256];
    constexpr CrcTable() : entry()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shift steps with the reflected CRC-32 polynomial give the byte's table entry.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entry[i] = c;
        }
    }
};
// Built at compile time by the constexpr constructor, so no run-time setup is needed.
constexpr CrcTable kCrc;

// Little-endian: the low byte comes first.
uint16_t getU16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t getU32(const uint8_t *p) { return getU16(p) | (uint32_t)getU16(p + 2) << 16; }

void putU16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void putU32(std::vector<uint8_t> &out, uint32_t v)
{
    putU16(out, (uint16_t)v);
    putU16(out, (uint16_t)(v >> 16));
}

void putNumber(std::vector<uint8_t> &out, uint32_t v)
{
    // For example, 300 (0x12c) is written as 0xac, then 0x02.
    while (v >= 0x80) {
        out.push_back((uint8_t)(v | 0x80));
        v >>= 7;
    }
    out.push_back((uint8_t)v);
}

// Signed values as numbers: 0, -1, 1, -2, ... become 0, 1, 2, 3, ...
void putSigned(std::vector<uint8_t> &out, int32_t v)
{
    // -(v + 1) cannot overflow even for the smallest int32; for example -1 becomes 1, 2 becomes 4
    // and -3 becomes 5.
    putNumber(out, v < 0 ? (uint32_t)(-(v + 1)) * 2 + 1 : (uint32_t)v * 2);
}

// Parts are written in the order count, pressed, axes, flick, the order RunReader::run reads them;
// a part is left out when it is empty, when no axis changed, or when the count is 1.
void putRun(std::vector<uint8_t> &out, const PlayInput &input, const int16_t *axesBefore, uint32_t count)
{
    uint8_t axes = 0;
    for (int i = 0; i < kPlayAxisCount; ++i)
        if (input.axes[i] != axesBefore[i]) axes |= 1 << i;
    uint8_t head = input.held;
    if (input.pressed) head |= kRunPressed;
    if (axes) head |= kRunAxes;
    if (input.flick[0] || input.flick[1]) head |= kRunFlick;
    if (count > 1) head |= kRunCount;
    out.push_back(head);
    if (head & kRunCount) putNumber(out, count);
    if (head & kRunPressed) out.push_back(input.pressed);
    if (head & kRunAxes) {
        out.push_back(axes);
        for (int i = 0; i < kPlayAxisCount; ++i)
            if (axes & (1 << i)) putSigned(out, (int32_t)input.axes[i] - axesBefore[i]);
    }
    if (head & kRunFlick) {
        putSigned(out, input.flick[0]);
        putSigned(out, input.flick[1]);
    }
}

// Reads the runs between the header and the checksum. Every read is checked
// against the end; on any fault `error` names it.
struct RunReader {
    const uint8_t *at;
    const uint8_t *end;
    const char *error = nullptr;

    bool fail(const char *why)
    {
        // Only the first fault is kept, so the reason logged is where decoding first went wrong.
        if (!error) error = why;
        return false;
    }
    bool byte(uint8_t *v)
    {
        if (at >= end) return fail("runs cut short");
        *v = *at++;
        return true;
    }
    bool number(uint32_t limit, uint32_t *v)
    {
        uint32_t value = 0;
        for (int i = 0; i < kMaxNumberBytes; ++i) {
            uint8_t b;
            if (!byte(&b)) return false;
            // Reading 0xac then 0x02 gives 44 | 2 << 7 = 300.
            value |= (uint32_t)(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) {
                if (value > limit) return fail("number out of range");
                *v = value;
                return true;
            }
        }
        return fail("number too long");
    }
    // A signed value whose sum with `base` must fit an int16.
    bool int16From(int32_t base, int16_t *v)
    {
        uint32_t n;
        if (!number(0x3ffff, &n)) return false;
        // Undoes putSigned's zigzag and adds the base, which is the previous axis value or 0 for a
        // flick.
        int32_t value = base + ((n & 1) ? -(int32_t)(n >> 1) - 1 : (int32_t)(n >> 1));
        if (value < -32768 || value > 32767) return fail("input value out of range");
        *v = (int16_t)value;
        return true;
    }
    // One run into `input` (its axes hold the previous run's); `count` its frames.
    bool run(PlayInput &input, uint32_t *count)
    {
        uint8_t head;
        if (!byte(&head)) return false;
        // Held, pressed and flick are set afresh for every run, but the axes keep the previous
        // run's values because only changes are stored.
        input.held = head & kRunHeldBits;
        *count = 1;
        // Without the count bit the run is one frame; an explicit count of 0 is refused.
        if ((head & kRunCount) && (!number(kMaxReplayFrames, count) || *count == 0)) return fail("bad run length");
        input.pressed = 0;
        if ((head & kRunPressed) && !byte(&input.pressed)) return false;
        if (input.pressed & ~kKnownPressed) return fail("unknown press bits");
        if (head & kRunAxes) {
            uint8_t axes;
            if (!byte(&axes)) return false;
            if (axes & ~kAllAxes) return fail("unknown axis bits");
            for (int i = 0; i < kPlayAxisCount; ++i)
                if ((axes & (1 << i)) && !int16From(input.axes[i], &input.axes[i])) return false;
        }
        input.flick[0] = input.flick[1] = 0;
        if ((head & kRunFlick) && (!int16From(0, &input.flick[0]) || !int16From(0, &input.flick[1]))) return false;
        return true;
    }
    // All runs; they must cover exactly `frames` frames and end at `end`.
    // With `out` null nothing is stored (the check before allocating).
    bool runs(uint32_t frames, PlayInput *out)
    {
        // Axes start at zero, like the encoder's axes before its first run.
        PlayInput input;
        std::memset(&input, 0, sizeof input);
        uint32_t done = 0;
        while (at < end) {
            uint32_t count;
            if (!run(input, &count)) return false;
            // Comparing with frames - done avoids overflowing done + count; done never exceeds
            // frames, so the subtraction cannot wrap.
            if (count > frames - done) return fail("runs longer than the frame count");
            if (out)
                for (uint32_t i = 0; i < count; ++i) out[done + i] = input;
            done += count;
        }
        // An empty run section passes only when the header gives 0 frames.
        return done == frames || fail("runs shorter than the frame count");
    }
};

bool refuse(const char *why)
{
    logError("Replay refused: %s", why);
    return false;
}

}  // namespace

// CRC-32 (the one of zip and PNG).
uint32_t replayChecksum(const uint8_t *bytes, size_t count)
{
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < count; ++i) c = kCrc.entry[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

bool encodeReplay(const Replay &replay, std::vector<uint8_t> &bytes)
{
    // Every check comes before bytes.clear(), so a refused replay leaves the output vector as it
    // was.
    if (replay.frames.size() > (size_t)kMaxReplayFrames) return refuse("too many frames");
    if (replay.frameRate == 0) return refuse("frame rate 0");
    if (replay.flags & ~kKnownFlags) return refuse("unknown flag bits");
    for (const PlayInput &input : replay.frames)
        if ((input.held & ~kKnownHeld) || (input.pressed & ~kKnownPressed)) return refuse("unknown input bits");

    bytes.clear();
    for (uint8_t byte : kMagic) bytes.push_back(byte);
    putU16(bytes, kReplayFormatVersion);
    putU16(bytes, replay.logicVersion);
    putU32(bytes, replay.levelChecksum);
    putU16(bytes, replay.frameRate);
    putU16(bytes, replay.flags);
    putU16(bytes, replay.sensitivity);
    putU32(bytes, (uint32_t)replay.frames.size());

    int16_t axes[kPlayAxisCount] = {0, 0, 0, 0};
    const std::vector<PlayInput> &frames = replay.frames;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i + 1;
        while (j < frames.size() && frames[j] == frames[i]) ++j;
        putRun(bytes, frames[i], axes, (uint32_t)(j - i));
        // The next run's axis changes are measured from this run's axes, as RunReader expects.
        std::memcpy(axes, frames[i].axes, sizeof axes);
        i = j;
    }
    // The checksum covers the header and all runs.
    putU32(bytes, replayChecksum(bytes.data(), bytes.size()));
    return true;
}

bool decodeReplay(const uint8_t *bytes, size_t size, Replay &replay)
{
    // At least 26 bytes: the header plus the checksum.
    if (!bytes || size < kHeaderBytes + kChecksumBytes) return refuse("too short");
    if (std::memcmp(bytes, kMagic, 4) != 0) return refuse("not a replay file");
    if (getU16(bytes + 4) != kReplayFormatVersion) return refuse("unknown format version");
    const size_t body = size - kChecksumBytes;
    // The checksum is checked before any header field beyond the version is read.
    if (getU32(bytes + body) != replayChecksum(bytes, body)) return refuse("checksum mismatch");

    // Read into a local Replay so the caller's replay changes only on success.
    Replay read;
    read.logicVersion = getU16(bytes + 6);
    read.levelChecksum = getU32(bytes + 8);
    read.frameRate = getU16(bytes + 12);
    read.flags = getU16(bytes + 14);
    read.sensitivity = getU16(bytes + 16);
    const uint32_t frames = getU32(bytes + 18);
    if (read.frameRate == 0) return refuse("frame rate 0");
    if (read.flags & ~kKnownFlags) return refuse("unknown flag bits");
    if (frames > (uint32_t)kMaxReplayFrames) return refuse("too many frames");

    // Checked in full before the frames are allocated.
    RunReader check{bytes + kHeaderBytes, bytes + body};
    if (!check.runs(frames, nullptr)) return refuse(check.error);
    read.frames.resize(frames);
    RunReader fill{bytes + kHeaderBytes, bytes + body};
    // The result is not checked: the first pass already accepted these same bytes, so this pass
    // only stores them.
    fill.runs(frames, read.frames.data());
    replay = std::move(read);
    return true;
}

bool saveReplay(const char *path, const Replay &replay)
{
    std::vector<uint8_t> bytes;
    // If encoding fails, nothing is written.
    return encodeReplay(replay, bytes) && writeFileAtomic(path, bytes.data(), bytes.size());
}

bool loadReplay(const char *path, Replay &replay)
{
    ByteStream *stream = loadStream(path);
    if (!stream) {
        // A null path is logged as an empty name.
        logError("Cannot read the replay \"%s\"", path ? path : "");
        return false;
    }
    // The stream is freed whether decoding succeeds or not.
    bool ok = decodeReplay(stream->data, stream->size, replay);
    freeStream(stream);
    return ok;
}
