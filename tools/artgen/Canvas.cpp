/*
 * Holds the float RGBA canvas operations, signed distance functions, noise and a small random
 * generator used by the texture painters. Blend and add composite single pixels and skip any
 * outside the canvas. The signed distances are negative inside a shape. Noise is built from an
 * integer hash, optionally tiled, and summed into octaves. bytes converts the result into 8-bit
 * RGBA for the writers.
 */
#include "Canvas.h"

// Source-over compositing on straight (not premultiplied) colour. Onto a fully transparent pixel
// with source alpha 0.5, oa is 0.5 and d.r is c.r * 0.5 / 0.5, so the colour keeps its full
// strength and only alpha drops.
void Canvas::blend(int x, int y, const Rgba &c, float cover)
{
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Rgba &d = at(x, y);
    float sa = clamp01(c.a * cover);
    float oa = sa + d.a * (1 - sa);
    // When the result has no coverage, dividing by oa would blow up, so the source colour is kept
    // at zero alpha.
    if (oa <= 1e-6f) {
        d = {c.r, c.g, c.b, 0};
        return;
    }
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

// Additive light: colour is summed and clamped, and alpha becomes the larger of the two; a
// transparent pixel simply takes the source colour.
void Canvas::add(int x, int y, const Rgba &c, float cover)
{
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Rgba &d = at(x, y);
    float k = c.a * cover;
    if (d.a <= 1e-6f) {
        d = {c.r, c.g, c.b, clamp01(k)};
        return;
    }
    d.r = clamp01(d.r + c.r * k);
    d.g = clamp01(d.g + c.g * k);
    d.b = clamp01(d.b + c.b * k);
    d.a = std::max(d.a, clamp01(k));
}

void Canvas::draw(const Canvas &src, int x0, int y0)
{
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) blend(x0 + x, y0 + y, src.at(x, y));
}

// Overwrites pixels, alpha included, instead of blending; destination pixels outside the canvas
// are skipped.
void Canvas::copy(const Canvas &src, int x0, int y0)
{
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            if (x0 + x >= 0 && y0 + y >= 0 && x0 + x < w && y0 + y < h) at(x0 + x, y0 + y) = src.at(x, y);
}

// Unlike copy, this does no bounds test on the source rectangle.
Canvas Canvas::region(int x0, int y0, int width, int height) const
{
    Canvas out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.at(x, y) = at(x0 + x, y0 + y);
    return out;
}

// Pixels come out in storage order as R, G, B, A bytes; each channel is clamped and rounded, so
// 0.5 becomes lround(127.5) = 128.
std::vector<uint8_t> Canvas::bytes() const
{
    std::vector<uint8_t> out(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        const Rgba &p = px[i];
        out[i * 4 + 0] = static_cast<uint8_t>(std::lround(clamp01(p.r) * 255));
        out[i * 4 + 1] = static_cast<uint8_t>(std::lround(clamp01(p.g) * 255));
        out[i * 4 + 2] = static_cast<uint8_t>(std::lround(clamp01(p.b) * 255));
        out[i * 4 + 3] = static_cast<uint8_t>(std::lround(clamp01(p.a) * 255));
    }
    return out;
}

float sdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// halfW and halfH include the corner radius: the box is shrunk by radius, measured, and the radius
// subtracted again.
float sdRoundBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius)
{
    float qx = std::fabs(x - cx) - halfW + radius;
    float qy = std::fabs(y - cy) - halfH + radius;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Gives unsigned distance to the segment; clamping t to 0..1 makes the ends round.
float sdSegment(float x, float y, float ax, float ay, float bx, float by)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return std::hypot(px - dx * t, py - dy * t);
}

// v holds n x, y pairs. d tracks the smallest squared distance to any edge, and the sign flips at
// each edge the point is on the inside of in the crossing test, so it comes out negative inside.
float sdPolygon(float x, float y, const float *v, int n)
{
    float d = (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]);
    float s = 1.0f;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        float ex = v[2 * j] - v[2 * i], ey = v[2 * j + 1] - v[2 * i + 1];
        float wx = x - v[2 * i], wy = y - v[2 * i + 1];
        float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        bool c1 = y >= v[2 * i + 1], c2 = y<v[2 * j + 1], c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Builds 2 * points vertices alternating outer and inner radius; angle 0 puts the first tip
