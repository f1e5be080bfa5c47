// Bitmap fonts: a PNG sheet of 16 x 8 character cells plus an INI file whose
// "GlyphSizes" section gives each character's width. Text is single-byte:
// codes 32..141 are drawable, 10 is a line break, anything else is skipped.
#pragma once

#include "render/Texture.h"

enum {
    kFontFirstChar = 32,   // code of cell 0
    kFontGlyphCount = 110  // drawable codes 32..141
};

// A loaded font. Fonts are registered by base name and never freed.
struct Font {
    Texture *texture;   // the sheet
    Texture *cells;     // 128 grid cells, index = code - 32, right side cropped to the glyph
    float widths[128];  // glyph width / 50 for codes 32..141; 0 where the INI has no entry
    int glyphCount;     // entries the INI provided (at most 110)
    // Per cell, the part of it with ink (left, top, width, height as
    // fractions of the cropped cell): glyphs draw only that part. The whole
    // cell when the sheet's pixels cannot be read; width 0 for a blank cell.
    float ink[128][4];
};

// Returns the registered font or loads "<baseName>.ini" and "<baseName>.png".
Font *getFont(const char *baseName);

// Width of the text on one line (line breaks add nothing).
float measureText(const Font *font, const char *text, float size);

// Each returns the advance of the (last) line; null font or text returns 0.
float drawText(const Font *font, const char *text, float x, float y, float size, float r, float g, float b,
               float alpha);
float drawTextRight(const Font *font, const char *text, float x, float y, float size, float r, float g, float b,
                    float alpha);
float drawTextCentred(const Font *font, const char *text, float x, float y, float size, float r, float g, float b,
                      float alpha);
float drawTextScreenCentred(const Font *font, const char *text, float y, float size, float r, float g, float b,
                            float alpha);

// One line only. offsets needs room for strlen(text) + 3 floats: offsets[i] is
// the x offset of the character at index i (untouched for skipped ones), and
// offsets[n], offsets[n + 1], offsets[n + 2] the total advance. May be null.
float drawTextOffsets(const Font *font, const char *text, float x, float y, float size, float r, float g, float b,
                      float alpha, float *offsets);
// As drawTextOffsets for `count` copies of `code` (offsets needs count + 3 floats).
float drawRepeatedChar(const Font *font, int code, int count, float x, float y, float size, float r, float g, float b,
                       float alpha, float *offsets);
