// The textures the build ships (read from the release build's data-1
// staging folder) decode with the game's decoder, have the sizes and types
// the game relies on, and keep their sheets laid out where the game looks.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "render/PvrLoader.h"
#include "toolkit/PvrWriter.h"

namespace {

std::string stagedMedia(const std::string &name)
{
    return std::string(QUILLO_BUILD_DIR) + "/stage/data1/media/" + name;
}

// Decodes a shipped PVR; `upright` undoes the bottom-row-first storage of
// textures drawn whole.
bool loadShipped(const std::string &name, bool upright, PvrPixels *out, uint32_t *type)
{
    std::string bytes = readFile(stagedMedia("pvr/" + name + ".pvr"));
    testing::internal::CaptureStdout();
    bool ok = decodePvrLevel(bytes.data(), bytes.size(), 0, out);
    testing::internal::GetCapturedStdout();
    if (!ok) return false;
    PvrHeader h;
    parsePvrHeader(bytes.data(), bytes.size(), &h);
    *type = pvrPixelType(h);
    if (upright) pvrFlipRows(out->rgba.data(), out->width, out->height);
    return true;
}

// Lowest and highest alpha inside a cell of `size` pixels.
void alphaRange(const PvrPixels &p, int cellX, int cellY, int size, int *lo, int *hi)
{
    *lo = 255;
    *hi = 0;
    for (int y = cellY * size; y < (cellY + 1) * size; ++y)
        for (int x = cellX * size; x < (cellX + 1) * size; ++x) {
            int a = p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3];
            *lo = std::min(*lo, a);
            *hi = std::max(*hi, a);
        }
}

}  // namespace

TEST(ShippedTextures, EveryTextureDecodesWithItsSize)
{
    struct Case {
        const char *name;
        uint32_t size;
        uint32_t type;
    } cases[] = {
        {"autumn-leaf-32", 32, PVR_RGBA8888},
        {"back32-512", 512, PVR_PVRTC4},
        {"back32", 256, PVR_PVRTC2},
        {"ball-64-all", 64, PVR_RGBA8888},
        {"clock-64", 64, PVR_RGBA8888},
        {"gui-skin-256", 256, PVR_RGBA8888},
        {"logo-1-256", 256, PVR_RGBA8888},
        {"logo-2-256", 256, PVR_RGBA8888},
        {"phantom-128", 128, PVR_RGBA4444},
        {"star", 64, PVR_RGBA8888},
        {"sun-flare", 128, PVR_PVRTC4},
        {"swirl-128", 128, PVR_RGBA4444},
        {"tavmere-splash-256", 256, PVR_RGBA8888},
        {"tiletest1", 256, PVR_RGBA8888},
    };
    for (const Case &c : cases) {
        PvrPixels p;
        uint32_t type = 0;
        ASSERT_TRUE(loadShipped(c.name, false, &p, &type)) << c.name << " (build the release tree first)";
        EXPECT_EQ(p.width, c.size) << c.name;
        EXPECT_EQ(p.height, c.size) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        int lo, hi;
        alphaRange(p, 0, 0, static_cast<int>(c.size), &lo, &hi);
        EXPECT_GT(hi, 200) << c.name << " is blank";
    }
}

TEST(ShippedTextures, TileAtlasHoldsOpaqueFloorTilesAndTransparentSprites)
{
    PvrPixels p;
    uint32_t type;
    ASSERT_TRUE(loadShipped("tiletest1", true, &p, &type));
    // Cells in tileset order along the "rd" walk; the map draws tiles 1-12
    // opaquely, the star (13) with alpha and the portal (14) additively.
    for (int tile = 1; tile <= 12; ++tile) {
        int lo, hi;
        alphaRange(p, (tile - 1) % 4, (tile - 1) / 4, 64, &lo, &hi);
        EXPECT_EQ(lo, 255) << "tile " << tile;
    }
    for (int tile = 13; tile <= 14; ++tile) {
        int lo, hi;
        alphaRange(p, (tile - 1) % 4, (tile - 1) / 4, 64, &lo, &hi);
        EXPECT_EQ(lo, 0) << "tile " << tile;
        EXPECT_GT(hi, 200) << "tile " << tile;
    }
    // Mipmapped down to 1 x 1 for the zoomed-out editor view.
    std::string bytes = readFile(stagedMedia("pvr/tiletest1.pvr"));
    PvrPixels smallest;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(decodePvrLevel(bytes.data(), bytes.size(), 8, &smallest));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(smallest.width, 1u);
}

TEST(ShippedTextures, SkinSheetCellsMatchTheSkinLayoutAndThePngFallback)
{
    PvrPixels p;
    uint32_t type;
    ASSERT_TRUE(loadShipped("gui-skin-256", false, &p, &type));
    struct Cell {
        int index;
        int minAlpha;
        int maxAlpha;
    } cells[] = {
        {9, 0, 0},       // centre of the open panel frame: nothing drawn
        {12, 255, 255},  // centre of the filled panel: drawn opaque
        {33, 255, 255},  // centre of the button
        {23, 0, 0},      // unused
    };
    for (const Cell &c : cells) {
        int lo, hi;
        alphaRange(p, c.index % 8, c.index / 8, 32, &lo, &hi);
        EXPECT_GE(lo, c.minAlpha) << "cell " << c.index;
        EXPECT_LE(hi, c.maxAlpha) << "cell " << c.index;
    }
    const int icons[] = {6, 7, 14, 15, 22, 38, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int icon : icons) {
        int lo, hi;
        alphaRange(p, icon % 8, icon / 8, 32, &lo, &hi);
        EXPECT_GT(hi, 200) << "icon cell " << icon << " is empty";
    }

    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, stagedMedia("gui-skin-256.png").c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> png(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, png.data(), 0, nullptr));
    EXPECT_EQ(png, p.rgba);
}

TEST(ShippedTextures, BallSheetHasFourFramesInItsCells)
{
    PvrPixels p;
    uint32_t type;
    ASSERT_TRUE(loadShipped("ball-64-all", false, &p, &type));
    for (int frame = 0; frame < 4; ++frame) {
        int lo, hi;
        alphaRange(p, frame % 2, frame / 2, 32, &lo, &hi);
        EXPECT_EQ(lo, 0) << "frame " << frame;  // corners stay clear
        EXPECT_GT(hi, 120) << "frame " << frame;
    }
    const uint8_t *centre = &p.rgba[(16 * 64 + 16) * 4];
    EXPECT_EQ(centre[3], 255);  // the ball body is solid
}
