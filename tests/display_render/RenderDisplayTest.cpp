// The renderer against real GL under Xvfb: recorded frames are executed and
// the pixels read back with glReadPixels.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "level/MapView.h"
#include "level/RTileSet.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "platform/SdlGles.h"
#include "platform/Video.h"
#include "render/Display.h"
#include "render/Font.h"
#include "render/PvrLoader.h"
#include "render/RenderFixtures.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/TextureManager.h"
#include "toolkit/PngWriter.h"
#include "toolkit/PvrWriter.h"
#include "util/ArchiveFS.h"
#include "util/FileUtil.h"

namespace {

struct Pixel {
    int r, g, b;
};

// The pixel at logical (x, y) of the 800 x 480 window (GL rows count from the bottom).
Pixel readPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, 479 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

void expectPixel(int x, int y, int r, int g, int b, int tolerance = 2)
{
    Pixel p = readPixel(x, y);
    EXPECT_NEAR(p.r, r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p.g, g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p.b, b, tolerance) << "at " << x << "," << y;
}

const Colour kRed = {1, 0, 0}, kGreen = {0, 1, 0}, kBlue = {0, 0, 1}, kWhite = {1, 1, 1};

class RenderDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        writeFile("settings.ini", "[vid]\nfullscreen=0\nscreenX=800\nscreenY=480\n");
        ready_ = initDisplay();
        if (!ready_) return;
        setManagedLoop(false);              // no input polling or frame pacing inside the tests
        ArchiveFS::setPlainFallback(true);  // the test images are plain files
        SDL_GLES_SetSwapInterval(0);
    }
    static void TearDownTestSuite()
    {
        if (ready_) shutdownVideo();
    }
    void SetUp() override
    {
        ASSERT_TRUE(ready_) << "no window";
        ASSERT_FALSE(rendererHeadless());
        makeDirectory("img");
        beginFrame();
        setBlendMode(Alpha);
        endFrame();
        beginFrame();
    }

    static bool ready_;
};

bool RenderDisplayTest::ready_ = false;

}  // namespace

TEST_F(RenderDisplayTest, QuadsWithBlendModes)
{
    drawQuad(nullptr, 100, 100, 50, 50, &kRed, 1);
    drawQuad(nullptr, 200, 100, 50, 50, &kWhite, 0.5f);  // half over the black clear
    drawQuad(nullptr, 300, 100, 50, 50, &kRed, 1);
    setBlendMode(Additive);
    drawQuad(nullptr, 300, 100, 50, 50, &kGreen, 1);  // red + green
    setBlendMode(Opaque);
    drawQuad(nullptr, 400, 100, 50, 50, &kBlue, 0.1f);  // alpha ignored without blending
    endFrameWithoutSwap();
    EXPECT_EQ(lastFrameStats().drawCalls, 3);
    expectPixel(125, 125, 255, 0, 0);
    expectPixel(90, 125, 0, 0, 0);
    expectPixel(225, 125, 128, 128, 128, 3);
    expectPixel(325, 125, 255, 255, 0);
    expectPixel(425, 125, 0, 0, 255);
    // The renderer's own clear colour is used at the start of the next frame.
    setClearColour(currentViewport(), 0, 0, 1);
    beginFrame();
    endFrameWithoutSwap();
    expectPixel(125, 125, 0, 0, 255);
    setClearColour(currentViewport(), 0, 0, 0);
}

