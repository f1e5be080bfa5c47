// Replay files: what goes in comes out, damaged files are refused without a
// read past their end, and a long run of keyboard play stays small.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "play/ReplayFile.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Zeroes the whole struct before setting fields, so anything not set here compares as 0. The jump
// axes mirror the move axes, with X negated.
PlayInput input(uint8_t held, uint8_t pressed = 0, int16_t ax = 0, int16_t ay = 0, int16_t fx = 0, int16_t fy = 0)
{
    PlayInput in;
    std::memset(&in, 0, sizeof in);
    in.held = held;
    in.pressed = pressed;
    in.axes[kAxisMoveX] = ax;
    in.axes[kAxisMoveY] = ay;
    in.axes[kAxisJumpX] = (int16_t)-ax;
    in.axes[kAxisJumpY] = ay;
    in.flick[0] = fx;
    in.flick[1] = fy;
    return in;
}

// Appends count copies of the same input. This produces the runs of identical frames that the
// encoder stores compactly.
void add(Replay &r, const PlayInput &in, int count)
{
    for (int i = 0; i < count; ++i) r.frames.push_back(in);
}

// Every field at ordinary and extreme values, axes swinging end to end.
Replay variedReplay()
{
    // The header fields sit at edge values: logicVersion at its 16-bit maximum and two flags set.
    // The frames add up to 1+200+1+1+40+1+3+1+1+2+70000 = 70251.
    Replay r;
    r.levelChecksum = 0xfedcba98u;
    r.logicVersion = 65535;
    r.frameRate = 60;
    r.flags = kReplayJoystick | kReplayCheatBoxMode;
    r.sensitivity = 250;
    add(r, input(0), 1);
    add(r, input(kHeldRight), 200);
    add(r, input(kHeldRight, kPressFlick, 0, 0, -612, 288), 1);
    add(r, input(kHeldLeft | kHeldRewind, kPressRewind), 1);
    add(r, input(kHeldLeft | kHeldRewind), 40);
    add(r, input(kHeldForward, kPressForward | kPressResume | kPressJoyJump), 1);
    add(r, input(0, 0, 32767, -32768), 3);
    add(r, input(0, 0, -32768, 32767), 1);
    add(r, input(0, 0, -32768, 32767, 32767, -32768), 1);
    // 15 and 31 set every held and press bit the encoder accepts. The refusal cases show 16 and 32
    // are the first unknown bits.
    add(r, input(15, 31, 1, -1, 1, -1), 2);
    add(r, input(0), 70000);
    return r;
}

void putU32(Bytes &b, size_t at, uint32_t v)
{
    // Stores v little-endian, so 0x01020304 becomes the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}

// The last four bytes hold the checksum of everything before them. Resealing after a patch makes a
// field check, not the checksum, refuse the file.
void seal(Bytes &b) { putU32(b, b.size() - 4, replayChecksum(b.data(), b.size() - 4)); }

// A valid header for `frames` frames followed by hand-made runs, sealed.
Bytes fileWith(uint32_t frames, const Bytes &runs)
{
    // Encoding an empty replay gives a valid header and trailer. The runs go in just before the
    // 4-byte checksum, and the frame count is overwritten at offset 18 before resealing.
    Replay empty;
    Bytes b;
    EXPECT_TRUE(encodeReplay(empty, b));
    b.insert(b.end() - 4, runs.begin(), runs.end());
    putU32(b, 18, frames);
    seal(b);
    return b;
}

// Decodes from a heap block of exactly the file's size, so that the
// address sanitizer sees any read past its end.
bool decodeExact(const Bytes &bytes, Replay &out)
{
    // Allocates at least one byte, so an empty input still gets a real pointer while size 0 is
    // passed.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return decodeReplay(copy.get(), bytes.size(), out);
}

// Stops at the first differing frame, so a mismatch in 70251 frames reports once.
void expectSame(const Replay &a, const Replay &b)
{
    EXPECT_EQ(a.levelChecksum, b.levelChecksum);
    EXPECT_EQ(a.logicVersion, b.logicVersion);
    EXPECT_EQ(a.frameRate, b.frameRate);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.sensitivity, b.sensitivity);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i)
        if (a.frames[i] != b.frames[i]) {
            ADD_FAILURE() << "frame " << i << " differs";
            return;
        }
}

// A marker a refused decode must leave as it was.
Replay untouched()
{
    // Any decode that fails must leave this checksum and its three frames in place.
    Replay r;
    r.levelChecksum = 77;
    add(r, input(kHeldLeft), 3);
    return r;
}

}  // namespace

