// Writing PVR files: uncompressed types, PVRTC encoding quality measured
// through the game's own decoder, mipmap chains and refused arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/PvrLoader.h"
#include "toolkit/PvrWriter.h"

namespace {

// A smooth image that tiles (PVRTC blends across the wrap-around edges).
std::vector<uint8_t> smoothImage(int n, bool withAlpha)
{
    std::vector<uint8_t> img(static_cast<size_t>(n) * n * 4);
    // k is 2π/n, so each sine and cosine runs whole periods across n pixels and the image tiles.
    // Colours stay within 128 ± 100 and alpha within 128 ± 120, so no cast wraps.
    const double k = 6.283185307 / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t *p = &img[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = static_cast<uint8_t>(128 + 100 * std::sin(2 * k * x));
            p[1] = static_cast<uint8_t>(128 + 100 * std::cos(3 * k * y));
            p[2] = static_cast<uint8_t>(128 + 90 * std::sin(k * (x + y)));
            p[3] = withAlpha ? static_cast<uint8_t>(128 + 120 * std::cos(k * x) * std::cos(k * y)) : 255;
        }
    return img;
}

// Peak signal-to-noise ratio over the RGB channels (and alpha when asked).
double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, bool alphaOnly)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        bool isAlpha = i % 4 == 3;
        // A channel is skipped unless it is of the kind asked for, so alphaOnly selects index % 4
        // == 3 and otherwise only RGB counts.
        if (isAlpha != alphaOnly) continue;
        double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
        ++count;
    }
    // The 1e-9 keeps identical images from dividing by zero. For example, a mean squared error of
    // 25 gives 10 × log10(65025 / 25) ≈ 34.2 dB.
    return 10 * std::log10(255.0 * 255.0 / (sum / count + 1e-9));
}

bool decode(const std::vector<uint8_t> &file, uint32_t level, PvrPixels *out)
{
    // Captures the loader's printed lines so they stay out of the test output; they are dropped
    // unchecked.
    testing::internal::CaptureStdout();
    bool ok = decodePvrLevel(file.data(), file.size(), level, out);
    testing::internal::GetCapturedStdout();
    return ok;
}

// Little-endian 32-bit header word by index. The top byte is cast first so the shift into bit 31
// is done on an unsigned value.
uint32_t word(const std::vector<uint8_t> &f, int index)
{
    return f[4 * index] | f[4 * index + 1] << 8 | f[4 * index + 2] << 16 |
           static_cast<uint32_t>(f[4 * index + 3]) << 24;
}

}  // namespace

TEST(PvrWriter, UncompressedTypesRoundTripWithinTheirPrecision)
{
    std::vector<uint8_t> img(8 * 8 * 4);
    // The fixed seed makes the random image the same on every run.
    srand(5);
    for (uint8_t &v : img) v = static_cast<uint8_t>(rand() & 0xFF);
    struct Case {
        uint32_t type;
        int maxRgbError;
        int maxAlphaError;
        bool alphaKept;
    } cases[] = {
        {PVR_RGBA8888, 0, 0, true}, {PVR_BGRA8888, 0, 0, true}, {PVR_RGB888, 0, 0, false},
        {PVR_RGB565, 5, 0, false},  {PVR_RGBA4444, 9, 9, true}, {PVR_RGBA5551, 5, 128, true},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file;
        ASSERT_TRUE(encodePvr(img.data(), 8, 8, c.type, false, true, &file)) << std::hex << c.type;
        PvrPixels p;
        ASSERT_TRUE(decode(file, 0, &p)) << std::hex << c.type;
        int worstRgb = 0, worstAlpha = 0;
        for (size_t i = 0; i < img.size(); ++i) {
            int d = std::abs(static_cast<int>(img[i]) - p.rgba[i]);
            if (i % 4 == 3)
                worstAlpha = std::max(worstAlpha, c.alphaKept ? d : std::abs(255 - p.rgba[i]));
            else
                worstRgb = std::max(worstRgb, d);
        }
        EXPECT_LE(worstRgb, c.maxRgbError) << std::hex << c.type;
        EXPECT_LE(worstAlpha, c.maxAlphaError) << std::hex << c.type;
    }
}

