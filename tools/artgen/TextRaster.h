// Lettering for the logos: FreeType renders a line of text as white
// coverage into a canvas.
#pragma once

#include "Canvas.h"

const char *const kLogoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

// Width in pixels of `text` at `pixelSize` (with `tracking` extra pixels
// between letters); -1 when the font cannot be opened.
float textWidth(const char *text, int pixelSize, float tracking = 0);
// Draws `text` in white into `mask`, pen starting at x on the given baseline.
bool drawText(Canvas &mask, const char *text, int pixelSize, float x, float baseline, float tracking = 0);
