/*
 * Finds the smallest box around a picture's pixels whose alpha is above a threshold, and turns
 * that box into a reach measured from the centre. inkReach calls inkBox on a tightly packed
 * picture, with stride width * 4, and compares the box's farthest edge on each axis with that
 * axis's size.
 */
#include "render/InkBox.h"

#include <algorithm>
#include <cstdlib>

InkRect inkBox(const uint8_t *rgba, int stride, int width, int height, int threshold, int margin)
{
    // The box starts inverted (x0 = width, x1 = 0), so the first inked pixel sets all four edges.
    // With no ink, x1 stays at or below x0, which is the empty test below.
    InkRect box = {width, height, 0, 0};
    for (int y = 0; rgba && y < height; ++y) {
        const uint8_t *line = rgba + (size_t)y * stride;
        for (int x = 0; x < width; ++x) {
            if (line[x * 4 + 3] <= threshold) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    }
    if (box.x1 <= box.x0) return {0, 0, 0, 0};
    // Example: ink in columns 1..3 of a 10-wide picture with margin 2 gives x0 = max(0, -1) = 0
    // and x1 = min(10, 6) = 6.
    return {std::max(0, box.x0 - margin), std::max(0, box.y0 - margin), std::min(width, box.x1 + margin),
            std::min(height, box.y1 + margin)};
}

float inkReach(const uint8_t *rgba, int width, int height, int threshold, int margin)
{
    const InkRect box = inkBox(rgba, width * 4, width, height, threshold, margin);
    if (box.x1 <= box.x0 || width <= 0 || height <= 0) return 0.0f;
    // Twice the distance of each edge from the centre, in pixels.
    const int reachX = std::max(std::abs(2 * box.x0 - width), std::abs(2 * box.x1 - width));
    const int reachY = std::max(std::abs(2 * box.y0 - height), std::abs(2 * box.y1 - height));
    // Example: width 10 with a box from 2 to 7 gives reachX = max(|4 - 10|, |14 - 10|) = 6, so 6 /
    // 10 = 0.6. Edge 2 is 3 pixels from centre 5, which is 0.6 of the half width.
    return std::min(1.0f, std::max((float)reachX / width, (float)reachY / height));
}
