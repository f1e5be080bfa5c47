// Bitmap fonts: loading from sheet + INI, measuring and the drawing forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "render/Font.h"
#include "util/FileUtil.h"

namespace {

// INI width units of the n-th glyph (character 32 + n) in the test fonts.
float unitsOf(int n) { return 10.0f + (float)(n % 20); }
float widthOf(unsigned char c) { return unitsOf(c - 32) / 50.0f; }
float advanceOf(unsigned char c, float size) { return size * 0.05f + size * 0.5f * widthOf(c); }

// Writes fonts/NAME.png (256 x 128, cells of 16 x 16) unless noPng, and
// fonts/NAME.ini with `entries` glyph sizes (no section when entries < 0).
void writeFont(const std::string &name, int entries, bool noPng = false,
               const std::vector<uint8_t> &sheet = solidRgba(256, 128, 255, 255, 255, 255))
{
    makeDirectory("fonts");
    if (!noPng) writeTestPng("fonts/" + name + ".png", 256, 128, PNG_FORMAT_RGBA, sheet);
    std::string ini = "# test font\n[Other]\nx=1\n";
    if (entries >= 0) ini += "[GlyphSizes]\n";
    for (int n = 0; n < entries; ++n) {
        char line[64];
        snprintf(line, sizeof(line), "c%d=%g\n", 32 + n, unitsOf(n));
        ini += line;
    }
    writeFile("fonts/" + name + ".ini", ini);
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setRendererHeadless(true);
        freshFrame();
    }
    void TearDown() override { endFrame(); }
};

const Vertex &glyphVertex(int sprite, int corner = 0) { return getRop(0)->buffer->vertices[sprite * 6 + corner]; }

}  // namespace

TEST_F(FontTest, LoadsOnceWithCroppedCells)
{
    writeFont("full", 110);
    Font *font = getFont("fonts/full");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(getFont("fonts/full"), font);
    EXPECT_EQ(font->glyphCount, 110);
    EXPECT_FLOAT_EQ(font->widths['A' - 32], widthOf('A'));
    EXPECT_FLOAT_EQ(font->widths[109], widthOf(141));
    EXPECT_EQ(font->widths[110], 0.0f);
    // Cell of 'A' (index 33: row 2, column 1), cropped on the right to the glyph.
    const Texture &cell = font->cells['A' - 32];
    EXPECT_EQ(cell.parent, font->texture);
    EXPECT_FLOAT_EQ(cell.u[CornerTopLeft], 1.0f / 16);
    EXPECT_FLOAT_EQ(cell.u[CornerTopRight], 2.0f / 16 - (1.0f - widthOf('A') * 1.1f) / 16);
    EXPECT_FLOAT_EQ(cell.v[CornerTopLeft], 2.0f / 8);
    EXPECT_FLOAT_EQ(cell.v[CornerBottomLeft], 3.0f / 8);
}

TEST_F(FontTest, MeasureCountsOnlyDrawableCharacters)
{
    writeFont("measure", 110);
    Font *font = getFont("fonts/measure");
    ASSERT_NE(font, nullptr);
    struct Case {
        const char *text;
        float width;
    } cases[] = {
        {"", 0.0f},
        {"A", 1.0f + 10.0f * widthOf('A')},  // size 20
        {"A\xc8"
         "A",
         2.0f * advanceOf('A', 20)},          // byte 200 is neither drawn nor measured
        {"A\nA", 2.0f * advanceOf('A', 20)},  // a line break adds nothing
        {"\x8a", advanceOf(138, 20)},         // codes up to 141 are glyphs
        {"\x8e\x1f", 0.0f},                   // 142 and 31 are not
    };
    for (const Case &c : cases) EXPECT_FLOAT_EQ(measureText(font, c.text, 20), c.width) << c.text;
    EXPECT_EQ(measureText(nullptr, "A", 20), 0.0f);
    EXPECT_EQ(measureText(font, nullptr, 20), 0.0f);
}

