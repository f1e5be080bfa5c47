#include "render/TextFit.h"

#include <cstring>

#include "render/Font.h"

namespace {

const char *const kEllipsis = "...";

void copyText(char *out, size_t size, const char *text, size_t length)
{
    if (length >= size) length = size - 1;
    std::memcpy(out, text, length);
    out[length] = 0;
}

}  // namespace

void fitTextLine(const Font *font, const char *text, float size, float width, FittedLine *out)
{
    if (!text) text = "";
    out->size = size;
    out->cut = false;
    copyText(out->text, sizeof out->text, text, std::strlen(text));
    if (!font || width <= 0) return;
    const float natural = measureText(font, out->text, size);
    if (natural <= width) return;
    const float floor = kTextFloorScale * size;
    const float shrunk = 0.999f * size * width / natural;   // a hair under, against rounding
    if (shrunk >= floor) {
        out->size = shrunk;
        return;
    }
    out->size = floor;
    out->cut = true;
    const float room = width - measureText(font, kEllipsis, floor);
    size_t length = std::strlen(out->text);
    while (length > 0 && (measureText(font, out->text, floor) > room || out->text[length - 1] == ' ')) {
        out->text[--length] = 0;
    }
    copyText(out->text + length, sizeof out->text - length, kEllipsis, std::strlen(kEllipsis));
}
