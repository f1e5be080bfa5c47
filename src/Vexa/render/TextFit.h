// Fitting one line of text into a box width: the size shrinks, down to a
// floor, and what still does not fit is cut at the end with "...". Widgets
// call it before drawing a caption; the checks that every caption fits use
// the same rule.
#pragma once

#include <cstddef>

struct Font;

// Captions may shrink to this share of their own size before they are cut.
const float kTextFloorScale = 0.6f;

// One line fitted into a width.
struct FittedLine {
    float size;         // the size to draw at
    bool cut;           // the text ends in "..." (it did not fit at the floor size)
    char text[256];     // the text to draw
};

// Fits `text` at `size` into `width`: the size is kept when it fits, shrunk
// to at least kTextFloorScale x size otherwise, and the text cut with "..."
// when even the floor size is too wide. Null font: the text as it is.
void fitTextLine(const Font *font, const char *text, float size, float width, FittedLine *out);
