// Reading PVR files: both header forms, refused pixel types, truncated and
// lying files, and PVRTC blocks decoded to colours worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/PvrLoader.h"

namespace {

void putWord(std::vector<uint8_t> &v, uint32_t w)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// A file with the given header fields (52 bytes, or 44 for the old form)
// followed by `data`.
std::vector<uint8_t> makePvr(uint32_t headerSize, uint32_t width, uint32_t height, uint32_t flags, uint32_t bpp,
                             const std::vector<uint8_t> &data, uint32_t mipmaps = 0, uint32_t alphaMask = 0xFF)
{
    std::vector<uint8_t> f;
    putWord(f, headerSize);
    putWord(f, height);
    putWord(f, width);
    putWord(f, mipmaps);
    putWord(f, flags);
    putWord(f, static_cast<uint32_t>(data.size()));
    putWord(f, bpp);
    putWord(f, 0xFF000000);
    putWord(f, 0x00FF0000);
    putWord(f, 0x0000FF00);
    putWord(f, alphaMask);
    if (headerSize == 52) {
        putWord(f, PVR_MAGIC);
        putWord(f, 1);
    }
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Decodes with the loader's printed lines captured. The file is copied to a
// block of exactly its size so that the sanitizer build catches any read
// past its end (a vector may hold spare capacity behind its last byte).
bool decodeCapturing(const std::vector<uint8_t> &file, PvrPixels *out, std::string *printed, uint32_t level = 0)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
    if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
    testing::internal::CaptureStdout();
    bool ok = decodePvrLevel(exact.get(), file.size(), level, out);
    *printed = testing::internal::GetCapturedStdout();
    return ok;
}

std::vector<uint8_t> pixel(const PvrPixels &p, uint32_t x, uint32_t y)
{
    const uint8_t *q = &p.rgba[(y * p.width + x) * 4];
    return {q[0], q[1], q[2], q[3]};
}

const char *const kNotValid = "PVRTTextureLoadFromPointer failed: not a valid pvr.\n";

}  // namespace

TEST(PvrHeader, OldHeaderLoadsWithWarningAndComesBackInCurrentForm)
{
    const std::vector<uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80};
    std::vector<uint8_t> file = makePvr(44, 2, 1, PVR_RGBA8888, 32, rgba);
    PvrHeader h;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(parsePvrHeader(file.data(), file.size(), &h));
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "PVRTTextureLoadFromPointer warning: this is an old pvr - you can use PVRTexTool to update its header.\n");
    EXPECT_EQ(h.magic, PVR_MAGIC);
    EXPECT_EQ(h.surfaceCount, 1u);
    EXPECT_EQ(h.width, 2u);

    PvrPixels p;
    std::string printed;
    ASSERT_TRUE(decodeCapturing(file, &p, &printed));
    EXPECT_EQ(p.rgba, rgba);  // data starts right after the 44 bytes
}

TEST(PvrHeader, CurrentHeaderWithoutSurfaceCountUsesOneOrSixForCubeMaps)
{
    struct Case {
        uint32_t flags;
        uint32_t surfaces;
    } cases[] = {{PVR_RGBA8888, 1}, {PVR_RGBA8888 | PVR_FLAG_CUBEMAP, 6}};
    for (const Case &c : cases) {
        std::vector<uint8_t> file = makePvr(52, 1, 1, c.flags, 32, {1, 2, 3, 4});
        file[48] = 0;  // surface count 0
        PvrHeader h;
        ASSERT_TRUE(parsePvrHeader(file.data(), file.size(), &h));
        EXPECT_EQ(h.surfaceCount, c.surfaces);
    }
}

