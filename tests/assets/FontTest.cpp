// The bitmap font: a 16 x 8 sheet whose glyph widths fit the way text is
// drawn (cell cropped to 1.1 x width from its left edge).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "AssetTestUtil.h"
#include "TestUtil.h"

namespace {

// Widths of the "GlyphSizes" section in entry order (INI value / 50).
std::vector<float> glyphWidths(const std::string &ini)
{
    std::vector<float> widths;
    std::istringstream in(ini);
    std::string line, section;
    while (std::getline(in, line)) {
        // Lines shorter than three characters and '#' comments are skipped. A '[' line names the
        // section by dropping its first and last character, so "[GlyphSizes]" gives "GlyphSizes".
        if (line.size() < 3 || line[0] == '#') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        size_t eq = line.find('=');
        // Only entries of that section count, and their value is whatever follows the first '='. A
        // value of 25 becomes 0.5, half a cell.
        if (section == "GlyphSizes" && eq != std::string::npos)
            widths.push_back(std::stof(line.substr(eq + 1)) / 50.0f);
    }
    return widths;
}

uint8_t alphaAt(SDL_Surface *s, int x, int y)
{
    // Reads four bytes at row y (by pitch) and column x, so the surface must be 32 bits per pixel
    // and locked. The test asserts the first and locks the sheet before calling this.
    uint32_t pixel = *(uint32_t *)((uint8_t *)s->pixels + y * s->pitch + x * 4);
    uint8_t r, g, b, a;
    SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
    return a;
}

// Codes 33 to 126 and 128 to 141 must hold a glyph. 127 must stay blank, and space (32) is checked
// apart through its width.
bool drawable(int code) { return (code > 32 && code < 127) || (code >= 128 && code <= 141); }

}  // namespace

TEST(Font, GlyphsFitTheirCroppedCells)
{
    ASSERT_TRUE(mountGameData());
    bool found = false;
    std::vector<float> widths = glyphWidths(readGameFile("media/UbuntuCondensed.ini", &found));
    ASSERT_TRUE(found);
    // One width per code from 32 through 141, which is 110 entries.
    ASSERT_EQ(widths.size(), 110u);
    std::string png = readGameFile("media/UbuntuCondensed.png", &found);
    ASSERT_TRUE(found);
    SDL_Surface *raw = IMG_Load_RW(SDL_RWFromMem((void *)png.data(), (int)png.size()), 1);
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_PixelFormat rgba = *raw->format;
    rgba.BitsPerPixel = 32;
    rgba.BytesPerPixel = 4;
    // A sheet that is not 32-bit is converted with a copy of its own format set to 4 bytes per
    // pixel, so alphaAt can read it.
    SDL_Surface *sheet = SDL_ConvertSurface(raw, raw->format->BitsPerPixel == 32 ? raw->format : &rgba, SDL_SWSURFACE);
    SDL_FreeSurface(raw);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->format->BytesPerPixel, 4);
    // Power-of-two sheet; a cell's width is half its height.
    EXPECT_EQ(sheet->w & (sheet->w - 1), 0);
    EXPECT_EQ(sheet->h & (sheet->h - 1), 0);
    // The sheet is 16 columns by 8 rows. A 256 x 256 sheet gives cw 16 and ch 32.
    const int cw = sheet->w / 16, ch = sheet->h / 8;
    EXPECT_EQ(cw * 2, ch);

    SDL_LockSurface(sheet);
    EXPECT_GT(widths[0], 0.1f) << "space must advance";
    for (int code = 33; code <= 141; ++code) {
        float w = widths[code - 32];
        // Code 65 is index 33: column 1, row 2, so cx = cw and cy = 2 * ch.
        int cx = ((code - 32) % 16) * cw, cy = ((code - 32) / 16) * ch;
        int inkRight = 0, strong = 0;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                uint8_t a = alphaAt(sheet, cx + x, cy + y);
                // inkRight ends up one past the rightmost column with visible alpha. strong counts
                // near-opaque pixels, so faint noise in a blank cell is tolerated.
                if (a > 24) inkRight = std::max(inkRight, x + 1);
                if (a > 200) ++strong;
                if (y == 0 || y == ch - 1) {
                    EXPECT_LE(a, 24) << "code " << code << " touches its cell's edge";
                }
            }
        if (!drawable(code)) {
            EXPECT_EQ(strong, 0) << "code " << code;
            continue;
        }
        EXPECT_GT(strong, 0) << "code " << code << " has no glyph";
        EXPECT_GT(w, 0.0f) << "code " << code;
        EXPECT_LE(w * 1.1f, 1.0001f) << "code " << code;
        // With w = 0.5 and cw = 16 the ink may reach ceil(8.8) + 1 = 10 columns. The +1 allows for
        // rounding at the crop edge.
        EXPECT_LE(inkRight, (int)std::ceil(w * 1.1f * cw) + 1) << "code " << code << " is cropped";
    }
    SDL_UnlockSurface(sheet);
    SDL_FreeSurface(sheet);
}