TEST_F(RenderDisplayTest, TexturesFromPngPaletteAndPvr)
{
    // 2 x 2 RGBA: red, green / blue, white.
    const std::vector<uint8_t> quad = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(writeTestPng("img/quad.png", 2, 2, PNG_FORMAT_RGBA, quad));
    // 3 x 2 RGB: rows are 9 bytes, so a 4-byte row alignment would skew the second row.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0};
    ASSERT_TRUE(writeTestPng("img/odd.png", 3, 2, PNG_FORMAT_RGB, rgb));
    // Palette with a transparent entry.
    const std::vector<uint8_t> palette = {255, 0, 0, 255, 0, 255, 0, 0};
    ASSERT_TRUE(writeTestPng("img/pal.png", 2, 1, PNG_FORMAT_RGBA_COLORMAP, {0, 1}, palette));
    // PVR, stored bottom row first: red on top once drawn.
    std::vector<uint8_t> image = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    pvrFlipRows(image.data(), 2, 2);
    std::vector<uint8_t> pvr;
    ASSERT_TRUE(encodePvr(image.data(), 2, 2, PVR_RGBA8888, false, true, &pvr));
    writeFile("img/two.pvr", std::string(pvr.begin(), pvr.end()));

    Texture *q = getTexture("img/quad.png");
    Texture *odd = getTexture("img/odd.png");
    Texture *pal = getTexture("img/pal.png");
    Texture *two = getTexture("img/two.pvr");
    ASSERT_TRUE(q && odd && pal && two);
    EXPECT_TRUE(q->uploaded && odd->uploaded && pal->uploaded && two->uploaded);
    EXPECT_NE(q->glName, 0u);

    drawQuad(q, 0, 0, 100, 100, &kWhite, 1);
    drawQuad(odd, 150, 0, 300, 200, &kWhite, 1);
    drawQuad(pal, 500, 0, 200, 100, &kWhite, 1);
    drawQuad(two, 0, 200, 100, 100, &kWhite, 1);
    drawQuad(q, 200, 300, 100, 100, &kBlue, 1);  // colour multiplies the texture
    endFrameWithoutSwap();
    expectPixel(20, 20, 255, 0, 0);
    expectPixel(80, 20, 0, 255, 0);
    expectPixel(20, 80, 0, 0, 255);
    expectPixel(80, 80, 255, 255, 255);
    const int oddRow1[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const int oddRow2[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (int c = 0; c < 3; ++c) {
        expectPixel(150 + 50 + 100 * c, 20, oddRow1[c][0], oddRow1[c][1], oddRow1[c][2]);
        expectPixel(150 + 50 + 100 * c, 180, oddRow2[c][0], oddRow2[c][1], oddRow2[c][2]);
    }
    expectPixel(520, 50, 255, 0, 0);
    expectPixel(680, 50, 0, 0, 0);  // transparent entry shows the clear colour
    expectPixel(50, 210, 255, 0, 0);
    expectPixel(50, 290, 0, 255, 0);
    expectPixel(280, 380, 0, 0, 255);  // white texel times blue
    expectPixel(220, 320, 0, 0, 0);    // red texel times blue
}

TEST_F(RenderDisplayTest, ScissorClipsUntilPoppedToTheWholeWindow)
{
    pushScissor(300, 100, 50, 200);
    drawQuad(nullptr, 0, 0, 800, 480, &kGreen, 1);
    popScissor();
    endFrameWithoutSwap();
    expectPixel(320, 200, 0, 255, 0);
    expectPixel(295, 200, 0, 0, 0);
    expectPixel(355, 200, 0, 0, 0);
    expectPixel(320, 95, 0, 0, 0);
    expectPixel(320, 305, 0, 0, 0);

    // Popped to depth 0: the rectangle is the whole window again.
    beginFrame();
    drawQuad(nullptr, 0, 0, 800, 480, &kRed, 1);
    endFrameWithoutSwap();
    expectPixel(5, 5, 255, 0, 0);
    expectPixel(795, 475, 255, 0, 0);
}

TEST_F(RenderDisplayTest, ScreenCopyComesBackUpright)
{
    Texture *fb = createFramebufferTexture();
    ASSERT_NE(fb, nullptr);
    ASSERT_TRUE(fb->uploaded);
    drawQuad(nullptr, 0, 0, 100, 100, &kBlue, 1);
    drawQuad(nullptr, 700, 400, 100, 80, &kRed, 1);
    copyScreenToTexture(fb);
    clearScreen();
    drawQuad(fb, 0, 0, 800, 480, &kWhite, 1);
    endFrameWithoutSwap();
    expectPixel(50, 50, 0, 0, 255);
    expectPixel(750, 440, 255, 0, 0);
    expectPixel(50, 440, 0, 0, 0);
    expectPixel(750, 50, 0, 0, 0);
}

TEST_F(RenderDisplayTest, TransformsAndAlphaTestState)
{
    pushTransform(100, 50, 2, 0);  // scale applies to the translation too
    drawQuad(nullptr, 10, 10, 10, 10, &kGreen, 1);
    popTransform();
    pushTransform(400, 240, 1, 90);  // counter-clockwise on screen
    drawQuad(nullptr, 0, 0, 100, 10, &kRed, 1);
    // left pushed on purpose: endFrame pops what is still outstanding
    endFrameWithoutSwap();
    expectPixel(230, 130, 0, 255, 0);
    expectPixel(215, 130, 0, 0, 0);
    expectPixel(405, 190, 255, 0, 0);
    expectPixel(450, 245, 0, 0, 0);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);

    beginFrame();
    setBlendMode(AlphaTest);
    drawQuad(nullptr, 0, 0, 10, 10, &kWhite, 0.3f);  // below 0.4: discarded
    drawQuad(nullptr, 20, 0, 10, 10, &kWhite, 0.6f);
    endFrameWithoutSwap();
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    expectPixel(5, 5, 0, 0, 0);
    expectPixel(25, 5, 255, 255, 255);

    beginFrame();
    setBlendMode(Alpha);
    endFrameWithoutSwap();
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(RenderDisplayTest, ReloadMakesNewGLTextures)
{
    ASSERT_TRUE(writeTestPng("img/reload.png", 2, 2, PNG_FORMAT_RGBA, solidRgba(2, 2, 0, 255, 0, 255)));
    Texture *t = getTexture("img/reload.png");
    ASSERT_NE(t, nullptr);
    reloadAllTextures();
    EXPECT_TRUE(t->uploaded);
    EXPECT_TRUE(glIsTexture(t->glName));
    beginFrame();
    drawQuad(t, 0, 0, 50, 50, &kWhite, 1);
    endFrameWithoutSwap();
    expectPixel(25, 25, 0, 255, 0);
}

// The shipped data (when the release build has made it): every texture in the
// first archive uploads, and the default font writes legible text. The frame
// is saved as render-text.png in the release build folder for a look.
TEST_F(RenderDisplayTest, ShippedTexturesAndDefaultFont)
{
    const std::string data1 = dataPath("quillo-data-1.pk7");
    if (readFile(data1).empty()) GTEST_SKIP() << "no game data at " << data1;
    ASSERT_TRUE(ArchiveFS::mount(data1.c_str()));

    uint8_t key[ArchiveFS::KeyLength];
    ArchiveFS::archiveKey(key);
    ArchiveFS::Archive archive;
    ASSERT_TRUE(ArchiveFS::openArchive(&archive, data1.c_str(), key, ArchiveFS::KeyLength));
    int textures = 0;
    for (uint32_t i = 0; i < archive.count; ++i) {
        const std::string name = archive.entries[i].name;
        if (name.find(".pvr") == std::string::npos && name.find(".png") == std::string::npos) continue;
        Texture *t = getTexture(name.c_str());
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->uploaded) << name;
        EXPECT_GT(t->width, 0u) << name;
        ++textures;
    }
    ArchiveFS::closeArchive(&archive);
    EXPECT_GT(textures, 0);

    loadDefaultResources();
    Font *font = defaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, (int)kFontGlyphCount);

    beginFrame();
    const char *line = "Quillo 0123 \x80\x81\x82\x83";
    float width = measureText(font, line, 48);
    EXPECT_FLOAT_EQ(drawText(font, line, 20, 40, 48, 1, 1, 1, 1), width);
    drawTextCentred(font, "The quick brown fox", 400, 200, 32, 1, 0.8f, 0.3f, 1);
    endFrameWithoutSwap();

    std::vector<uint8_t> rgba(800 * 480 * 4);
    glReadPixels(0, 0, 800, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Rows come bottom first: flip them for the picture and the checks.
    std::vector<uint8_t> picture(rgba.size());
    for (int y = 0; y < 480; ++y) memcpy(&picture[(size_t)y * 800 * 4], &rgba[(size_t)(479 - y) * 800 * 4], 800 * 4);
    writePng((std::string(QUILLO_BUILD_DIR) + "/render-text.png").c_str(), picture.data(), 800, 480);
    auto brightIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (picture[((size_t)y * 800 + x) * 4] > 200) ++n;
        return n;
    };
    // Ink inside the first line's box, none beside it.
    EXPECT_GT(brightIn(20, 30, 20 + (int)width, 90), 500);
    EXPECT_EQ(brightIn(30 + (int)width, 30, 800, 90), 0);
}

