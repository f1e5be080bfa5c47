// The texture manager without GL: decoding, registration, sub-textures and
// coordinate editing.
#include <gtest/gtest.h>

#include <cstdio>

#include "RenderFixtures.h"
#include "render/PvrLoader.h"
#include "render/TextureManager.h"
#include "toolkit/PvrWriter.h"
#include "util/FileUtil.h"

namespace {

class TextureTest : public ::testing::Test {
protected:
    // Headless mode decodes images without uploading them, which is why the tests expect uploaded
    // 0 and glName 0.
    void SetUp() override
    {
        setRendererHeadless(true);
        makeDirectory("tex");
    }
};

// Compares all four corners in the order TL, BL, BR, TR, and names the corner that differs.
void expectCoords(const Texture *t, const float u[4], const float v[4])
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(t->u[k], u[k]) << "u corner " << k;
        EXPECT_FLOAT_EQ(t->v[k], v[k]) << "v corner " << k;
    }
}

// Encodes a solid w x h image as RGBA8888 PVR bytes and writes them to path. It returns false only
// if encoding fails, so callers can assert on it.
bool writePvr(const char *path, uint32_t w, uint32_t h)
{
    std::vector<uint8_t> file;
    std::vector<uint8_t> rgba = solidRgba(w, h, 10, 20, 30, 255);
    if (!encodePvr(rgba.data(), w, h, PVR_RGBA8888, false, true, &file)) return false;
    writeFile(path, std::string(file.begin(), file.end()));
    return true;
}

}  // namespace

// Each image kind decodes to its own size, bit depth (32 for RGBA and PVR, 24 for RGB, 8 for a
// palette) and alpha flag. A palette with a transparent entry counts as having alpha. No texture
// has been uploaded, has a pending surface or has a parent.
TEST_F(TextureTest, DecodesImageKindsHeadless)
{
    ASSERT_TRUE(writeTestPng("tex/rgba.png", 4, 2, PNG_FORMAT_RGBA, solidRgba(4, 2, 1, 2, 3, 128)));
    ASSERT_TRUE(writeTestPng("tex/rgb.png", 3, 5, PNG_FORMAT_RGB, std::vector<uint8_t>(3 * 5 * 3, 7)));
    const std::vector<uint8_t> palette = {255, 0, 0, 255, 0, 255, 0, 0};  // second entry transparent
    ASSERT_TRUE(writeTestPng("tex/pal.png", 2, 2, PNG_FORMAT_RGBA_COLORMAP, {0, 1, 1, 0}, palette));
    ASSERT_TRUE(writePvr("tex/plain.pvr", 16, 8));
    ASSERT_TRUE(writePvr("tex/named.pvrx", 8, 8));  // ".pvr" anywhere in the name picks the PVR path

    struct Case {
        const char *name;
        uint32_t width, height, bpp;
        bool alpha;
    } cases[] = {
        {"tex/rgba.png", 4, 2, 32, true},   {"tex/rgb.png", 3, 5, 24, false},   {"tex/pal.png", 2, 2, 8, true},
        {"tex/plain.pvr", 16, 8, 32, true}, {"tex/named.pvrx", 8, 8, 32, true},
    };
    // In v, upright runs 0, 1, 1, 0, putting the top row at v 0. Flipped swaps top and bottom.
    const float upright[4] = {0, 0, 1, 1}, vUpright[4] = {0, 1, 1, 0}, vFlipped[4] = {1, 0, 0, 1};
    for (const Case &c : cases) {
        Texture *t = getTexture(c.name);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_STREQ(t->name, c.name);
        EXPECT_EQ(t->width, c.width) << c.name;
        EXPECT_EQ(t->height, c.height) << c.name;
        EXPECT_EQ(t->bitsPerPixel, c.bpp) << c.name;
        EXPECT_EQ(t->hasAlpha != 0, c.alpha) << c.name;
        EXPECT_EQ(t->uploaded, 0) << c.name;
        EXPECT_EQ(t->glName, 0u) << c.name;
        EXPECT_EQ(t->pendingSurface, nullptr) << c.name;
        EXPECT_EQ(t->parent, nullptr) << c.name;
        // PVR images are stored bottom row first, so they come back flipped.
        expectCoords(t, upright, strstr(c.name, ".pvr") ? vFlipped : vUpright);
    }
}

