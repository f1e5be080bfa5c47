// Backgrounds: the menu's garden at golden hour and the softer, darker
// bokeh garden behind the play field.
#include "Textures.h"

namespace {

// Height of a hill line at x (0..1 of the width), in pixels from the top.
float ridge(float x, float base, float amplitude, float scale, uint32_t seed)
{
    // fbm lies in [0, 1), so (fbm - 0.5) * 2 spans -1 to 1 and the line stays within base plus or
    // minus amplitude; fbm 0.75 gives base - amplitude / 2, higher on screen because y grows
    // downward.
    return base - amplitude * (fbm(x * scale, 0.5f, seed, 4) - 0.5f) * 2;
}

// Scatters count soft circles with random centre, radius, colour between a and b, and alpha scaled
// by 0.5 to 1. The random draws are taken in a fixed order, so changing any of them shifts every
// later circle.
void bokeh(Canvas &c, Rng &rng, int count, float minR, float maxR, float yLo, float yHi, const Rgba &a, const Rgba &b,
           float alpha)
{
    for (int i = 0; i < count; ++i) {
        float x = rng.uniform(0, static_cast<float>(c.w)), y = rng.uniform(yLo, yHi);
        float r = rng.uniform(minR, maxR);
        Rgba col = withAlpha(mix(a, b, rng.uniform(0, 1)), alpha * rng.uniform(0.5f, 1));
        fillShape(
            c, [&](float px, float py) { return sdCircle(px, py, x, y, r); },
            [&](float px, float py, float) {
                // edge is 0 at the centre and 1 on the rim, so alpha rises from 0.75 to the full
                // value and each circle looks hollow.
                float edge = std::hypot(px - x, py - y) / r;
                return withAlpha(col, col.a * (0.75f + 0.25f * edge * edge));
            },
            2.5f);
    }
}

}  // namespace