TEST(ReplayFile, RoundTripsThroughBytesAndFiles)
{
    // 0xcbf43926 is the standard CRC-32 of "123456789", so replayChecksum matches that algorithm.
    EXPECT_EQ(0xcbf43926u, replayChecksum((const uint8_t *)"123456789", 9));  // the CRC-32 check value
    const Replay original = variedReplay();
    Bytes bytes;
    ASSERT_TRUE(encodeReplay(original, bytes));
    Replay back;
    ASSERT_TRUE(decodeExact(bytes, back));
    expectSame(original, back);

    // These are the two extremes of the frame count: zero frames, and exactly kMaxReplayFrames at
    // 30 frames a second.
    Replay none;  // no frames at all, and the longest run allowed
    Replay longest;
    longest.frameRate = 30;
    add(longest, input(kHeldRight), kMaxReplayFrames);
    for (const Replay *r : {&none, &longest}) {
        ASSERT_TRUE(encodeReplay(*r, bytes));
        ASSERT_TRUE(decodeExact(bytes, back));
        expectSame(*r, back);
    }

    ASSERT_TRUE(saveReplay("run.qrp", original));
    Replay loaded;
    ASSERT_TRUE(loadReplay("run.qrp", loaded));
    expectSame(original, loaded);
    EXPECT_FALSE(loadReplay("missing.qrp", loaded));
    // saveReplay writes through run.qrp.tmp and renames it, so no temporary file remains.
    EXPECT_FALSE(std::fopen("run.qrp.tmp", "rb"));  // renamed into place
}

TEST(ReplayFile, RefusesToEncodeWhatItCannotStore)
{
    struct Case {
        const char *name;
        std::function<void(Replay &)> spoil;
    } cases[] = {
        {"one frame over the cap", [](Replay &r) { add(r, input(0), kMaxReplayFrames + 1 - (int)r.frames.size()); }},
        {"frame rate 0", [](Replay &r) { r.frameRate = 0; }},
        {"unknown flag", [](Replay &r) { r.flags |= 64; }},
        {"unknown held bit", [](Replay &r) { r.frames[5].held |= 16; }},
        {"unknown press bit", [](Replay &r) { r.frames[5].pressed |= 32; }},
    };
    for (const Case &c : cases) {
        Replay r = variedReplay();
        c.spoil(r);
        Bytes bytes;
        EXPECT_FALSE(encodeReplay(r, bytes)) << c.name;
    }
}

// Every proper prefix, from 0 bytes up, must be refused and leave the output untouched.
// decodeExact lets the sanitizer catch any read past a cut.
TEST(ReplayFile, RefusesEveryCutOfAGoodFile)
{
    Replay r = variedReplay();
    // Trimming to 300 frames keeps the number of cuts, one decode each, small.
    r.frames.resize(300);
    Bytes bytes;
    ASSERT_TRUE(encodeReplay(r, bytes));
    for (size_t size = 0; size < bytes.size(); ++size) {
        Bytes cut(bytes.begin(), bytes.begin() + size);
        Replay out = untouched();
        EXPECT_FALSE(decodeExact(cut, out)) << "cut at " << size;
        expectSame(untouched(), out);
    }
}

