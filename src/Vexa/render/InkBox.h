// Where a picture has ink: the pixels whose alpha is above a threshold.
// Blended sprites spend many of their pixels on transparent margins; a quad
// cut down to the inked part draws the same picture with fewer pixels.
#pragma once

#include <cstdint>

// A pixel rectangle [x0, x1) x [y0, y1); empty when x1 <= x0 or y1 <= y0.
struct InkRect {
    int x0, y0, x1, y1;
};

// The smallest rectangle of the width x height RGBA picture (rows `stride`
// bytes apart) holding every pixel with alpha above `threshold`, widened by
// `margin` pixels on each side (filtering reaches that far) and kept inside
// the picture. Empty ({0, 0, 0, 0}) when no pixel is above the threshold.
InkRect inkBox(const uint8_t *rgba, int stride, int width, int height, int threshold, int margin);

// How far from the picture's centre its ink reaches, as a fraction of half
// its width: every pixel with alpha above `threshold` lies within that
// square about the centre (margin pixels added as for inkBox). 0 when there
// is no ink or no picture; never more than 1.
float inkReach(const uint8_t *rgba, int width, int height, int threshold, int margin);
