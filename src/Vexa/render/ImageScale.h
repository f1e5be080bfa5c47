// Resampling of RGBA pictures on the CPU. Shrinking averages the source
// pixels each target pixel covers (weighted by the part covered); growing
// interpolates bilinearly between source pixel centres. Edges are clamped to
// the source region, so nothing from beside it bleeds in.
#pragma once

#include <cstdint>

// A rectangle of 8-bit RGBA pixels; rows are `stride` bytes apart.
struct RgbaRect {
    uint8_t *pixels;  // top-left pixel of the rectangle
    int stride;
    int width;
    int height;
};

// Scales `src` into `dst` (any sizes from 1 pixel up). False, with nothing
// written, when either rectangle is empty or has no pixels.
bool scaleRgba(const RgbaRect &src, const RgbaRect &dst);