TEST(PvrWriter, PvrtcRoundTripStaysCloseOnSmoothImages)
{
    struct Case {
        uint32_t type;
        bool alpha;
        double minRgb;
        double minAlpha;
    } cases[] = {
        {PVR_PVRTC4, false, 34, 0},
        {PVR_PVRTC2, false, 31, 0},
        {PVR_PVRTC4, true, 30, 30},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> img = smoothImage(64, c.alpha);
        std::vector<uint8_t> file;
        ASSERT_TRUE(encodePvr(img.data(), 64, 64, c.type, false, c.alpha, &file));
        // 64 × 64 pixels at 4 bpp is 2048 bytes and at 2 bpp 1024, after the 52-byte header.
        EXPECT_EQ(file.size(), 52u + (c.type == PVR_PVRTC4 ? 2048u : 1024u));
        PvrPixels p;
        ASSERT_TRUE(decode(file, 0, &p));
        EXPECT_GE(psnr(img, p.rgba, false), c.minRgb) << std::hex << c.type;
        if (c.alpha)
            EXPECT_GE(psnr(img, p.rgba, true), c.minAlpha);
        else
            EXPECT_EQ(word(file, 10), 0u);  // alpha mask clear for opaque art
    }
}

TEST(PvrWriter, MipmapChainsGoDownToOnePixel)
{
    std::vector<uint8_t> img(16 * 16 * 4);
    for (size_t i = 0; i < img.size(); i += 4) {
        img[i] = 200;
        img[i + 1] = 100;
        img[i + 2] = 40;
        img[i + 3] = 255;
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(encodePvr(img.data(), 16, 16, PVR_PVRTC4, true, false, &file));
    EXPECT_EQ(word(file, 3), 4u);  // levels below level 0
    EXPECT_TRUE(word(file, 4) & PVR_FLAG_MIPMAPS);
    // 16 × 16 at 4 bpp is 128 bytes. The 8, 4, 2 and 1 pixel levels are each padded to the 8 × 8
    // block area, giving 32 bytes apiece.
    EXPECT_EQ(file.size(), 52u + 128 + 4 * 32);  // 16 x 16, then four levels padded to 8 x 8
    PvrPixels p;
    ASSERT_TRUE(decode(file, 4, &p));
    ASSERT_EQ(p.width, 1u);
    // Uniform colour still passes through PVRTC colour quantisation, so the check allows a small
    // tolerance.
    EXPECT_NEAR(p.rgba[0], 200, 6);
    EXPECT_NEAR(p.rgba[1], 100, 6);
    EXPECT_NEAR(p.rgba[2], 40, 6);

    // Uncompressed types accept non-square sizes. Each side halves but stays at least 1, giving 8,
    // 2 and 1 pixels at 2 bytes each.
    ASSERT_TRUE(encodePvr(img.data(), 4, 2, PVR_RGB565, true, false, &file));
    EXPECT_EQ(word(file, 3), 2u);  // 4 x 2, 2 x 1, 1 x 1
    EXPECT_EQ(file.size(), 52u + 2 * (8 + 2 + 1));
}

TEST(PvrWriter, RefusesWhatCannotBeWritten)
{
    std::vector<uint8_t> img(32 * 16 * 4, 0), file;
    EXPECT_FALSE(encodePvr(img.data(), 32, 16, PVR_PVRTC4, false, false, &file));  // not square
    EXPECT_FALSE(encodePvr(img.data(), 12, 12, PVR_PVRTC4, false, false, &file));  // not a power of two
    EXPECT_FALSE(encodePvr(img.data(), 8, 8, PVR_PVRTC2, false, false, &file));    // below 16 at 2 bpp
    // RGB555 is a pixel type the writer refuses, whatever the size.
    EXPECT_FALSE(encodePvr(img.data(), 4, 4, PVR_RGB555, false, false, &file));
    // A zero width is refused.
    EXPECT_FALSE(encodePvr(img.data(), 0, 4, PVR_RGBA8888, false, false, &file));
}
