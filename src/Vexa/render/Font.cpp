// Bitmap font loading, measuring and drawing.
#include "render/Font.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/InkBox.h"
#include "render/Renderer.h"
#include "render/TextureManager.h"
#include "util/ArchiveFS.h"
#include "util/Log.h"
#include "util/MemBuffer.h"
#include "util/NamedTable.h"
#include "util/Settings.h"

namespace {

// Example: width 1.0 at size 20 gives a quad 10 x 1.1 = 11 wide, while the pen advances 10 + 1 =
// 11.
const float kGlyphScale = 1.1f;                              // glyph quads are this much wider than the advance part
const float kSpacing = 0.05f;                                // gap after each glyph, in units of the size
const float kRaise = 0.15f;                                  // the pen starts this much (times the size) above y
// Example: an INI value of 25 gives width 0.5.
const float kWidthUnits = 50.0f;                             // INI width units per width value 1.0
const int kLastChar = kFontFirstChar + kFontGlyphCount - 1;  // 141
const int kInkThreshold = 0;                                 // any alpha above it is ink
const int kInkMargin = 1;                                    // texels filtering reaches past the ink

NamedTable &fontTable()
{
    // Lives (with everything it holds) until the process ends.
    static NamedTable *table = new NamedTable(32);
    return *table;
}

bool drawable(unsigned char c) { return c >= kFontFirstChar && c <= kLastChar; }

// The size's half times the width, plus the gap. Example: width 0.5 at size 20 gives 20 x 0.05 +
// 20 x 0.5 x 0.5 = 6. A width of 0 still advances by the gap.
float advanceOf(const Font *font, unsigned char c, float size)
{
    return size * kSpacing + size * 0.5f * font->widths[c - kFontFirstChar];
}

// The glyph's quad cut down to its ink: the same pixels, fewer of them.
void drawGlyph(const Font *font, unsigned char c, float x, float y, float size, const Colour *colour, float alpha)
{
    // ink holds left, top, width and height as fractions of the cropped cell. Example: ink {0.1,
    // 0.2, 0.5, 0.6} with w 11 and size 20 gives a 5.5 x 12 quad at (x + 1.1, y + 4), sampling the
    // same fractions of the cell.
    int i = c - kFontFirstChar;
    float w = size * 0.5f * font->widths[i] * kGlyphScale;
    const float *ink = font->ink[i];
    // A zero width would mean "the cell's width" to drawQuad: glyphs without a size or ink draw nothing.
    if (w == 0.0f || ink[2] <= 0.0f || ink[3] <= 0.0f) return;
    drawQuadRegion(&font->cells[i], x + w * ink[0], y + size * ink[1], w * ink[2], size * ink[3], ink[0], ink[1],
                   ink[2], ink[3], false, colour, alpha);
}

// Reads the "GlyphSizes" entries in file order; never more than there are.
int readGlyphSizes(SettingsStore &ini, Font *font, const char *iniName)
{
    Section *section = findSection(ini, "GlyphSizes");
    if (!section) {
        logError("Font INI has no GlyphSizes section : %s", iniName);
        return 0;
    }
    uint32_t count = section->entries.count();
    // Entries past the glyph count are ignored. Glyphs past the entries keep the zero width from
    // calloc.
    if (count > (uint32_t)kFontGlyphCount) count = kFontGlyphCount;
    for (uint32_t i = 0; i < count; ++i) {
        const Entry *entry = (const Entry *)section->entries.valueAt(i);
        float units = 0.0f;
        // A value that does not parse as a number counts as 0, so that glyph draws nothing.
        if (entry && entry->value && sscanf(entry->value, "%f", &units) != 1) units = 0.0f;
        font->widths[i] = units / kWidthUnits;
    }
    if (count < (uint32_t)kFontGlyphCount)
        logError("Font INI has %u of %d glyph sizes : %s", count, (int)kFontGlyphCount, iniName);
    return (int)count;
}

// Crops every drawable cell on the right down to its glyph.
void cropCells(Font *font)
{
    for (int i = 0; i < kFontGlyphCount; ++i) {
        // The share of the cell to the right of the widened glyph. Example: width 0.5 gives 1 -
        // 0.55 = 0.45. Widths of 0.91 and above give 0, and negative widths clamp to 1.
        float trim = 1.0f - font->widths[i] * kGlyphScale;
        if (trim < 0.0f) trim = 0.0f;
        if (trim > 1.0f) trim = 1.0f;
        cropCoords(&font->cells[i], 0.0f, 0.0f, trim, 0.0f);
    }
}

// The sheet as RGBA bytes, decoded again (the texture keeps no pixels).
bool readSheet(const char *pngName, std::vector<uint8_t> *rgba, int *width, int *height)
{
    MemBuffer *file = ArchiveFS::readFile(pngName);
    // IMG_Load_RW is told not to free the stream, so it is freed here. The file buffer can go as
    // soon as the surface exists.
    SDL_RWops *stream = file && file->size > 0 ? SDL_RWFromMem(file->data, (int)file->size) : nullptr;
    SDL_Surface *surface = stream ? IMG_Load_RW(stream, 0) : nullptr;
    if (stream) SDL_FreeRW(stream);
    freeMemBuffer(file);
    if (!surface) return false;
    const int bytes = surface->format->BytesPerPixel;
    *width = surface->w;
    *height = surface->h;
    // Output rows are packed at width x 4 bytes, whatever the surface's pitch.
    rgba->assign((size_t)surface->w * surface->h * 4, 0);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            const uint8_t *p = (const uint8_t *)surface->pixels + y * surface->pitch + x * bytes;
            Uint32 pixel = 0;
            memcpy(&pixel, p, bytes <= 4 ? bytes : 4);  // little-endian machines
            uint8_t *out = &(*rgba)[((size_t)y * surface->w + x) * 4];
            SDL_GetRGBA(pixel, surface->format, &out[0], &out[1], &out[2], &out[3]);
        }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

// Finds each cell's ink within its cropped part; whole cells when the
// sheet cannot be read.
void findInk(Font *font, const char *pngName)
{
    // Defaults to the whole cropped cell. These values stay when the sheet cannot be decoded.
    for (float *ink : font->ink) ink[0] = ink[1] = 0.0f, ink[2] = ink[3] = 1.0f;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!readSheet(pngName, &rgba, &width, &height)) return;
    // The same 16 x 8 grid that splitGrid cut.
    const int cellW = width / 16, cellH = height / 8;
    if (cellW <= 0 || cellH <= 0) return;
    for (int i = 0; i < 128; ++i) {
        const Texture &cell = font->cells[i];
        // A cell spans 1/16 of the sheet's u, so times 16 is the kept share. Example: after a 0.45
        // crop, shown is 0.55, and a 32-texel cell leaves 17.6 visible texels.
        const float shown = (cell.u[CornerTopRight] - cell.u[CornerTopLeft]) * 16.0f;  // of the cell's width
        // Byte offset of the cell's top-left texel: row (i / 16) x cellH, column (i % 16) x cellW.
        const uint8_t *corner = &rgba[((size_t)(i / 16) * cellH * width + (i % 16) * cellW) * 4];
        const InkRect box = inkBox(corner, width * 4, cellW, cellH, kInkThreshold, kInkMargin);
        const float visible = shown * cellW;
        // Ink in the cropped-off part is clamped to the visible edge, so it cannot widen the box.
        const float left = std::min((float)box.x0, visible), right = std::min((float)box.x1, visible);
        float *ink = font->ink[i];
        // Example: box x 2..12 over 17.6 visible texels gives ink[0] 0.114 and ink[2] 0.568.
        ink[0] = visible > 0.0f ? left / visible : 0.0f;
        ink[1] = (float)box.y0 / cellH;
        ink[2] = visible > 0.0f ? (right - left) / visible : 0.0f;
        ink[3] = (float)(box.y1 - box.y0) / cellH;
    }
}

