// The two halves of the game's logo ("Quil" and "lo", the o being the ball)
// and the Tavmere studio mark on the splash screen.
#include "TextRaster.h"
#include "Textures.h"

#include <cstdio>

namespace {

// Distance (pixels, up to `range`) from each pixel to the nearest pixel on
// the other side of the coverage's half-way line; `outside` measures from
// pixels outside the shape, otherwise from pixels inside.
std::vector<float> edgeDistance(const Canvas &mask, bool outside, int range)
{
    // Pixels on the side that is not measured, and pixels with no opposite pixel inside the
    // window, keep `range`, so every value lies in 1..range.
    std::vector<float> out(mask.px.size(), static_cast<float>(range));
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x) {
            bool in = mask.at(x, y).a >= 0.5f;
            // Coverage is thresholded at half: with `outside` true only pixels below 0.5 are
            // measured, otherwise only those at or above it.
            if (in == outside) continue;
            float best = static_cast<float>(range);
            // Brute-force search over a (2·range+1)² square; starting `best` at `range` caps the
            // corners of the square, which are farther than `range`.
            for (int dy = -range; dy <= range; ++dy)
                for (int dx = -range; dx <= range; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= mask.w || yy >= mask.h) continue;
                    bool other = mask.at(xx, yy).a >= 0.5f;
                    if (other == in) continue;
                    // Centre-to-centre distance, so a pixel touching the edge gets 1, a diagonal
                    // neighbour about 1.41.
                    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    best = std::min(best, d);
                }
            out[y * mask.w + x] = best;
        }
    return out;
}

// Golden lettering with a dark warm outline, drop shadow and bevel.
void goldLettering(Canvas &out, const Canvas &mask, float top, float bottom)
{
    const int outline = 5;
    // The outer range runs 3 past the outline width so the outline's falloff can be measured; the
    // inner range only needs to reach the height cap of 4.
    std::vector<float> outer = edgeDistance(mask, true, outline + 3);
    std::vector<float> inner = edgeDistance(mask, false, 6);
    Canvas outlineShape(mask.w, mask.h);
    for (int i = 0; i < static_cast<int>(mask.px.size()); ++i) {
        // Outside pixels within 5 px get full alpha, fading over half a pixel: distance 5 gives
        // 0.5, 6 gives 0. The max with the mask alpha keeps the glyphs' own anti-aliased edge.
        float a = mask.px[i].a >= 0.5f ? 1.0f : clamp01(outline + 0.5f - outer[i]);
        outlineShape.px[i] = rgba(0.28f, 0.14f, 0.05f, std::max(a, mask.px[i].a));
    }
    // The blurred outline becomes the drop shadow, so the shadow also includes the outline.
    std::vector<float> shadow = blurredAlpha(outlineShape, 3);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            // The shadow is offset 4 right and 5 down. It is indexed with `out.w`, so `out` must
            // be as large as `mask`.
            int sx = x - 4, sy = y - 5;
            if (sx >= 0 && sy >= 0) out.blend(x, y, rgba(0.15f, 0.07f, 0.02f), 0.55f * shadow[sy * out.w + sx]);
        }
    // The outline goes over the shadow and under the gold fill drawn next.
    out.draw(outlineShape, 0, 0);
    // Height is the distance inside the glyph capped at 4, and 0 outside. The 4 px next to the
    // edge slope as a bevel, and the centre is a flat plateau.
    auto height = [&](float x, float y) {
        int ix = std::min(std::max(static_cast<int>(x), 0), mask.w - 1);
        int iy = std::min(std::max(static_cast<int>(y), 0), mask.h - 1);
        return mask.at(ix, iy).a >= 0.5f ? std::min(inner[iy * mask.w + ix], 4.0f) : 0.0f;
    };
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            float a = mask.at(x, y).a;
            if (a <= 0) continue;
            // `t` runs from 0 at `top` to 1 at `bottom`, shading pale yellow down to orange.
            float t = clamp01((y - top) / (bottom - top));
            Rgba base = mix(rgba(1.0f, 0.93f, 0.52f), rgba(0.96f, 0.52f, 0.14f), t);
            float specular = 0;
            float light = heightLight(height, x + 0.5f, y + 0.5f, 1.0f, &specular);
            Rgba col = scaled(base, 0.62f + 0.42f * light);
            float gloss = (t < 0.42f) ? 0.12f : 0.0f;
            // Blending by the mask coverage lets the gold's anti-aliased edge fade into the
            // outline beneath.
            out.blend(x, y,
                      rgba(clamp01(col.r + specular * 0.6f + gloss), clamp01(col.g + specular * 0.6f + gloss),
                           clamp01(col.b + specular * 0.5f + gloss * 0.6f)),
                      a);
        }
}

