#include "render/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The source pixels one target pixel takes along an axis, with their weights.
struct AxisTaps {
    std::vector<int> first;     // per target pixel: index of its first tap
    std::vector<int> source;    // per tap: source pixel
    std::vector<float> weight;  // per tap: weight (a pixel's taps add up to 1)
};

void addTap(AxisTaps &taps, int source, float weight)
{
    taps.source.push_back(source);
    taps.weight.push_back(weight);
}

void makeTaps(int sourceSize, int targetSize, AxisTaps &taps)
{
    const float step = (float)sourceSize / (float)targetSize;
    for (int i = 0; i < targetSize; ++i) {
        taps.first.push_back((int)taps.source.size());
        if (step > 1.0f) {  // shrinking: the covered span, partly covered ends weighted
            const float x0 = i * step, x1 = x0 + step;
            const int last = std::min(sourceSize, (int)std::ceil(x1));
            for (int s = (int)x0; s < last; ++s)
                addTap(taps, s, (std::min(x1, s + 1.0f) - std::max(x0, (float)s)) / step);
        } else {  // growing (or 1:1): between the two nearest pixel centres
            const float centre = std::min(std::max((i + 0.5f) * step - 0.5f, 0.0f), (float)(sourceSize - 1));
            const int s = (int)centre;
            const float f = centre - s;
            addTap(taps, s, 1.0f - f);
            addTap(taps, std::min(s + 1, sourceSize - 1), f);
        }
    }
    taps.first.push_back((int)taps.source.size());
}

}  // namespace

bool scaleRgba(const RgbaRect &src, const RgbaRect &dst)
{
    if (!src.pixels || !dst.pixels || src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return false;
    AxisTaps across, down;
    makeTaps(src.width, dst.width, across);
    makeTaps(src.height, dst.height, down);
    // Rows first: every source row at the target width, in floats.
    std::vector<float> rows((size_t)src.height * dst.width * 4, 0.0f);
    for (int y = 0; y < src.height; ++y) {
        const uint8_t *line = src.pixels + (size_t)y * src.stride;
        float *out = &rows[(size_t)y * dst.width * 4];
        for (int x = 0; x < dst.width; ++x, out += 4)
            for (int t = across.first[x]; t < across.first[x + 1]; ++t) {
                const uint8_t *p = line + across.source[t] * 4;
                for (int c = 0; c < 4; ++c) out[c] += across.weight[t] * p[c];
            }
    }
    for (int y = 0; y < dst.height; ++y) {
        uint8_t *line = dst.pixels + (size_t)y * dst.stride;
        for (int x = 0; x < dst.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int t = down.first[y]; t < down.first[y + 1]; ++t) {
                const float *p = &rows[((size_t)down.source[t] * dst.width + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += down.weight[t] * p[c];
            }
            for (int c = 0; c < 4; ++c) line[x * 4 + c] = (uint8_t)std::min(255.0f, std::max(0.0f, sum[c] + 0.5f));
        }
    }
    return true;
}
