/*
 * Measures and draws one line of text with FreeType. walk is the single loop both public functions
 * share: it opens a fresh face on kLogoFont at the given pixel size, looks up each byte's glyph,
 * applies kerning, renders the glyph and hands its bitmap and pen position to a visitor, then
 * advances the pen. textWidth passes a visitor that does nothing and keeps only the final pen
 * position. drawText blends each bitmap's coverage into the mask in opaque white. The face and
 * library live only for one call and are released in the destructor, face first.
 */
#include "TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace {

struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // If FT_New_Face fails after the library was created, library stays set, so the destructor
    // still frees it.
    bool open(int pixelSize)
    {
        if (FT_Init_FreeType(&library) != 0) return false;
        if (FT_New_Face(library, kLogoFont, 0, &face) != 0) {
            std::fprintf(stderr, "artgen: cannot open font %s\n", kLogoFont);
            return false;
        }
        // A width of 0 tells FreeType to take the width from the height.
        return FT_Set_Pixel_Sizes(face, 0, pixelSize) == 0;
    }
    ~FontFace()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Walks the text; for each glyph calls visit(bitmap, left, top) with the pen.
template <class Visit> bool walk(const char *text, int pixelSize, float x, float tracking, Visit visit, float *endX)
{
    FontFace font;
    if (!font.open(pixelSize)) return false;
    float pen = x;
    FT_UInt previous = 0;
    for (const char *p = text; *p; ++p) {
        // The cast maps bytes above 127 to 128..255 rather than negative codes; each byte is
        // looked up on its own.
        FT_UInt index = FT_Get_Char_Index(font.face, static_cast<unsigned char>(*p));
        if (previous && FT_HAS_KERNING(font.face)) {
            FT_Vector kern;
            FT_Get_Kerning(font.face, previous, index, FT_KERNING_DEFAULT, &kern);
            // Kerning and advances come in 26.6 fixed point, hence the division by 64.
            pen += kern.x / 64.0f;
        }
        // A glyph that fails to render ends the walk with false before endX is written.
        if (FT_Load_Glyph(font.face, index, FT_LOAD_RENDER) != 0) return false;
        FT_GlyphSlot g = font.face->glyph;
        visit(g->bitmap, pen + g->bitmap_left, g->bitmap_top);
        // Tracking follows every glyph, and the final endX takes the last one back. For example,
        // three glyphs advancing 10 each with tracking 2 reach pen 36 and give a width of 34.
        // Empty text gives -tracking.
        pen += g->advance.x / 64.0f + tracking;
        previous = index;
    }
    *endX = pen - tracking;
    return true;
}

}  // namespace

// Returns -1 when walk fails, whether from the font or from a glyph.
float textWidth(const char *text, int pixelSize, float tracking)
{
    float end = 0;
    if (!walk(
            text, pixelSize, 0, tracking, [](const FT_Bitmap &, float, int) {}, &end))
        return -1;
    return end;
}

bool drawText(Canvas &mask, const char *text, int pixelSize, float x, float baseline, float tracking)
{
    float end = 0;
    // Returns walk's result; the end position is ignored here.
    return walk(
        text, pixelSize, x, tracking,
        [&](const FT_Bitmap &bm, float left, int top) {
            int x0 = static_cast<int>(std::lround(left));
            // bitmap_top counts upward from the baseline to the bitmap's top row, and canvas y
            // grows downward, so it is subtracted.
            int y0 = static_cast<int>(std::lround(baseline)) - top;
            for (unsigned row = 0; row < bm.rows; ++row)
                for (unsigned col = 0; col < bm.width; ++col) {
                    // The row stride is pitch, not width. Each byte is 8-bit coverage turned into
                    // 0..1, and empty pixels are skipped.
                    float cover = bm.buffer[row * bm.pitch + col] / 255.0f;
                    if (cover > 0)
                        mask.blend(x0 + static_cast<int>(col), y0 + static_cast<int>(row), rgba(1, 1, 1, 1), cover);
                }
        },
        &end);
}