TEST(ReplayFile, RefusesDamagedFiles)
{
    Bytes good;
    ASSERT_TRUE(encodeReplay(variedReplay(), good));
    const uint32_t cap = kMaxReplayFrames;
    // kMaxReplayFrames + 1 as a variable-length number.
    const Bytes overCap = {(uint8_t)(0x80 | ((cap + 1) & 0x7f)), (uint8_t)(0x80 | (((cap + 1) >> 7) & 0x7f)),
                           (uint8_t)((cap + 1) >> 14)};
    // Patches one byte of the good file. Resealing tests the field check alone; without it, the
    // checksum has to catch the change.
    auto patched = [&](size_t at, uint8_t value, bool reseal) {
        Bytes b = good;
        b[at] = value;
        if (reseal) seal(b);
        return b;
    };
    struct Case {
        const char *name;
        Bytes bytes;
    } cases[] = {
        {"bad magic", patched(0, 'X', true)},
        {"newer format version", patched(4, kReplayFormatVersion + 1, true)},
        {"a flipped byte in the runs", patched(30, good[30] ^ 4, false)},
        {"a flipped checksum byte", patched(good.size() - 1, good.back() ^ 1, false)},
        {"frame rate 0",
         [&] {
             // Bytes 12 and 13 together hold the frame rate, so both are zeroed before resealing.
             Bytes b = patched(12, 0, false);
             b[13] = 0;
             seal(b);
             return b;
         }()},
        {"unknown flag", patched(15, 0x80, true)},
        {"frame count over the cap", fileWith(cap + 1, {0x80, overCap[0], overCap[1], overCap[2]})},
        {"frame count near 2^32", fileWith(0xffffffffu, {0x80, 0x7f})},
        {"run longer than the cap", fileWith(cap, {0x80, overCap[0], overCap[1], overCap[2]})},
        {"runs summing past the frame count", fileWith(10, {0x80, 6, 0x80, 5})},
        {"two full-length runs",
         [&] {
             Bytes full = {0x80, (uint8_t)(0x80 | (cap & 0x7f)), (uint8_t)(0x80 | ((cap >> 7) & 0x7f)),
                           (uint8_t)(cap >> 14)};
             Bytes twice = full;
             twice.insert(twice.end(), full.begin(), full.end());
             return fileWith(cap, twice);
         }()},
        {"runs wrapping 2^32 round onto the frame count",
         [&] {
             // 19884 full-length runs and one of 24296 frames sum to 2^32 + 1000.
             const Bytes full = {0x80, (uint8_t)(0x80 | (cap & 0x7f)), (uint8_t)(0x80 | ((cap >> 7) & 0x7f)),
                                 (uint8_t)(cap >> 14)};
             Bytes runs;
             for (int i = 0; i < 19884; ++i) runs.insert(runs.end(), full.begin(), full.end());
             runs.insert(runs.end(), {0x80, 0xe8, 0xbd, 0x01});  // 24296
             return fileWith(1000, runs);
         }()},
        {"runs short of the frame count", fileWith(10, {0x80, 9})},
        {"frames but no runs", fileWith(1, {})},
        {"run of 0 frames", fileWith(0, {0x80, 0})},
        {"number of five bytes", fileWith(1, {0x80, 0x81, 0x80, 0x80, 0x80, 0x00})},
        {"count cut short", fileWith(200, {0x80, 0xc8})},
        {"press byte missing", fileWith(1, {0x10})},
        {"unknown press bit", fileWith(1, {0x10, 0x20})},
        {"unknown axis bit", fileWith(1, {0x20, 0x10})},
        {"axis beyond 16 bits", fileWith(1, {0x20, 0x01, 0x80, 0x80, 0x04})},  // 32768
        {"axis below 16 bits", fileWith(1, {0x20, 0x01, 0x81, 0x80, 0x04})},   // -32769
        {"flick y missing", fileWith(1, {0x40, 0x02})},
    };
    for (const Case &c : cases) {
        Replay out = untouched();
        EXPECT_FALSE(decodeExact(c.bytes, out)) << c.name;
        expectSame(untouched(), out);
    }
    // The hand-made files are otherwise well formed.
    Replay out;
    // With a frame count of 11, the runs of 6 and 5 add up exactly and decode. With 10, the same
    // runs were refused.
    EXPECT_TRUE(decodeExact(fileWith(11, {0x80, 6, 0x80, 5}), out));
    // The axis numbers fit a zigzag mapping: 65534 (fe ff 03) gives 32767, while 65536 and 65537
    // would give 32768 and -32769, both refused above.
    EXPECT_TRUE(decodeExact(fileWith(1, {0x20, 0x01, 0xfe, 0xff, 0x03}), out));  // 32767
    EXPECT_EQ(32767, out.frames[0].axes[0]);
}

// Three minutes of keyboard play as the campaign's solutions play: keys
// held for a fraction of a second at a time, a flick every couple of
// seconds, a rewind now and then.
TEST(ReplayFile, ThreeMinutesOfKeyboardPlayStayUnder8KB)
{
    Replay r;
    // A fixed seed keeps the generated play, and so the encoded size, the same on every run.
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const uint8_t keys[3] = {0, kHeldLeft, kHeldRight};
    // 10800 frames are three minutes at 60 frames a second. The last burst may overshoot, and
    // resize trims it back.
    while (r.frames.size() < 10800) {
        if (next(40) == 0) {
            add(r, input(kHeldRewind, kPressRewind), 1);
            add(r, input(kHeldRewind), 20 + (int)next(60));
            add(r, input(0, kPressResume), 1);
        }
        // Flicks span dx from -300 to 299 and dy from -399 to 0.
        if (next(4) == 0) add(r, input(0, kPressFlick, 0, 0, (int16_t)(next(600) - 300), (int16_t)-next(400)), 1);
        add(r, input(keys[next(3)]), 1 + (int)next(40));
    }
    r.frames.resize(10800);
    Bytes bytes;
    ASSERT_TRUE(encodeReplay(r, bytes));
    EXPECT_LT(bytes.size(), 8192u);
    std::printf("3 minutes of keyboard play: %zu bytes\n", bytes.size());
}
