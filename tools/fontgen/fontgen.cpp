// fontgen: rasterises a TrueType font into the game's bitmap font.
//
//   fontgen FONT.ttf OUTBASE
//
// Writes OUTBASE.png, a 512 x 512 sheet of 16 x 8 cells (32 x 64 pixels,
// cell = character code - 32, row by row), and OUTBASE.ini, whose section
// "GlyphSizes" holds one width per character 32..141 in units of 1/50 of a
// cell width. Glyphs are white on transparent with a soft dark outline and
// drop shadow baked in, so text stays readable on bright backgrounds.
//
// How the game uses a cell: the glyph is drawn from the cell's left edge,
// cropped to width x 1.1 of the cell, and the pen then advances by
// 0.1 + width cell widths. Each glyph is therefore placed at the left edge
// and its width chosen so that its ink fits the cropped part and its
// advance matches the font's.

#include "toolkit/PngWriter.h"
#include "util/CharMap.h"
#include "util/FileUtil.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kSheet = 512;             // sheet width and height, pixels
const int kCellW = kSheet / 16;     // 32
const int kCellH = kSheet / 8;      // 64
const int kBaseline = 47;           // baseline row inside a cell
const int kPad = 2;                 // room for the outline on the left
const int kEmPixels = 42;           // nominal font size
const float kOutlineRadius = 1.6f;  // outline reach, pixels
const float kOutlineAlpha = 0.6f;
const float kShadowAlpha = 0.35f;
const int kShadowDx = 1, kShadowDy = 2;

// One cell being composed: glyph coverage and the final RGBA pixels.
struct Cell {
    float ink[kCellH][kCellW];  // glyph coverage 0..1
};

// Draws the glyph of code point cp into the cell, its ink starting at the
// pad; returns the advance in pixels (less the left bearing) and the
// right-most ink column + 1 (0 for blank glyphs).
bool rasterGlyph(FT_Face face, uint32_t cp, Cell *cell, float *advance, int *inkRight)
{
    for (auto &row : cell->ink) std::fill(row, row + kCellW, 0.0f);
    *inkRight = 0;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) {
        fprintf(stderr, "fontgen: no glyph for U+%04X\n", cp);
        return false;
    }
    // Glyphs wider than the cell are squeezed horizontally to fit.
    float squeeze = 1.0f;
    for (int attempt = 0; attempt < 6; ++attempt) {
        FT_Matrix m = {(FT_Fixed)(squeeze * 0x10000), 0, 0, 0x10000};
        FT_Set_Transform(face, &m, nullptr);
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            fprintf(stderr, "fontgen: cannot render U+%04X\n", cp);
            return false;
        }
        FT_GlyphSlot g = face->glyph;
        int right = kPad + (int)g->bitmap.width;
        if (right + 2 <= kCellW || attempt == 5) break;
        squeeze *= (float)(kCellW - 2 - kPad) / (float)(right - kPad);
    }
    FT_GlyphSlot g = face->glyph;
    // The ink starts at the pad; the left bearing is taken off the advance
    // so the spacing between glyphs stays that of the font.
    *advance = g->advance.x / 64.0f - std::max(0, g->bitmap_left);
    int x0 = kPad;
    int y0 = kBaseline - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        for (unsigned c = 0; c < g->bitmap.width; ++c) {
            int x = x0 + (int)c, y = y0 + (int)r;
            if (x < 0 || y < 0 || x >= kCellW || y >= kCellH) continue;
            float a = g->bitmap.buffer[r * g->bitmap.pitch + c] / 255.0f;
            cell->ink[y][x] = a;
            if (a > 0.0f) *inkRight = std::max(*inkRight, x + 1);
        }
    }
    return true;
}

// Composites white ink over a dark outline and shadow into the sheet.
void composeCell(const Cell &cell, int code, std::vector<uint8_t> *sheet)
{
    int ox = ((code - 32) % 16) * kCellW, oy = ((code - 32) / 16) * kCellH;
    int reach = (int)std::ceil(kOutlineRadius);
    for (int y = 0; y < kCellH; ++y) {
        for (int x = 0; x < kCellW; ++x) {
            float outline = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= kCellW || sy >= kCellH) continue;
                    float d = std::sqrt((float)(dx * dx + dy * dy));
                    float w = std::clamp(kOutlineRadius + 0.5f - d, 0.0f, 1.0f);
                    outline = std::max(outline, cell.ink[sy][sx] * w);
                }
            }
            float shadow = 0.0f;
            int sx = x - kShadowDx, sy = y - kShadowDy;
            if (sx >= 0 && sy >= 0) shadow = cell.ink[sy][sx];
            float dark = std::max(outline * kOutlineAlpha, shadow * kShadowAlpha);
            float ink = cell.ink[y][x];
            float alpha = ink + dark * (1.0f - ink);
            float grey = alpha > 0.0f ? ink / alpha : 0.0f;
            uint8_t *p = &(*sheet)[((oy + y) * kSheet + ox + x) * 4];
            uint8_t v = (uint8_t)std::lround(grey * 255.0f);
            p[0] = p[1] = p[2] = v;
            p[3] = (uint8_t)std::lround(alpha * 255.0f);
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: fontgen FONT.ttf OUTBASE\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &face) != 0) {
        fprintf(stderr, "fontgen: cannot open font %s\n", argv[1]);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, kEmPixels);

    std::vector<uint8_t> sheet(kSheet * kSheet * 4, 0);
    std::string ini = "# Glyph widths of the game font, 50 units = one cell width.\n"
                      "# Entry n is the character with code 32 + n.\n[GlyphSizes]\n";
    Cell cell;
    for (int code = kCharMapFirst; code <= kCharMapLast; ++code) {
        uint32_t cp = gameCharToUnicode((unsigned char)code);
        float width = 0.0f;
        if (cp != 0) {
            float advance = 0.0f;
            int inkRight = 0;
            if (!rasterGlyph(face, cp, &cell, &advance, &inkRight)) return 1;
            composeCell(cell, code, &sheet);
            // Advance in the game is (0.1 + width) cells; the ink (plus the
            // outline) must fit inside the visible 1.1 x width of the cell.
            float fromAdvance = advance / kCellW - 0.1f;
            float fromInk = (inkRight + 1.5f) / (1.1f * kCellW);
            width = std::min(std::max(fromAdvance, fromInk), 1.0f / 1.1f);
        }
        char line[64];
        snprintf(line, sizeof line, "%d=%.3f\n", code, width * 50.0f);
        ini += line;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    std::string base = argv[2];
    if (!writePng((base + ".png").c_str(), sheet.data(), kSheet, kSheet)) return 1;
    if (!writeFileAtomic((base + ".ini").c_str(), ini.data(), ini.size())) {
        fprintf(stderr, "fontgen: cannot write %s.ini\n", base.c_str());
        return 1;
    }
    return 0;
}
