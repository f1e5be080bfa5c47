// Fitting text into a box width: the size shrinks, down to a floor; text
// allowed several lines breaks at spaces first; what still does not fit is
// cut at the end with "...". Widgets call it before drawing a caption; the
// checks that every caption fits use the same rule.
#pragma once

#include <cstddef>

struct Font;

// Captions may shrink to this share of their own size before they are cut.
const float kTextFloorScale = 0.6f;

// Text fitted into a width.
struct FittedLine {
    float size;      // the size to draw at
    bool cut;        // the text ends in "..." (it did not fit at the floor size)
    int lines;       // lines of `text` (broken with '\n'), at least 1
    char text[256];  // the text to draw
};

// Fits `text` at `size` into `width` on one line: the size is kept when it
// fits, shrunk to at least kTextFloorScale x size otherwise, and the text cut
// with "..." when even the floor size is too wide. Null font or a width of 0
// or less: the text as it is.
void fitTextLine(const Font *font, const char *text, float size, float width, FittedLine *out);
// The same on up to `maxLines` lines: the largest size from `size` down to
// the floor at which the text, broken at spaces, takes no more lines; at the
// floor the last line is cut.
void fitTextLines(const Font *font, const char *text, float size, float width, int maxLines, FittedLine *out);
// Width of the widest line of `text`.
float widestLine(const Font *font, const char *text, float size);
