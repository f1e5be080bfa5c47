// preview: a contact sheet of the game's textures and font.
//   preview STAGE_DIR OUT.png
// Every PVR under STAGE_DIR/media/pvr is decoded with the game's own PVR
// decoder (textures the game draws whole are turned upright, sheets cut by
// splitGrid are shown as stored), the PNG textures are read with libpng,
// and the bitmap font (STAGE_DIR/media/UbuntuCondensed.png + .ini) renders
// the alphabet, the digits and the codes 128-137 the way the game lays out
// glyphs. Labels are written with the same font when it is present.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/PvrLoader.h"
#include "toolkit/PngWriter.h"
#include "toolkit/PvrWriter.h"

namespace {

// Pixels are w * h * 4 bytes, packed rows.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // RGBA, first row on top
};

// Reads the whole file; an empty file gives an empty vector and true.
bool readBytes(const std::string &path, std::vector<uint8_t> *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool loadPvr(const std::string &path, bool upright, Image *img)
{
    std::vector<uint8_t> file;
    PvrPixels pixels;
    // Only the first mip level, level 0, is decoded.
    if (!readBytes(path, &file) || !decodePvrLevel(file.data(), file.size(), 0, &pixels)) return false;
    // Reverses the row order in place, only for textures the game draws whole.
    if (upright) pvrFlipRows(pixels.rgba.data(), pixels.width, pixels.height);
    img->w = static_cast<int>(pixels.width);
    img->h = static_cast<int>(pixels.height);
    img->px.swap(pixels.rgba);
    return true;
}

bool loadPng(const std::string &path, Image *img)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, so finishing converts any PNG type to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    img->w = static_cast<int>(image.width);
    img->h = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE uses the format just set, giving w * h * 4 bytes; the row stride of 0 below
    // means packed rows.
    img->px.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, img->px.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// The bitmap font as the game reads it: 16 x 8 cells from code 32, glyph
// widths from the "GlyphSizes" section (value / 50).
struct Font {
    Image sheet;
    // 110 widths cover codes 32..141.
    float widths[110] = {};
    bool ok = false;
};

bool loadFont(const std::string &base, Font *font)
{
    if (!loadPng(base + ".png", &font->sheet)) return false;
    // Widths are taken in file order, not by key: the n-th entry under GlyphSizes becomes code 32
    // + n, so the file must list them in order.
    std::ifstream in(base + ".ini");
    std::string line, section;
    int count = 0;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.size() < 3 || line[0] == '#') continue;
        if (line[0] == '[') {
            // The section name is the text between the first and last character of a bracketed
            // line.
            section = line.substr(1, line.size() - 2);
            continue;
        }
        size_t eq = line.find('=');
        if (section == "GlyphSizes" && eq != std::string::npos && count < 110)
            font->widths[count++] = static_cast<float>(std::atof(line.c_str() + eq + 1)) / 50.0f;
    }
    // The font is usable only with exactly 110 widths; with fewer, ok stays false and every text
    // call draws nothing.
    font->ok = count == 110;
    return font->ok;
}

struct Sheet {
    Image img;
    void blendPixel(int x, int y, const uint8_t *c, float alpha = 1.0f)
    {
        // Pixels off the sheet are dropped, so pastes and text may overhang its edges.
        if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
        uint8_t *d = &img.px[(static_cast<size_t>(y) * img.w + x) * 4];
        float a = c[3] / 255.0f * alpha;
        for (int ch = 0; ch < 3; ++ch) d[ch] = static_cast<uint8_t>(std::lround(c[ch] * a + d[ch] * (1 - a)));
        // The result is made opaque, as the sheet is filled with an opaque background before
        // anything is drawn on it.
        d[3] = 255;
    }
    void paste(const Image &src, int x0, int y0)
    {
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x)
                blendPixel(x0 + x, y0 + y, &src.px[(static_cast<size_t>(y) * src.w + x) * 4]);
    }
    // Text with the game's glyph layout at `size` pixels high, tinted.
    float text(const Font &font, const char *s, float x, float y, float size, const uint8_t tint[3])
    {
        if (!font.ok) return 0;
        // Cell size follows the sheet: a 512 x 512 sheet gives 32 x 64 cells.
        const int cellW = font.sheet.w / 16, cellH = font.sheet.h / 8;
        float pen = x;
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
            // Codes outside 32..141 are skipped without moving the pen.
            if (*p < 32 || *p > 141) continue;
            int i = *p - 32;
            float w = font.widths[i];
            // A cell is drawn half as wide as tall, and w * 1.1 of its width is shown: size 48
            // with w 0.5 gives 13.2, so 13 columns.
            float quadW = size * 0.5f * w * 1.1f;
            // The source span is the same 1.1 * w fraction capped at the whole cell, so w 0.5 on a
            // 32-pixel cell reads 17.6 texels.
            float srcW = std::min(1.0f, w * 1.1f) * cellW;
            for (int qy = 0; qy < static_cast<int>(size); ++qy)
                for (int qx = 0; qx < static_cast<int>(quadW); ++qx) {
                    // Nearest-neighbour lookup: each destination pixel centre is mapped back into
                    // the source span.
                    int sx = (i % 16) * cellW + static_cast<int>((qx + 0.5f) / quadW * srcW);
                    int sy = (i / 16) * cellH + static_cast<int>((qy + 0.5f) / size * cellH);
                    const uint8_t *g = &font.sheet.px[(static_cast<size_t>(sy) * font.sheet.w + sx) * 4];
                    // The tint scales the colour channels and leaves the glyph's alpha unchanged.
                    uint8_t c[4] = {static_cast<uint8_t>(g[0] * tint[0] / 255),
                                    static_cast<uint8_t>(g[1] * tint[1] / 255),
                                    static_cast<uint8_t>(g[2] * tint[2] / 255), g[3]};
                    // Glyph rows start 0.15 * size above y.
                    blendPixel(static_cast<int>(pen) + qx, static_cast<int>(y - 0.15f * size) + qy, c);
                }
            // The pen advances 0.1 + w cell widths: size 48 with w 0.5 gives 2.4 + 12 = 14.4
            // pixels.
            pen += size * 0.05f + size * 0.5f * w;
        }
        return pen - x;
    }
};