// getTexture keeps one record per name: a repeat request returns the same pointer with the same
// serial, and the count grows by one.
TEST_F(TextureTest, LoadsOnceAndForgetsFailures)
{
    ASSERT_TRUE(writeTestPng("tex/once.png", 2, 2, PNG_FORMAT_RGBA, solidRgba(2, 2, 0, 0, 0, 255)));
    int before = textureCount();
    Texture *first = getTexture("tex/once.png");
    ASSERT_NE(first, nullptr);
    uint32_t serial = first->serial;
    EXPECT_EQ(getTexture("tex/once.png"), first);
    EXPECT_EQ(first->serial, serial);
    EXPECT_EQ(textureCount(), before + 1);

    // A missing file logs "not found" on every request, two requests here and two messages.
    // Unreadable files log a message specific to the decoder their name picks. None of the
    // failures adds a record.
    LogCapture log("missing.log");
    EXPECT_EQ(getTexture("tex/none.png"), nullptr);
    EXPECT_EQ(getTexture("tex/none.png"), nullptr);
    writeFile("tex/junk.png", "not an image");
    writeFile("tex/junk.pvr.png", "not a pvr either, long enough to pass a size check...");
    EXPECT_EQ(getTexture("tex/junk.png"), nullptr);
    EXPECT_EQ(getTexture("tex/junk.pvr.png"), nullptr);
    std::string text = log.text();
    EXPECT_EQ(countOf(text, "[ERROR] Texture file not found : tex/none.png"), 2);
    EXPECT_EQ(countOf(text, "Loading failed (tex/junk.png)"), 1);
    EXPECT_EQ(countOf(text, "[ERROR] Loading PVR texture failed (tex/junk.pvr.png)"), 1);
    EXPECT_EQ(textureCount(), before + 1);

    // A failure is not remembered: once the file exists the next request loads it.
    ASSERT_TRUE(writeTestPng("tex/none.png", 2, 2, PNG_FORMAT_RGBA, solidRgba(2, 2, 0, 0, 0, 255)));
    EXPECT_NE(getTexture("tex/none.png"), nullptr);
}

TEST_F(TextureTest, SplitGridCellsSpanTheWholeImage)
{
    // The third argument becomes glName, which every cell inherits, as checked below.
    Texture sheet = makeTexture(256, 256, 3);
    cropCoords(&sheet, 0.5f, 0, 0, 0);  // the source's own coordinates do not matter
    // The arguments are columns, rows, cell width and cell height. Cell coordinates come from
    // pixel positions in the whole image, whatever crop the sheet carries. Cell 9 spans pixels 32
    // to 64 of 256, which gives u and v from 0.125 to 0.25.
    Texture *cells = splitGrid(&sheet, 8, 8, 32, 32);
    ASSERT_NE(cells, nullptr);
    const Texture &cell = cells[9];  // row 1, column 1
    const float u[4] = {0.125f, 0.125f, 0.25f, 0.25f}, v[4] = {0.125f, 0.25f, 0.25f, 0.125f};
    expectCoords(&cell, u, v);
    EXPECT_EQ(cell.width, 32u);
    EXPECT_EQ(cell.parent, &sheet);
    EXPECT_EQ(cell.glName, 3u);
    // The last cell, row 7 and column 7, reaches the image edge at exactly 1.0.
    EXPECT_EQ(cells[63].u[CornerTopRight], 1.0f);
    EXPECT_EQ(cells[63].v[CornerBottomLeft], 1.0f);

    // Cells of a cell draw from the original sheet.
    Texture *inner = splitGrid(&cells[9], 2, 1, 16, 32);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner[1].parent, &sheet);
    EXPECT_FLOAT_EQ(inner[1].u[CornerTopLeft], 0.5f);
    freeTextureArray(inner);
    freeTextureArray(cells);

    // A zero count, cells larger than the image and a null source each give null rather than a
    // partial array.
    EXPECT_EQ(splitGrid(&sheet, 0, 8, 32, 32), nullptr);
    EXPECT_EQ(splitGrid(&sheet, 8, 8, 512, 32), nullptr);  // cells larger than the image
    EXPECT_EQ(splitGrid(nullptr, 8, 8, 32, 32), nullptr);
}

