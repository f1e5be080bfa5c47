/*
 * Fits a caption into a width by measuring it with the font, shrinking the size and, where needed,
 * breaking lines or ending the text with "...". fitTextLine shrinks once, in proportion to the
 * measured width. fitTextLines starts from that result, and only when the size changed does it try
 * stepped sizes through breakLines; if none works, it falls back to a greedy break at the floor
 * size. All work happens in out->text, a 256-byte copy, so input longer than 255 bytes is fitted
 * truncated.
 */
#include "render/TextFit.h"

#include <cstring>

#include "render/Font.h"

namespace {

const char *const kEllipsis = "...";
// Each trial size is 0.95 of the one before: from 20 with a floor of 12 the trials run 20, 19,
// 18.05 and so on, and the eleventh, 11.97, is clamped to 12.
const float kShrinkStep = 0.95f;  // sizes tried while breaking into lines

void copyText(char *out, size_t size, const char *text, size_t length)
{
    // Truncates to size - 1 bytes so the terminator always fits.
    if (length >= size) length = size - 1;
    std::memcpy(out, text, length);
    out[length] = 0;
}

// Width of text[0..length) on one line.
float measurePart(const Font *font, const char *text, size_t length, float size)
{
    char part[256];
    copyText(part, sizeof part, text, length);
    return measureText(font, part, size);
}

// Breaks `text` (single spaces between words) at spaces so each line fits
// `width` at `size`; returns the number of lines, or 0 when one word alone
// is too wide.
int breakLines(const Font *font, char *text, float size, float width)
{
    // Existing line breaks are dropped so the text is broken afresh.
    for (char *p = text; *p; ++p)
        if (*p == '\n') *p = ' ';
    int lines = 1;
    char *lineStart = text;
    char *lastSpace = nullptr;
    for (char *p = text;; ++p) {
        if (*p != ' ' && *p != 0) continue;
        // Checked at each space and at the end: when the line so far is too wide, it breaks at the
        // previous space, and the words after that space must then fit alone.
        if (measurePart(font, lineStart, p - lineStart, size) > width) {
            if (!lastSpace) return 0;
            *lastSpace = '\n';
            lineStart = lastSpace + 1;
            lastSpace = nullptr;
            ++lines;
            if (measurePart(font, lineStart, p - lineStart, size) > width) return 0;
        }
        if (*p == 0) break;
        lastSpace = p;
    }
    return lines;
}

// Cuts the last line of out->text at out->size so that it and "..." fit.
void cutLastLine(const Font *font, float width, FittedLine *out)
{
    out->cut = true;
    char *last = std::strrchr(out->text, '\n');
    last = last ? last + 1 : out->text;
    const float room = width - measureText(font, kEllipsis, out->size);
    size_t length = std::strlen(last);
    while (length > 0 && (measureText(font, last, out->size) > room || last[length - 1] == ' ')) last[--length] = 0;
    const size_t used = (size_t)(last - out->text) + length;
    copyText(out->text + used, sizeof out->text - used, kEllipsis, std::strlen(kEllipsis));
}

}  // namespace

float widestLine(const Font *font, const char *text, float size)
{
    float widest = 0;
    while (text) {
        const char *end = std::strchr(text, '\n');
        const size_t length = end ? (size_t)(end - text) : std::strlen(text);
        const float w = measurePart(font, text, length, size);
        if (w > widest) widest = w;
        text = end ? end + 1 : nullptr;
    }
    return widest;
}

void fitTextLine(const Font *font, const char *text, float size, float width, FittedLine *out)
{
    if (!text) text = "";
    out->size = size;
    out->cut = false;
    out->lines = 1;
    copyText(out->text, sizeof out->text, text, std::strlen(text));
    if (!font || width <= 0) return;
    const float natural = measureText(font, out->text, size);
    if (natural <= width) return;
    const float floor = kTextFloorScale * size;
    // Size 20 measuring 200 into width 150 gives 14.985, above the floor of 12, so it is kept;
    // into width 100 it gives 9.99, so the size becomes 12 and the line is cut.
    const float shrunk = 0.999f * size * width / natural;  // a hair under, against rounding
    if (shrunk >= floor) {
        out->size = shrunk;
        return;
    }
    out->size = floor;
    cutLastLine(font, width, out);
}

void fitTextLines(const Font *font, const char *text, float size, float width, int maxLines, FittedLine *out)
{
    fitTextLine(font, text, size, width, out);
    // An unchanged size means the single line already fits; with one line allowed, the single-line
    // result stands.
    if (!font || width <= 0 || maxLines <= 1 || out->size == size) return;
    const float floor = kTextFloorScale * size;
    for (float s = size; s > floor * kShrinkStep; s *= kShrinkStep) {
        const float trial = s < floor ? floor : s;
        copyText(out->text, sizeof out->text, text, std::strlen(text));
        const int lines = breakLines(font, out->text, trial, width);
        if (lines > 0 && lines <= maxLines) {
            out->size = trial;
            out->cut = false;
            out->lines = lines;
            return;
        }
    }
    // Too long even at the floor: broken as far as the lines go, the last
    // line holding the rest, cut.
    copyText(out->text, sizeof out->text, text, std::strlen(text));
    out->size = floor;
    out->lines = 1;
    char *lineStart = out->text;
    char *lastSpace = nullptr;
    for (char *p = out->text;; ++p) {
        if (*p == '\n') *p = ' ';
        if (*p != ' ' && *p != 0) continue;
        // Greedy break at the floor: a line breaks at its last space once it overflows, until
        // maxLines lines exist; the last line then takes all the rest.
        if (out->lines < maxLines && lastSpace && measurePart(font, lineStart, p - lineStart, floor) > width) {
            *lastSpace = '\n';
            lineStart = lastSpace + 1;
            ++out->lines;
        }
        if (*p == 0) break;
        lastSpace = p;
    }
    // Only the last line is trimmed here.
    if (widestLine(font, out->text, floor) > width) cutLastLine(font, width, out);
}