Font *loadFont(const char *baseName)
{
    char iniName[1024], pngName[1024];
    // ".ini" plus the terminator needs 5 bytes. ".png" has the same length, so one check covers
    // both names.
    if (strlen(baseName) + 5 > sizeof(iniName)) {
        logError("Font name too long : %s", baseName);
        return nullptr;
    }
    snprintf(iniName, sizeof(iniName), "%s.ini", baseName);
    snprintf(pngName, sizeof(pngName), "%s.png", baseName);

    SettingsStore ini;
    // A missing or empty file is rejected before parsing.
    if (ArchiveFS::fileSize(iniName) == 0 || !load(ini, iniName)) {
        logError("Font INI not found : %s", iniName);
        return nullptr;
    }
    Texture *sheet = getTexture(pngName);
    if (!sheet) {
        logError("Loading font texture failed : %s", pngName);
        return nullptr;
    }
    Texture *cells = splitGrid(sheet, 16, 8, (int)sheet->width / 16, (int)sheet->height / 8);
    if (!cells) {
        logError("Loading font texture failed : %s", pngName);
        return nullptr;
    }
    // calloc zeroes the widths, so glyphs without a size keep width 0.
    Font *font = (Font *)calloc(1, sizeof(Font));
    if (!font) {
        freeTextureArray(cells);
        return nullptr;
    }
    font->texture = sheet;
    font->cells = cells;
    // The count actually read, which can be below kFontGlyphCount.
    font->glyphCount = readGlyphSizes(ini, font, iniName);
    cropCells(font);
    findInk(font, pngName);
    return font;
}

}  // namespace

