// A small floating-point RGBA canvas with anti-aliased shape filling by
// signed distance, seeded noise and simple height-field lighting: the
// drawing kit every texture of the game is painted with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct Rgba {
    float r, g, b, a;  // straight (not premultiplied) alpha, 0..1
};

inline Rgba rgba(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline Rgba mix(const Rgba &a, const Rgba &b, float t)
{
    return {mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t), mixf(a.a, b.a, t)};
}
inline Rgba scaled(const Rgba &c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Rgba withAlpha(const Rgba &c, float a) { return {c.r, c.g, c.b, a}; }
inline float smoothstep(float e0, float e1, float x)
{
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

struct Canvas {
    int w, h;
    std::vector<Rgba> px;

    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0}) : w(width), h(height), px(width * height, fill) {}
    Rgba &at(int x, int y) { return px[y * w + x]; }
    const Rgba &at(int x, int y) const { return px[y * w + x]; }
    // Source-over with the colour's alpha times `cover`.
    void blend(int x, int y, const Rgba &c, float cover = 1.0f);
    // Adds light: rgb += c.rgb x c.a x cover, alpha raised to at least cover x c.a.
    void add(int x, int y, const Rgba &c, float cover = 1.0f);
    // Pastes `src` at (x, y) with source-over.
    void draw(const Canvas &src, int x, int y);
    // Copies `src` at (x, y), replacing pixels.
    void copy(const Canvas &src, int x, int y);
    Canvas region(int x, int y, int width, int height) const;
    std::vector<uint8_t> bytes() const;  // 8-bit RGBA, first row on top
};

// Fills every pixel whose centre is inside the shape; `sdf(x, y)` is the
// signed distance in pixels (negative inside), `shade(x, y, d)` the colour.
template <class Sdf, class Shade> void fillShape(Canvas &c, Sdf sdf, Shade shade, float softness = 1.0f)
{
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = sdf(fx, fy);
            float cover = clamp01(0.5f - d / softness);
            if (cover > 0) c.blend(x, y, shade(fx, fy, d), cover);
        }
}

template <class Sdf> void fillShape(Canvas &c, Sdf sdf, const Rgba &colour, float softness = 1.0f)
{
    fillShape(
        c, sdf, [&](float, float, float) { return colour; }, softness);
}

// Signed distances (negative inside).
float sdCircle(float x, float y, float cx, float cy, float r);
float sdRoundBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
float sdSegment(float x, float y, float ax, float ay, float bx, float by);
float sdPolygon(float x, float y, const float *xy, int count);  // count points, xy pairs
float sdStar(float x, float y, float cx, float cy, float outer, float inner, int points, float angle);

// Seeded value noise in 0..1; with period > 0 it tiles every `period` units.
float valueNoise(float x, float y, uint32_t seed, int period = 0);
float fbm(float x, float y, uint32_t seed, int octaves, int period = 0);
// Deterministic random numbers for placing things.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t next();
    float uniform(float lo, float hi);
};

// Lighting of a height field: returns a brightness factor around 1 for the
// slope at (x, y); light comes from the upper left. `height(x, y)` in pixels.
template <class Height>
float heightLight(Height height, float x, float y, float strength = 1.0f, float *specularOut = nullptr)
{
    float dx = (height(x + 0.5f, y) - height(x - 0.5f, y)) * strength;
    float dy = (height(x, y + 0.5f) - height(x, y - 0.5f)) * strength;
    float nx = -dx, ny = -dy, nz = 1.0f;
    float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len;
    ny /= len;
    nz /= len;
    const float lx = -0.48f, ly = -0.56f, lz = 0.67f;  // upper left, towards the viewer
    float diffuse = nx * lx + ny * ly + nz * lz;
    if (specularOut) {
        // Blinn half vector between the light and the viewer (0, 0, 1).
        float hx = lx, hy = ly, hz = lz + 1.0f;
        float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
        float s = std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl);
        *specularOut = std::pow(s, 40.0f);
    }
    return 0.35f + 0.9f * std::max(0.0f, diffuse);
}

// Box blur of the alpha channel (a few passes approximate a Gaussian).
std::vector<float> blurredAlpha(const Canvas &c, int radius, int passes = 3);
// Rotates (x, y) about (cx, cy) by `angle` radians.
void rotatePoint(float &x, float &y, float cx, float cy, float angle);