// straight up because y grows downward. Five points give 10 vertices 36 degrees apart.
float sdStar(float x, float y, float cx, float cy, float outer, float inner, int points, float angle)
{
    std::vector<float> v(points * 4);
    for (int i = 0; i < points * 2; ++i) {
        float r = (i % 2 == 0) ? outer : inner;
        float a = angle + static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2;
        v[2 * i] = cx + r * std::cos(a);
        v[2 * i + 1] = cy + r * std::sin(a);
    }
    return sdPolygon(x, y, v.data(), points * 2);
}

namespace {

float hash2(int x, int y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits over 2^24 give a value in [0, 1).
    return (h & 0xFFFFFF) / 16777216.0f;
}

// A period of 0 or less turns tiling off; otherwise negatives wrap up, so wrap(-1, 4) is 3.
int wrap(int v, int period)
{
    if (period <= 0) return v;
    v %= period;
    return v < 0 ? v + period : v;
}

}  // namespace

float valueNoise(float x, float y, uint32_t seed, int period)
{
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Smoothstep weights flatten the blend at lattice points so no creases show.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // Wrapping the lattice corners makes the noise repeat every period units.
    float a = hash2(wrap(x0, period), wrap(y0, period), seed);
    float b = hash2(wrap(x0 + 1, period), wrap(y0, period), seed);
    float c = hash2(wrap(x0, period), wrap(y0 + 1, period), seed);
    float d = hash2(wrap(x0 + 1, period), wrap(y0 + 1, period), seed);
    return mixf(mixf(a, b, sx), mixf(c, d, sx), sy);
}

// Each octave doubles the frequency and period and halves the amplitude; dividing by the total
// amplitude keeps the result in [0, 1). Four octaves give norm 0.9375. Doubling the period along
// with x and y keeps every octave tiling at the same size.
float fbm(float x, float y, uint32_t seed, int octaves, int period)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave is offset by a seed of 101 so it does not repeat the first octave's pattern.
        sum += amp * valueNoise(x, y, seed + i * 101, period);
        norm += amp;
        x *= 2;
        y *= 2;
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

// A 32-bit xorshift step: a nonzero state never reaches 0, while a zero state stays 0.
uint32_t Rng::next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// 24 random bits give a value in [lo, hi).
float Rng::uniform(float lo, float hi) { return lo + (hi - lo) * ((next() & 0xFFFFFF) / 16777216.0f); }

// A separable box blur of alpha, repeated passes times. Samples past the edge count as 0, but the
// divisor stays 2 * radius + 1, so edges fade: with radius 1 and full alpha, x = 0 gets 2 / 3.
std::vector<float> blurredAlpha(const Canvas &c, int radius, int passes)
{
    std::vector<float> a(c.px.size()), tmp(c.px.size());
    for (size_t i = 0; i < a.size(); ++i) a[i] = c.px[i].a;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int xx = std::min(std::max(x + k, 0), c.w - 1);
                    sum += a[y * c.w + xx] * ((x + k >= 0 && x + k < c.w) ? 1.0f : 0.0f);
                }
                tmp[y * c.w + x] = sum / (2 * radius + 1);
            }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int yy = std::min(std::max(y + k, 0), c.h - 1);
                    sum += tmp[yy * c.w + x] * ((y + k >= 0 && y + k < c.h) ? 1.0f : 0.0f);
                }
                a[y * c.w + x] = sum / (2 * radius + 1);
            }
    }
    return a;
}

void rotatePoint(float &x, float &y, float cx, float cy, float angle)
{
    // Uses the standard rotation about (cx, cy); with y growing downward, a positive angle turns
    // clockwise on screen.
    float dx = x - cx, dy = y - cy, c = std::cos(angle), s = std::sin(angle);
    x = cx + dx * c - dy * s;
    y = cy + dx * s + dy * c;
}