TEST_F(FontTest, DrawTextBreaksLinesAndReturnsLastAdvance)
{
    writeFont("draw", 110);
    Font *font = getFont("fonts/draw");
    ASSERT_NE(font, nullptr);
    float advance = drawText(font, "a\nb\xc8", 100, 50, 20, 1, 0.5f, 0.25f, 0.75f);
    EXPECT_NEAR(advance, advanceOf('b', 20), 1e-4);
    ASSERT_EQ(frameStats().vertices, 12);
    // The pen starts 0.15 x size above y; the b starts at x again, one size lower.
    EXPECT_FLOAT_EQ(glyphVertex(0).x, 100);
    EXPECT_FLOAT_EQ(glyphVertex(0).y, 47);
    EXPECT_FLOAT_EQ(glyphVertex(1).x, 100);
    EXPECT_FLOAT_EQ(glyphVertex(1, 1).x, 100 + 20 * 0.5f * widthOf('b') * 1.1f);
    EXPECT_FLOAT_EQ(glyphVertex(1, 2).y, 67 + 20);
    EXPECT_FLOAT_EQ(glyphVertex(1, 0).y, 67);
    EXPECT_FLOAT_EQ(glyphVertex(0, 1).x, 100 + 20 * 0.5f * widthOf('a') * 1.1f);
    EXPECT_EQ(glyphVertex(0).g, 0.5f);
    EXPECT_EQ(glyphVertex(0).a, 0.75f);

    freshFrame();
    drawTextCentred(font, "AB", 400, 10, 20, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(glyphVertex(0).x, 400 - measureText(font, "AB", 20) / 2);
    drawTextRight(font, "AB", 400, 10, 20, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(glyphVertex(2).x, 400 - measureText(font, "AB", 20));
    drawTextScreenCentred(font, "AB", 10, 20, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(glyphVertex(4).x, (800 - measureText(font, "AB", 20)) / 2);
    EXPECT_EQ(drawText(nullptr, "A", 0, 0, 20, 1, 1, 1, 1), 0.0f);
    EXPECT_EQ(drawText(font, nullptr, 0, 0, 20, 1, 1, 1, 1), 0.0f);
}

TEST_F(FontTest, OffsetsForCursorPlacement)
{
    writeFont("offsets", 110);
    Font *font = getFont("fonts/offsets");
    ASSERT_NE(font, nullptr);
    float offsets[8];
    for (float &o : offsets) o = -1.0f;
    float a = advanceOf('a', 10), b = advanceOf('b', 10), c = advanceOf('c', 10), d = advanceOf('d', 10);
    float total = drawTextOffsets(font, "ab\ncd", 5, 5, 10, 1, 1, 1, 1, offsets);
    const float want[8] = {0, a, -1, a + b, a + b + c, total, total, total};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(offsets[i], want[i]) << i;
    EXPECT_FLOAT_EQ(total, a + b + c + d);
    // One line only: every glyph sits on the same row.
    EXPECT_EQ(glyphVertex(3).y, glyphVertex(0).y);

    float mask[6];
    float star = advanceOf('*', 10);
    EXPECT_FLOAT_EQ(drawRepeatedChar(font, '*', 3, 0, 0, 10, 1, 1, 1, 1, mask), 3 * star);
    const float wantMask[6] = {0, star, 2 * star, 3 * star, 3 * star, 3 * star};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mask[i], wantMask[i]) << i;

    int vertices = frameStats().vertices;
    EXPECT_EQ(drawRepeatedChar(font, 7, 3, 0, 0, 10, 1, 1, 1, 1, mask), 0.0f);
    EXPECT_EQ(drawRepeatedChar(font, 300, 2, 0, 0, 10, 1, 1, 1, 1, mask), 0.0f);
    EXPECT_EQ(frameStats().vertices, vertices);
    EXPECT_EQ(drawTextOffsets(font, "", 0, 0, 10, 1, 1, 1, 1, mask), 0.0f);
    EXPECT_EQ(mask[0], 0.0f);
}

TEST_F(FontTest, ShortGlyphListLoadsWhatItHas)
{
    writeFont("short", 40);  // codes 32..71
    writeFont("nosection", -1);
    LogCapture log("font-short.log");
    Font *font = getFont("fonts/short");
    Font *bare = getFont("fonts/nosection");
    std::string text = log.text();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(font->glyphCount, 40);
    EXPECT_FLOAT_EQ(font->widths[39], widthOf(71));
    EXPECT_EQ(font->widths[40], 0.0f);
    EXPECT_EQ(bare->glyphCount, 0);
    EXPECT_EQ(countOf(text, "Font INI has 40 of 110 glyph sizes : fonts/short.ini"), 1);
    EXPECT_EQ(countOf(text, "Font INI has no GlyphSizes section : fonts/nosection.ini"), 1);
    // A glyph without a size advances by the spacing only and draws nothing.
    EXPECT_FLOAT_EQ(measureText(font, "z", 20), 1.0f);
    EXPECT_FLOAT_EQ(drawText(font, "z(", 0, 0, 20, 1, 1, 1, 1), 1.0f + advanceOf('(', 20));
    EXPECT_EQ(frameStats().vertices, 6);
}

TEST_F(FontTest, GlyphQuadsCoverOnlyTheirInk)
{
    // Opaque cells, but the space is blank and the A (cell 33 at texel
    // (16, 32)) has ink only in x 4..9, y 3..12 of its 16 x 16 texels.
    std::vector<uint8_t> sheet = solidRgba(256, 128, 255, 255, 255, 255);
    auto alphaAt = [&](int x, int y) -> uint8_t & { return sheet[((size_t)y * 256 + x) * 4 + 3]; };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            alphaAt(x, y) = 0;
            alphaAt(16 + x, 32 + y) = x >= 4 && x <= 9 && y >= 3 && y <= 12 ? 255 : 0;
        }
    writeFont("inked", 110, false, sheet);
    Font *font = getFont("fonts/inked");
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(drawText(font, " A", 100, 50, 20, 1, 1, 1, 1), advanceOf(' ', 20) + advanceOf('A', 20));
    ASSERT_EQ(frameStats().vertices, 6);  // the blank space draws nothing
    // One texel is 20 x 0.5 x width x 1.1 / (16 x width x 1.1) = 0.625 across
    // and 20 / 16 = 1.25 down. The ink box grows by a texel each way and is
    // cut at the cropped right edge (the cell shows 16 x width x 1.1 texels).
    const float x = 100 + advanceOf(' ', 20), y = 50 - 3;
    const float shown = 16 * widthOf('A') * 1.1f;
    EXPECT_FLOAT_EQ(glyphVertex(0, 0).x, x + 3 * 0.625f);
    EXPECT_FLOAT_EQ(glyphVertex(0, 0).y, y + 2 * 1.25f);
    EXPECT_NEAR(glyphVertex(0, 4).x, x + shown * 0.625f, 1e-4);
    EXPECT_FLOAT_EQ(glyphVertex(0, 4).y, y + 14 * 1.25f);
    EXPECT_NEAR(glyphVertex(0, 0).u, (16 + 3) / 256.0f, 1e-6);
    EXPECT_NEAR(glyphVertex(0, 0).v, (32 + 2) / 128.0f, 1e-6);
    EXPECT_NEAR(glyphVertex(0, 4).u, (16 + shown) / 256.0f, 1e-6);
    EXPECT_NEAR(glyphVertex(0, 4).v, (32 + 14) / 128.0f, 1e-6);
}

TEST_F(FontTest, MissingFilesFailAndAreRetried)
{
    writeFont("nopng", 110, true);
    LogCapture log("font-missing.log");
    EXPECT_EQ(getFont("fonts/none"), nullptr);
    EXPECT_EQ(getFont("fonts/nopng"), nullptr);
    std::string text = log.text();
    EXPECT_EQ(countOf(text, "[ERROR] Font INI not found : fonts/none.ini"), 1);
    EXPECT_EQ(countOf(text, "[ERROR] Loading font texture failed : fonts/nopng.png"), 1);
    // Not registered: once the sheet exists the next request loads it.
    writeFont("nopng", 110);
    EXPECT_NE(getFont("fonts/nopng"), nullptr);
}