// The pixel size at which "Quil" fills the left half's width.
int logoSize()
{
    int size = 150;
    while (size > 40 && textWidth("Quil", size) > 226) size -= 2;
    return size;
}

// Both halves use this baseline, so the two 256-wide images line up when placed side by side.
const float kBaseline = 170;

}  // namespace

Canvas paintLogoLeft()
{
    const int size = logoSize();
    Canvas mask(256, 256);
    float width = textWidth("Quil", size);
    // "Quil" is right-aligned to end at x = 250, and the right half starts its "l" at x = 6. This
    // leaves the same gap across the seam as between letters. 0.75·size is used as the cap height
    // for the gradient.
    drawText(mask, "Quil", size, 250 - width, kBaseline);
    Canvas out(256, 256);
    goldLettering(out, mask, kBaseline - size * 0.75f, kBaseline);
    // A green leaf sprig hanging off the Q's tail.
    float lx = 250 - width + size * 0.42f, ly = kBaseline + size * 0.10f;
    for (int i = 0; i < 2; ++i) {
        // Two leaves: the second is turned 0.9 rad further and placed 14 px right and 2 px up.
        float angle = 0.5f + i * 0.9f, cx = lx + 10 + i * 14, cy = ly + 10 - i * 2;
        fillShape(
            out,
            [=](float x, float y) {
                float u = x, v = y;
                rotatePoint(u, v, cx, cy, angle);
                // Intersecting two radius-11 circles whose centres are 12 apart gives a lens about
                // 18 px long and 10 wide. The final -0.5 grows it by half a pixel.
                return std::max(sdCircle(u, v, cx, cy + 6, 11), sdCircle(u, v, cx, cy - 6, 11)) - 0.5f;
            },
            [=](float x, float y, float d) {
                // Brighter towards the upper left over 10 px; the outer 1.5 px inside the edge is
                // darkened as an outline.
                float k = 0.75f + 0.3f * clamp01((cx - x + cy - y) / 10) + (d > -1.5f ? -0.3f : 0.0f);
                return rgba(0.33f * k, 0.70f * k, 0.20f * k);
            });
    }
    return out;
}

Canvas paintLogoRight()
{
    const int size = logoSize();
    Canvas mask(256, 256);
    drawText(mask, "l", size, 6, kBaseline);
    float lWidth = textWidth("l", size);
    Canvas out(256, 256);
    goldLettering(out, mask, kBaseline - size * 0.75f, kBaseline);
    // The o is the game's ball: a glossy red-amber sphere.
    const float r = size * 0.28f, cx = 6 + lWidth + r + 4, cy = kBaseline - r;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The shadow disc matches the outline disc, shifted (4, 5), and fades over 4 px
            // outside it.
            float d = sdCircle(x + 0.5f, y + 0.5f, cx + 4, cy + 5, r + 5);
            if (d < 4) out.blend(x, y, rgba(0.15f, 0.07f, 0.02f), 0.5f * clamp01(1 - d / 4));
        }
    // A dark disc 5 px larger than the ball forms its outline ring once the ball is drawn over it.
    fillShape(
        out, [&](float x, float y) { return sdCircle(x, y, cx, cy, r + 5); }, rgba(0.28f, 0.14f, 0.05f));
    fillShape(
        out, [&](float x, float y) { return sdCircle(x, y, cx, cy, r); },
        [&](float x, float y, float) {
            float nx = (x - cx) / r, ny = (y - cy) / r;
            // Treats the disc as a hemisphere; the max guards the anti-aliased edge pixels just
            // outside r.
            float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            float lambert = std::max(0.0f, -0.45f * nx - 0.55f * ny + 0.7f * nz);
            // A Gaussian highlight centred up-left of the middle, in radius units.
            float spot = std::exp(-(std::pow(nx + 0.38f, 2) + std::pow(ny + 0.45f, 2)) / 0.025f);
            Rgba base = mix(rgba(0.75f, 0.16f, 0.08f), rgba(1.0f, 0.52f, 0.20f), lambert);
            return rgba(clamp01(base.r + spot), clamp01(base.g + spot * 0.9f), clamp01(base.b + spot * 0.8f));
        });
    return out;
}