// Paints the 512-pixel menu scene in layers: sky, sun disc, three hills, foliage and motes. Each
// later layer is painted over the earlier ones.
Canvas paintMenuBackground()
{
    const int N = 512;
    Canvas c(N, N);
    const float sunX = 350, sunY = 230;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float t = y / static_cast<float>(N);
            // The gradient changes pace at 45% of the height: deep orange to gold above it, gold
            // to pale yellow below.
            Rgba sky = t < 0.45f ? mix(rgba(0.96f, 0.60f, 0.36f), rgba(1.0f, 0.82f, 0.52f), t / 0.45f)
                                 : mix(rgba(1.0f, 0.82f, 0.52f), rgba(1.0f, 0.90f, 0.66f), (t - 0.45f) / 0.55f);
            float d = std::hypot(x - sunX, y - sunY);
            // A tight glow with a 60-pixel falloff sits on top of a wide one with a 200-pixel
            // falloff; the rays add 11 bright lobes around the sun, fading with distance.
            float glow = std::exp(-d / 60) * 0.32f + std::exp(-d / 200) * 0.22f;
            float a = std::atan2(y - sunY, x - sunX);
            float rays = (0.5f + 0.5f * std::sin(a * 11 + 1.3f)) * std::exp(-d / 260) * 0.12f;
            // Red gets the full glow, green 85% and blue 55%, so the light is warm.
            sky.r = clamp01(sky.r + glow + rays);
            sky.g = clamp01(sky.g + (glow + rays) * 0.85f);
            sky.b = clamp01(sky.b + (glow + rays) * 0.55f);
            // Thin warm cloud streaks.
            float cloud = smoothstep(0.55f, 0.8f, fbm(x / 120.0f, y / 22.0f, 5, 5)) * smoothstep(0.6f, 0.2f, t);
            sky = mix(sky, rgba(1.0f, 0.93f, 0.82f), cloud * 0.55f);
            c.at(x, y) = sky;
        }
    fillShape(
        c, [&](float x, float y) { return sdCircle(x, y, sunX, sunY, 30); },
        [&](float x, float y, float) {
            float k = std::hypot(x - sunX, y - sunY) / 30;
            return rgba(1.0f, mixf(0.99f, 0.93f, k), mixf(0.88f, 0.68f, k));
        },
        2);
    // Three hill layers, hazy in the distance and deep green in front.
    struct Layer {
        float base, amplitude, scale;
        uint32_t seed;
        Rgba top, bottom;
    };
    // Bases at 300, 352 and 410 move each layer lower on screen; drawn in this order, the nearer
    // hills cover the farther ones.
    const Layer layers[] = {
        {300, 40, 2.5f, 11, rgba(0.90f, 0.70f, 0.50f), rgba(0.93f, 0.77f, 0.56f)},
        {352, 34, 3.5f, 12, rgba(0.55f, 0.56f, 0.32f), rgba(0.62f, 0.60f, 0.36f)},
        {410, 30, 5.0f, 13, rgba(0.26f, 0.38f, 0.17f), rgba(0.18f, 0.28f, 0.12f)},
    };
    for (const Layer &layer : layers) {
        fillShape(
            c, [&](float x, float y) { return ridge(x / N, layer.base, layer.amplitude, layer.scale, layer.seed) - y; },
            [&](float x, float y, float d) {
                // -d grows with depth below the ridge, so the colour reaches the bottom tone 120
                // pixels down.
                Rgba col = mix(layer.top, layer.bottom, clamp01(-d / 120));
                // Rim light where the sun grazes the ridge.
                float rim = std::exp(d / 2.5f) * 0.35f * clamp01(1 - std::fabs(x - sunX) / 400);
                float tex = 0.92f + 0.16f * fbm(x / 9, y / 9, layer.seed + 50, 3);
                col = scaled(col, tex);
                return rgba(clamp01(col.r + rim), clamp01(col.g + rim * 0.8f), clamp01(col.b + rim * 0.4f));
            },
            1.5f);
    }
    // Foliage framing the lower corners: leafy bokeh in greens and ambers.
    Rng rng(2024);
    // Leaves are painted on their own transparent canvas and blended over the scene in one draw.
    Canvas foliage(N, N);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 70; ++i) {
            // The ranges reach past the edges on purpose, so the clusters are cut off by the
            // frame.
            float x = side == 0 ? rng.uniform(-40, 150) : rng.uniform(380, 560);
            float y = rng.uniform(360, 540);
            float r = rng.uniform(10, 30);
            float tone = rng.uniform(0, 1);
            Rgba col = tone < 0.75f ? mix(rgba(0.10f, 0.24f, 0.08f), rgba(0.28f, 0.46f, 0.14f), tone / 0.75f)
                                    : mix(rgba(0.80f, 0.50f, 0.12f), rgba(0.95f, 0.70f, 0.25f), (tone - 0.75f) * 4);
            float angle = rng.uniform(0, 3.14f);
            fillShape(
                foliage,
                [&](float px, float py) {
                    float u = px, v = py;
                    rotatePoint(u, v, x, y, angle);
                    // The larger of the two distances is the overlap of two circles set 0.55 r
                    // above and below the centre: a pointed leaf, turned by rotating the sample
                    // point.
                    return std::max(sdCircle(u, v, x, y + r * 0.55f, r), sdCircle(u, v, x, y - r * 0.55f, r));
                },
                [&](float px, float py, float) {
                    // The shade runs from 0.8 up to 1.15 for points above and left of the centre,
                    // lighting each leaf from the upper left.
                    float k = 0.8f + 0.35f * clamp01((x - px + y - py) / r);
                    return scaled(col, k);
                });
        }
    }
    c.draw(foliage, 0, 0);
    // Floating motes of light.
    Canvas motes(N, N);
    bokeh(motes, rng, 40, 2, 7, 40, 470, rgba(1.0f, 0.95f, 0.70f), rgba(1.0f, 0.80f, 0.45f), 0.55f);
    c.draw(motes, 0, 0);
    return c;
}

// Paints the darker 256-pixel play backdrop: a green gradient with noise and a glow near (180,
// 50). Two bokeh layers are blended over it.
Canvas paintPlayBackground()
{
    const int N = 256;
    Canvas c(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float t = y / static_cast<float>(N);
            Rgba col = mix(rgba(0.36f, 0.42f, 0.22f), rgba(0.14f, 0.26f, 0.16f), t);
            float glow = std::exp(-std::hypot(x - 180.0f, y - 50.0f) / 90) * 0.35f;
            float n = fbm(x / 40.0f, y / 40.0f, 9, 4);
            col = scaled(col, 0.85f + 0.3f * n);
            col.r = clamp01(col.r + glow);
            col.g = clamp01(col.g + glow * 0.75f);
            col.b = clamp01(col.b + glow * 0.3f);
            c.at(x, y) = col;
        }
    // Both bokeh calls share this generator, so the sparks depend on the glows being drawn first.
    Rng rng(404);
    Canvas glows(N, N);
    bokeh(glows, rng, 26, 8, 22, 0, 256, rgba(0.95f, 0.80f, 0.40f), rgba(0.60f, 0.75f, 0.30f), 0.22f);
    c.draw(glows, 0, 0);
    Canvas sparks(N, N);
    bokeh(sparks, rng, 30, 2, 5, 0, 256, rgba(1.0f, 0.92f, 0.65f), rgba(1.0f, 0.75f, 0.40f), 0.4f);
    c.draw(sparks, 0, 0);
    return c;
}