TEST(PvrHeader, RefusedPixelTypesPrintTheirMessage)
{
    struct Case {
        uint32_t flags;
        uint32_t bpp;
        const char *message;
    } cases[] = {
        {PVR_RGB555, 16, "PVRTTextureLoadFromPointer failed: pixel type OGL_RGB_555 not supported.\n"},
        {0x05, 16, "PVRTTextureLoadFromPointer failed: pixel type not supported.\n"},
        {PVR_RGBA8888 | PVR_FLAG_TWIDDLED, 32, "PVRTTextureLoadFromPointer failed: texture should be untwiddled.\n"},
        {PVR_PVRTC4_LEGACY | PVR_FLAG_TWIDDLED, 4,
         "PVRTTextureLoadFromPointer failed: texture should be untwiddled.\n"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file = makePvr(52, 8, 8, c.flags, c.bpp, std::vector<uint8_t>(256, 0));
        PvrPixels p;
        std::string printed;
        EXPECT_FALSE(decodeCapturing(file, &p, &printed)) << c.message;
        EXPECT_EQ(printed, c.message);
    }
}

TEST(PvrHeader, TruncatedOrLyingFilesFailCleanly)
{
    // 4 x 4 RGBA 8888 with two mipmap levels below: 64 + 16 + 4 bytes.
    const std::vector<uint8_t> good =
        makePvr(52, 4, 4, PVR_RGBA8888 | PVR_FLAG_MIPMAPS, 32, std::vector<uint8_t>(84, 7), 2);
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        uint32_t level;
    };
    std::vector<Case> cases = {
        {"empty", {}, 0},
        {"shorter than the old header", std::vector<uint8_t>(good.begin(), good.begin() + 43), 0},
        {"current header cut", std::vector<uint8_t>(good.begin(), good.begin() + 51), 0},
        {"no pixel data", std::vector<uint8_t>(good.begin(), good.begin() + 52), 0},
        {"level 0 one byte short", std::vector<uint8_t>(good.begin(), good.begin() + 52 + 63), 0},
        {"last mipmap one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), 2},
        {"header size neither 44 nor 52", makePvr(48, 1, 1, PVR_RGBA8888, 32, {0, 0, 0, 0}), 0},
        // The header understates the bits per pixel: 16 bytes for a 4 x 4 RGBA 8888 image.
        {"bit count too small for the type", makePvr(52, 4, 4, PVR_RGBA8888, 8, std::vector<uint8_t>(16, 1)), 0},
        // An 8 x 8 two-bit level covers 16 x 8 pixels of blocks: 32 bytes, not 16.
        {"old 2 bpp code with narrow padding", makePvr(52, 8, 8, PVR_PVRTC2_LEGACY, 2, std::vector<uint8_t>(16, 1)), 0},
        {"huge size", makePvr(52, 0x40000000, 0x40000000, PVR_RGBA8888, 32, std::vector<uint8_t>(64, 1)), 0},
        // Morton order only covers power-of-two grids: 24 x 24 would index block 51 of 36.
        {"PVRTC side not a power of two",
         makePvr(52, 24, 24, PVR_PVRTC4 | PVR_FLAG_TWIDDLED, 4, std::vector<uint8_t>(288, 1)), 0},
    };
    for (const Case &c : cases) {
        PvrPixels p;
        std::string printed;
        EXPECT_FALSE(decodeCapturing(c.file, &p, &printed, c.level)) << c.what;
        EXPECT_EQ(printed, kNotValid) << c.what;
    }
    PvrPixels p;
    std::string printed;
    ASSERT_TRUE(decodeCapturing(good, &p, &printed, 2));
    EXPECT_EQ(p.width, 1u);
    EXPECT_EQ(pixel(p, 0, 0), (std::vector<uint8_t>{7, 7, 7, 7}));
}

TEST(PvrLevels, PaddedSizesFollowTheBlockRules)
{
    PvrHeader h = {};
    h.width = h.height = 256;
    struct Case {
        uint32_t type;
        uint32_t level;
        size_t bytes;
    } cases[] = {
        {PVR_PVRTC4, 0, 32768},     {PVR_PVRTC4, 8, 32},  // 1 x 1 still takes an 8 x 8 block area
        {PVR_PVRTC2, 6, 32},                              // 4 x 4 at 2 bpp: 2 x 16 x 8 / 8
        {PVR_PVRTC2_LEGACY, 6, 32}, {PVR_RGB565, 0, 131072}, {PVR_RGB888, 1, 49152}, {PVR_A8, 8, 1},
    };
    for (const Case &c : cases) {
        h.flags = c.type;
        EXPECT_EQ(pvrLevelSize(h, c.level), c.bytes) << std::hex << c.type << " level " << c.level;
    }
}

TEST(PvrUncompressed, EveryLoadableTypeExpandsToRgba)
{
    struct Case {
        uint32_t type;
        uint32_t bpp;
        std::vector<uint8_t> data;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {PVR_RGBA4444, 16, {0x4F, 0xF0}, {255, 0, 68, 255}},  // 0xF04F
        {PVR_RGBA5551, 16, {0x01, 0xF8}, {255, 0, 0, 255}},   // 0xF801
        {PVR_RGB565, 16, {0xE0, 0x07}, {0, 255, 0, 255}},     // 0x07E0
        {PVR_RGBA8888, 32, {1, 2, 3, 4}, {1, 2, 3, 4}},      {PVR_BGRA8888, 32, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {PVR_RGB888, 24, {9, 8, 7}, {9, 8, 7, 255}},         {PVR_I8, 8, {77}, {77, 77, 77, 255}},
        {PVR_AI88, 16, {77, 20}, {77, 77, 77, 20}},          {PVR_A8, 8, {33}, {255, 255, 255, 33}},
    };
    for (const Case &c : cases) {
        PvrPixels p;
        std::string printed;
        ASSERT_TRUE(decodeCapturing(makePvr(52, 1, 1, c.type, c.bpp, c.data), &p, &printed)) << std::hex << c.type;
        EXPECT_EQ(p.rgba, c.rgba) << std::hex << c.type;
    }
}

namespace {

// An 8 x 8 four-bit image (2 x 2 blocks); blocks[i] = {modulation, colour}
// in data order (Morton order: block y in the low bit).
std::vector<uint8_t> pvrtcFile(uint32_t type, uint32_t width, const std::vector<std::pair<uint32_t, uint32_t>> &blocks)
{
    std::vector<uint8_t> data;
    for (const auto &b : blocks) {
        putWord(data, b.first);
        putWord(data, b.second);
    }
    return makePvr(52, width, 8, type | PVR_FLAG_TWIDDLED, type == PVR_PVRTC2 ? 2 : 4, data, 0, 1);
}

const uint32_t kOpaqueRedA = 0x8000 | (31u << 10);        // A: RGB 5-5-4, red 31
const uint32_t kOpaqueBlueB = 0x80000000u | (31u << 16);  // B: RGB 5-5-5, blue 31
const uint32_t kOpaqueBlackA = 0x8000;
const uint32_t kOpaqueWhiteB = 0xFFFF0000u;

}  // namespace

TEST(PvrtcDecode, FourBitModulationWeightsBlendTheTwoColours)
{
    // Row 0 of every block holds the values 0, 1, 2, 3.
    const uint32_t modulation = 0u | 1u << 2 | 2u << 4 | 3u << 6;
    const uint32_t colour = kOpaqueRedA | kOpaqueBlueB;
    PvrPixels p;
    std::string printed;
    ASSERT_TRUE(decodeCapturing(
        pvrtcFile(PVR_PVRTC4, 8,
                  {{modulation, colour}, {modulation, colour}, {modulation, colour}, {modulation, colour}}),
        &p, &printed));
    // Weights 0, 3/8, 5/8, 1 of colour B.
    EXPECT_EQ(pixel(p, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(p, 1, 0), (std::vector<uint8_t>{159, 0, 95, 255}));
    EXPECT_EQ(pixel(p, 2, 0), (std::vector<uint8_t>{95, 0, 159, 255}));
    EXPECT_EQ(pixel(p, 3, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(p, 5, 5), (std::vector<uint8_t>{255, 0, 0, 255}));  // row 1 holds value 0

    // Mode bit set: value 2 is half way and punches alpha to 0.
    ASSERT_TRUE(decodeCapturing(
        pvrtcFile(
            PVR_PVRTC4, 8,
            {{modulation, colour | 1}, {modulation, colour | 1}, {modulation, colour | 1}, {modulation, colour | 1}}),
        &p, &printed));
    EXPECT_EQ(pixel(p, 1, 0), (std::vector<uint8_t>{127, 0, 127, 255}));
    EXPECT_EQ(pixel(p, 2, 0), (std::vector<uint8_t>{127, 0, 127, 0}));
}

TEST(PvrtcDecode, TranslucentColourModeExpandsAlphaAndChannels)
{
    // A: ARGB 3-4-4-3 with alpha 3 and red 15 -> 5-bit red 31, 4-bit alpha 6.
    const uint32_t colour = (3u << 12) | (15u << 8) | kOpaqueBlueB;
    PvrPixels p;
    std::string printed;
    ASSERT_TRUE(
        decodeCapturing(pvrtcFile(PVR_PVRTC4, 8, {{0, colour}, {0, colour}, {0, colour}, {0, colour}}), &p, &printed));
    EXPECT_EQ(pixel(p, 4, 4), (std::vector<uint8_t>{255, 0, 0, 102}));
}

TEST(PvrtcDecode, ColoursBlendBilinearlyBetweenBlockCentresAndWrap)
{
    // Block (0, 0) red, block (1, 0) green, the others black; all modulation 0.
    const uint32_t greenA = 0x8000 | (31u << 5);
    PvrPixels p;
    std::string printed;
    // Data order: (0,0), (0,1), (1,0), (1,1).
    ASSERT_TRUE(decodeCapturing(
        pvrtcFile(PVR_PVRTC4, 8, {{0, kOpaqueRedA}, {0, kOpaqueBlackA}, {0, greenA}, {0, kOpaqueBlackA}}), &p,
        &printed));
    EXPECT_EQ(pixel(p, 2, 2), (std::vector<uint8_t>{255, 0, 0, 255}));    // centre of block (0, 0)
    EXPECT_EQ(pixel(p, 6, 2), (std::vector<uint8_t>{0, 255, 0, 255}));    // centre of block (1, 0)
    EXPECT_EQ(pixel(p, 2, 6), (std::vector<uint8_t>{0, 0, 0, 255}));      // centre of block (0, 1)
    EXPECT_EQ(pixel(p, 4, 2), (std::vector<uint8_t>{127, 127, 0, 255}));  // half way red to green
    // Pixel (0, 0) lies between the centres of the last and the first blocks
    // in both directions: a quarter of (0, 0) red, a quarter of (1, 0) green.
    EXPECT_EQ(pixel(p, 0, 0), (std::vector<uint8_t>{63, 63, 0, 255}));
}

TEST(PvrtcDecode, TwoBitModesDirectAndInterpolated)
{
    const uint32_t colour = kOpaqueBlackA | kOpaqueWhiteB;
    // Stored values of interpolated mode: value i at bits 2i; all set to `v`.
    auto allValues = [](uint32_t v) {
        uint32_t bits = 0;
        for (int i = 0; i < 16; ++i) bits |= v << (2 * i);
        return bits;
    };
    struct Case {
        const char *what;
        uint32_t modulation, colour;
        uint32_t x, y;
        uint8_t grey;
    } cases[] = {
        // Direct mode: one bit per pixel, bit y * 8 + x.
        {"direct bit set", 1u << 9, colour, 1, 1, 255},
        {"direct bit clear", 1u << 9, colour, 2, 1, 0},
        // Interpolated, all values 2 (weight 5); the first value's bit 0 is
        // replaced by its bit 1, so pixel (0, 0) holds 3 (weight 8).
        {"stored value", allValues(2), colour | 1, 2, 0, 159},
        {"first value rewritten", allValues(2), colour | 1, 0, 0, 255},
        {"four neighbours (8 + 5 + 5 + 5 + 2) / 4 = 6", allValues(2), colour | 1, 1, 0, 191},
        {"four neighbours all 5", allValues(2), colour | 1, 3, 0, 159},
        // First value 1 flags one-direction interpolation; bit 20 clear means
        // horizontal and is then replaced by bit 21 (value 10 becomes 3).
        {"horizontal only (0 + 5 + 1) / 2 = 3", (allValues(2) & ~3u) | 1u, colour | 1, 1, 0, 95},
        {"bit 20 takes bit 21", (allValues(2) & ~3u) | 1u, colour | 1, 4, 2, 255},
        // Bit 20 set with value 1 in the first slot: vertical only.
        {"vertical only (5 + 5 + 1) / 2 = 5", (allValues(2) & ~3u & ~(3u << 20)) | 1u | (1u << 20), colour | 1, 1, 0,
         159},
    };
    for (const Case &c : cases) {
        PvrPixels p;
        std::string printed;
        ASSERT_TRUE(decodeCapturing(pvrtcFile(PVR_PVRTC2, 16,
                                              {{c.modulation, c.colour},
                                               {c.modulation, c.colour},
                                               {c.modulation, c.colour},
                                               {c.modulation, c.colour}}),
                                    &p, &printed))
            << c.what;
        EXPECT_EQ(pixel(p, c.x, c.y), (std::vector<uint8_t>{c.grey, c.grey, c.grey, 255})) << c.what;
    }
}

TEST(PvrtcDecode, ImagesSmallerThanABlockDecodeFromPaddedData)
{
    // 4 x 4 at 4 bpp reads an 8 x 8 block area (four blocks, 32 bytes).
    const uint32_t colour = kOpaqueRedA | kOpaqueBlueB;
    std::vector<uint8_t> file = pvrtcFile(
        PVR_PVRTC4, 8, {{0xFFFFFFFF, colour}, {0xFFFFFFFF, colour}, {0xFFFFFFFF, colour}, {0xFFFFFFFF, colour}});
    file[4] = 4;  // height
    file[8] = 4;  // width
    PvrPixels p;
    std::string printed;
    ASSERT_TRUE(decodeCapturing(file, &p, &printed));
    ASSERT_EQ(p.rgba.size(), 4u * 4 * 4);
    EXPECT_EQ(pixel(p, 3, 3), (std::vector<uint8_t>{0, 0, 255, 255}));
}