Canvas paintStudioSplash()
{
    Canvas out(256, 256);
    const float cx = 128, cy = 92;
    // Emblem: a warm disc with a stylised tree of three leaves.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float d = sdCircle(x + 0.5f, y + 0.5f, cx, cy, 64);
            // Glow ring 14 px wide outside the disc, with quadratic falloff from 0.35.
            if (d > 0 && d < 14) out.blend(x, y, rgba(1.0f, 0.75f, 0.35f), 0.35f * (1 - d / 14) * (1 - d / 14));
        }
    fillShape(
        out, [&](float x, float y) { return sdCircle(x, y, cx, cy, 64); },
        [&](float x, float y, float d) {
            float t = clamp01((y - cy + 64) / 128);
            Rgba col = mix(rgba(1.0f, 0.82f, 0.45f), rgba(0.90f, 0.45f, 0.18f), t);
            // The outer 5 px of the disc becomes a dark rim.
            if (d > -5) col = rgba(0.35f, 0.18f, 0.07f);
            // Darkens by up to 12 % with distance from a point 25 px up-left of the centre,
            // reaching full effect at 100 px.
            return scaled(col, 1.0f - 0.12f * clamp01(std::hypot(x - cx + 25, y - cy + 25) / 100));
        });
    // Trunk from 44 px below the centre to 8 px above it, 9 px thick.
    fillShape(
        out, [&](float x, float y) { return sdSegment(x, y, cx, cy + 44, cx, cy - 8) - 4.5f; },
        rgba(0.40f, 0.22f, 0.10f));
    const float leafAngle[3] = {-0.9f, 0.0f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        float a = leafAngle[i], len = i == 1 ? 30.0f : 24.0f;
        // The leaf centre lies len + 2 from the trunk top, so its lower tip ends 2 px beyond it.
        float lx = cx + std::sin(a) * (len + 2), ly = cy - 8 - std::cos(a) * (len + 2);
        fillShape(
            out,
            [=](float x, float y) {
                float u = x, v = y;
                rotatePoint(u, v, lx, ly, -a);
                // R = (len² + w²) / (2w) makes two circles offset by R − w meet in a lens of
                // half-length len and half-width w. For example, len 30 gives w = 12.6 and R ≈ 42.
                // Rotating by −a aligns the lens's long axis with the leaf direction.
                float w = len * 0.42f, R = (len * len + w * w) / (2 * w);
                return std::max(sdCircle(u, v, lx + R - w, ly, R), sdCircle(u, v, lx - (R - w), ly, R));
            },
            [=](float x, float y, float d) {
                float k = 0.8f + 0.3f * clamp01((lx - x + ly - y) / 20);
                // The outer 2.5 px inside each leaf form its dark outline.
                if (d > -2.5f) return rgba(0.12f, 0.28f, 0.08f);
                return rgba(0.35f * k, 0.72f * k, 0.22f * k);
            });
    }
    // The name, cream with a dark outline, and a small tracked subtitle.
    Canvas mask(256, 256);
    int size = 56;
    while (size > 20 && textWidth("Tavmere", size, 1) > 232) size -= 2;
    drawText(mask, "Tavmere", size, 128 - textWidth("Tavmere", size, 1) / 2, 208, 1);
    // Pixels are mapped back with i % 256 and i / 256, which relies on `mask` and `out` both being
    // 256 wide.
    std::vector<float> outer = edgeDistance(mask, true, 5);
    for (size_t i = 0; i < mask.px.size(); ++i) {
        // Outline 3 px thick, fading to 0 at 3.5 px.
        float a = mask.px[i].a >= 0.5f ? 1.0f : clamp01(3.5f - outer[i]);
        out.blend(static_cast<int>(i % 256), static_cast<int>(i / 256), rgba(0.25f, 0.12f, 0.04f),
                  std::max(a, mask.px[i].a));
    }
    for (size_t i = 0; i < mask.px.size(); ++i) {
        int y = static_cast<int>(i / 256);
        // The cream-to-amber gradient spans y 170 to 210, roughly the name's height above its
        // baseline at 208.
        float t = clamp01((y - 170) / 40.0f);
        out.blend(static_cast<int>(i % 256), y, mix(rgba(1.0f, 0.97f, 0.86f), rgba(1.0f, 0.80f, 0.50f), t),
                  mask.px[i].a);
    }
    Canvas sub(256, 256);
    // Centred with the same spacing argument (6) used to measure it; the baseline is 236.
    drawText(sub, "GAMES", 16, 128 - textWidth("GAMES", 16, 6) / 2, 236, 6);
    for (size_t i = 0; i < sub.px.size(); ++i)
        out.blend(static_cast<int>(i % 256), static_cast<int>(i / 256), rgba(1.0f, 0.85f, 0.55f), sub.px[i].a);
    return out;
}