// Going by the crop cases, cropCoords takes the amounts cut from the left, top, right and bottom.
// Cutting 0.3 from the right leaves u ending at 0.7, and cutting 0.4 from the bottom leaves v
// ending at 0.6. setCoordsRegion sets the rectangle directly.
TEST_F(TextureTest, CoordinateEditing)
{
    struct Case {
        const char *name;
        void (*edit)(Texture *);
        float u[4], v[4];  // TL, BL, BR, TR
    } cases[] = {
        {"crop right half", [](Texture *t) { cropCoords(t, 0, 0, 0.5f, 0); }, {0, 0, 0.5f, 0.5f}, {0, 1, 1, 0}},
        {"crop all sides",
         [](Texture *t) { cropCoords(t, 0.1f, 0.2f, 0.3f, 0.4f); },
         {0.1f, 0.1f, 0.7f, 0.7f},
         {0.2f, 0.6f, 0.6f, 0.2f}},
        {"region",
         [](Texture *t) { setCoordsRegion(t, 0.25f, 0.5f, 0.75f, 1.0f); },
         {0.25f, 0.25f, 0.75f, 0.75f},
         {0.5f, 1, 1, 0.5f}},
        // A quarter turn clockwise: the top-left corner shows what was bottom-left.
        {"rotate", rotateCoords, {0, 1, 1, 0}, {1, 1, 0, 0}},
        {"rotate four times",
         [](Texture *t) {
             for (int i = 0; i < 4; ++i) rotateCoords(t);
         },
         {0, 0, 1, 1},
         {0, 1, 1, 0}},
        {"flip vertical", flipCoordsVertical, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {"flip horizontal", flipCoordsHorizontal, {1, 1, 0, 0}, {0, 1, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case edits a fresh 64x64 texture, so the edits never pile up across cases.
        Texture t = makeTexture(64, 64);
        c.edit(&t);
        expectCoords(&t, c.u, c.v);
    }
}

TEST_F(TextureTest, CloneAndRenderTexture)
{
    // The clone keeps the source's glName 9 and its size, but it is a separate allocation that
    // freeTexture releases.
    Texture source = makeTexture(32, 16, 9);
    Texture *copy = cloneTexture(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->glName, 9u);
    EXPECT_EQ(copy->width, 32u);
    freeTexture(copy);

    int before = textureCount();
    // A render texture is 24-bit with no alpha and is registered under its name, so getTexture
    // finds it and the count grows by one.
    Texture *target = createRenderTexture("~test-target", 64, 32);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, 64u);
    EXPECT_EQ(target->bitsPerPixel, 24u);
    EXPECT_EQ(target->hasAlpha, 0);
    const float u[4] = {0, 0, 1, 1}, v[4] = {1, 0, 0, 1};  // screen copies are stored bottom row first
    expectCoords(target, u, v);
    EXPECT_EQ(getTexture("~test-target"), target);
    EXPECT_EQ(textureCount(), before + 1);
    // A second one under the same name is handed out but not registered.
    Texture *second = createRenderTexture("~test-target", 8, 8);
    EXPECT_NE(second, target);
    EXPECT_EQ(getTexture("~test-target"), target);
    EXPECT_EQ(textureCount(), before + 1);
    freeTexture(second);
}

// reloadAllTextures keeps each record at the same address, raises its serial and resets
// coordinates to how the file loads: upright for PNG, flipped for PVR. This undoes the crop and
// the rotation made below.
TEST_F(TextureTest, ReloadKeepsRecordsAndResetsCoordinates)
{
    ASSERT_TRUE(writeTestPng("tex/reload.png", 4, 4, PNG_FORMAT_RGBA, solidRgba(4, 4, 9, 9, 9, 255)));
    ASSERT_TRUE(writePvr("tex/reload.pvr", 8, 8));
    Texture *png = getTexture("tex/reload.png");
    Texture *pvr = getTexture("tex/reload.pvr");
    // The render target joins the set being reloaded alongside the two file textures, and the
    // reload still logs no failure.
    createRenderTexture("~reload-target", 16, 16);
    ASSERT_TRUE(png && pvr);
    cropCoords(png, 0, 0, 0.5f, 0);
    rotateCoords(pvr);
    uint32_t serial = png->serial;

    LogCapture log("reload.log");
    reloadAllTextures();
    std::string text = log.text();
    EXPECT_EQ(countOf(text, "Texture reloading failed!"), 0) << text;
    EXPECT_EQ(countOf(text, "Total textures : " + std::to_string(textureCount())), 1);
    EXPECT_EQ(getTexture("tex/reload.png"), png);
    EXPECT_GT(png->serial, serial);
    const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 1, 0}, vFlipped[4] = {1, 0, 0, 1};
    expectCoords(png, u, v);
    expectCoords(pvr, u, vFlipped);

    // A file that went away stops the reload with one message.
    remove("tex/reload.png");
    LogCapture failing("reload-fail.log");
    reloadAllTextures();
    EXPECT_EQ(countOf(failing.text(), "[ERROR] Texture reloading failed!"), 1);
}