struct Entry {
    const char *file;  // under media/
    bool pvr;
    bool upright;  // drawn whole by the game: show turned upright
};

// Textures are laid out in this order; upright is false for sheets that are cut into pieces.
const Entry kEntries[] = {
    {"pvr/back32-512.pvr", true, true},     {"pvr/tiletest1.pvr", true, true},
    {"pvr/gui-skin-256.pvr", true, false},  {"pvr/logo-1-256.pvr", true, true},
    {"pvr/logo-2-256.pvr", true, true},     {"pvr/tavmere-splash-256.pvr", true, true},
    {"pvr/back32.pvr", true, true},         {"pvr/sun-flare.pvr", true, true},
    {"pvr/swirl-128.pvr", true, true},      {"pvr/phantom-128.pvr", true, true},
    {"pvr/ball-64-all.pvr", true, false},   {"pvr/clock-64.pvr", true, true},
    {"pvr/star.pvr", true, true},           {"pvr/autumn-leaf-32.pvr", true, true},
    {"pvr/steer-left-128.pvr", true, true}, {"pvr/steer-right-128.pvr", true, true},
    {"pvr/vote-up-64.pvr", true, true},     {"pvr/vote-down-64.pvr", true, true},
    {"gui-skin-256.png", false, false},     {"cursor128.png", false, false},
};

void checkerboard(Sheet &sheet, int x0, int y0, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Squares of 8 pixels alternate between two greys with a little extra blue, visible
            // through transparent texels.
            uint8_t v = (((x / 8) + (y / 8)) & 1) ? 92 : 64;
            uint8_t c[4] = {v, v, static_cast<uint8_t>(v + 8), 255};
            sheet.blendPixel(x0 + x, y0 + y, c);
        }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: preview STAGE_DIR OUT.png\n");
        return 2;
    }
    const std::string media = std::string(argv[1]) + "/media/";
    Font font;
    if (!loadFont(media + "UbuntuCondensed", &font))
        std::fprintf(stderr, "preview: font not available, labels and font lines left out\n");

    // label is the height kept below each image for its caption.
    const int width = 1180, pad = 12, label = 22;
    Sheet sheet;
    sheet.img.w = width;
    // The sheet starts 2600 pixels tall and is cut to the used height before writing.
    sheet.img.h = 2600;
    sheet.img.px.assign(static_cast<size_t>(width) * sheet.img.h * 4, 0);
    for (size_t i = 0; i < sheet.img.px.size(); i += 4) {
        sheet.img.px[i] = 30;
        sheet.img.px[i + 1] = 34;
        sheet.img.px[i + 2] = 40;
        sheet.img.px[i + 3] = 255;
    }
    const uint8_t labelTint[3] = {255, 240, 200};
    int x = pad, y = pad, rowHeight = 0, failures = 0;
    for (const Entry &e : kEntries) {
        Image img;
        bool ok = e.pvr ? loadPvr(media + e.file, e.upright, &img) : loadPng(media + e.file, &img);
        // A texture that fails to load is reported and skipped; the rest are still drawn, but the
        // exit code becomes 1.
        if (!ok) {
            std::fprintf(stderr, "preview: cannot decode %s\n", e.file);
            ++failures;
            continue;
        }
        // Starts a new row when the image would not fit with its right padding; the row advances
        // by its tallest image plus the caption space.
        if (x + img.w + pad > width) {
            x = pad;
            y += rowHeight + label + pad;
            rowHeight = 0;
        }
        checkerboard(sheet, x, y, img.w, img.h);
        sheet.paste(img, x, y);
        sheet.text(font, e.file, static_cast<float>(x), static_cast<float>(y + img.h + 4), 18, labelTint);
        // Each slot is at least 150 pixels wide so its caption has room.
        x += std::max(img.w, 150) + pad;
        rowHeight = std::max(rowHeight, img.h);
    }
    y += rowHeight + label + 2 * pad;
    if (font.ok) {
        const uint8_t white[3] = {255, 255, 255}, gold[3] = {255, 220, 120};
        const char *lines[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                               "0123456789 .,:;!?()[]+-*/=<>#%&@\"'", nullptr};
        for (int i = 0; lines[i]; ++i, y += 52) sheet.text(font, lines[i], pad, static_cast<float>(y), 48, white);
        char serbian[11];
        // Codes 128..137 are filled in directly because they lie outside ASCII.
        for (int i = 0; i < 10; ++i) serbian[i] = static_cast<char>(128 + i);
        serbian[10] = '\0';
        sheet.text(font, serbian, pad, static_cast<float>(y), 48, gold);
        y += 52;
        // The whole font sheet is shown below the sample lines.
        sheet.paste(font.sheet, pad, y);
        y += font.sheet.h + pad;
    }
    // Rows stay w pixels wide, so keeping only the first rows just needs a smaller height.
    sheet.img.h = std::min(sheet.img.h, y + pad);
    if (!writePng(argv[2], sheet.img.px.data(), sheet.img.w, sheet.img.h)) {
        std::fprintf(stderr, "preview: cannot write %s\n", argv[2]);
        return 1;
    }
    // Gives 1 when any texture failed, even though the sheet was written.
    return failures == 0 ? 0 : 1;
}