// The play view's tiles draw from a copy of the atlas scaled to their size on
// the screen: each picture lands upright and unmirrored in its own cell, at
// 1:1 with no filtering across quadrant edges or into the neighbouring cell.
TEST_F(RenderDisplayTest, ScaledTilePicturesLandWhereTheAtlasOnesDo)
{
    // A 128 x 64 atlas, stored bottom row first as the game's are: the first
    // tile has red, green / blue, white quadrants, the second is yellow.
    const uint8_t quadrants[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> atlas(128 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            static const uint8_t yellow[4] = {255, 255, 0, 255};
            const uint8_t *c = x >= 64 ? yellow : quadrants[(y >= 32) * 2 + (x >= 32)];
            std::memcpy(&atlas[(y * 128 + x) * 4], c, 4);
        }
    pvrFlipRows(atlas.data(), 128, 64);
    ASSERT_TRUE(writePvrFile("img/tiles.pvr", atlas.data(), 128, 64, PVR_RGBA8888, true, true));
    const std::string text = "<tileset textureName=\"img/tiles.pvr\" tileWidth=\"64\" tileHeight=\"64\" "
                             "orientation=\"rd\"><tile id=\"1\" tag=\"a\"/><tile id=\"2\" tag=\"b\"/></tileset>";
    RTileSet tileset;
    ASSERT_TRUE(tileset.loadFromText(text.data(), text.size(), "test"));
    Texture *sheet = getTexture("img/tiles.pvr");
    ASSERT_NE(sheet, nullptr);
    setTileAtlas(&tileset, sheet);
    assignTileTextures();
    TileMap map(2, 1, &tileset);
    map.setCell(0, 0, 1);
    map.setCell(1, 0, 2);
    MapView view(&map);
    view.camera.scale[1] = 0.5f;  // 32-pixel tiles with the map's corner at the window's
    view.camera.translation[0] = -800;
    view.camera.translation[1] = -480;
    view.screenSizedTiles = true;
    view.drawRange(0, 0, 2, 1, true);
    popTransforms(transformDepth());
    endFrameWithoutSwap();

    const Texture *scaled = scaledTileTexture(tileset.tileAt(1));
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled->parent, sheet);
    EXPECT_EQ(scaled->parent->width, 64u);  // two 32-pixel cells, rounded up to a power of two
    const struct {
        int x, y, r, g, b;
    } expected[] = {
        {1, 1, 255, 0, 0},    {15, 15, 255, 0, 0},   {16, 1, 0, 255, 0},      {30, 15, 0, 255, 0},
        {1, 16, 0, 0, 255},   {15, 30, 0, 0, 255},   {16, 16, 255, 255, 255}, {31, 31, 255, 255, 255},
        {32, 1, 255, 255, 0}, {63, 31, 255, 255, 0},
    };
    for (const auto &e : expected) expectPixel(e.x, e.y, e.r, e.g, e.b, 0);
    clearTileTextures();
}