Font *getFont(const char *baseName)
{
    if (!baseName || !baseName[0]) return nullptr;
    if (Font *found = (Font *)fontTable().find(baseName)) return found;
    Font *font = loadFont(baseName);
    // Only successful loads are cached, so a failing name is loaded again on every call.
    if (font) fontTable().insert(baseName, font);
    return font;
}

float measureText(const Font *font, const char *text, float size)
{
    if (!font || !text) return 0.0f;
    float width = 0.0f;
    // Newlines are not drawable, so the widths of all lines add up into one total.
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p)
        if (drawable(*p)) width += advanceOf(font, *p, size);
    return width;
}

float drawText(const Font *font, const char *text, float x, float y, float size, float r, float g, float b, float alpha)
{
    if (!font || !text) return 0.0f;
    const Colour colour = {r, g, b};
    // Example: size 20 starts the pen 3 units above y.
    float penX = x, penY = y - kRaise * size;
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
        if (*p == '\n') {
            penX = x;
            // A new line goes back to x and one size down. The returned width is that of the last
            // line.
            penY += size;
        } else if (drawable(*p)) {
            drawGlyph(font, *p, penX, penY, size, &colour, alpha);
            penX += advanceOf(font, *p, size);
        }
    }
    return penX - x;
}

float drawTextRight(const Font *font, const char *text, float x, float y, float size, float r, float g, float b,
                    float alpha)
{
    return drawText(font, text, x - measureText(font, text, size), y, size, r, g, b, alpha);
}

float drawTextCentred(const Font *font, const char *text, float x, float y, float size, float r, float g, float b,
                      float alpha)
{
    return drawText(font, text, x - measureText(font, text, size) * 0.5f, y, size, r, g, b, alpha);
}

float drawTextScreenCentred(const Font *font, const char *text, float y, float size, float r, float g, float b,
                            float alpha)
{
    // Centred on the current viewport's logical width. Example: 200 wide text on 800 starts at x
    // 300.
    float screenWidth = currentViewport()->logicalWidth;
    return drawText(font, text, (screenWidth - measureText(font, text, size)) * 0.5f, y, size, r, g, b, alpha);
}

namespace {

// Draws `count` characters of one line, taken from text[i] (or `code` when
// text is null), recording per-character offsets.
float drawLineWithOffsets(const Font *font, const char *text, int code, int count, float x, float y, float size,
                          const Colour *colour, float alpha, float *offsets)
{
    float penX = x, penY = y - kRaise * size;
    for (int i = 0; i < count; ++i) {
        unsigned char c = text ? (unsigned char)text[i] : (unsigned char)code;
        // A skipped character leaves its offsets slot unwritten.
        if (!drawable(c)) continue;
        if (offsets) offsets[i] = penX - x;
        drawGlyph(font, c, penX, penY, size, colour, alpha);
        penX += advanceOf(font, c, size);
    }
    float total = penX - x;
    // offsets needs room for count + 3 floats. The last three all hold the line's total width.
    if (offsets) offsets[count] = offsets[count + 1] = offsets[count + 2] = total;
    return total;
}

}  // namespace

float drawTextOffsets(const Font *font, const char *text, float x, float y, float size, float r, float g, float b,
                      float alpha, float *offsets)
{
    if (!font || !text) return 0.0f;
    const Colour colour = {r, g, b};
    return drawLineWithOffsets(font, text, 0, (int)strlen(text), x, y, size, &colour, alpha, offsets);
}

float drawRepeatedChar(const Font *font, int code, int count, float x, float y, float size, float r, float g, float b,
                       float alpha, float *offsets)
{
    if (!font) return 0.0f;
    // A negative count draws nothing, and offsets[0..2] become 0.
    if (count < 0) count = 0;
    // Codes outside a byte never name a glyph.
    if (code < 0 || code > 255) code = 0;
    const Colour colour = {r, g, b};
    return drawLineWithOffsets(font, nullptr, code, count, x, y, size, &colour, alpha, offsets);
}
