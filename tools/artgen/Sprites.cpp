// Sprites: the ball frames, the falling leaf, the clock, the sun flare, the
// menu swirl and the about screen's phantom.
#include "Textures.h"

namespace {

const float kPi = static_cast<float>(M_PI);

// A cell of the ball sheet: (ox, oy) is its top-left corner.
void ballBody(Canvas &c, int ox, int oy)
{
    // Radius 15.2 leaves a margin of about 0.8 px inside the 32-px cell for the anti-aliased edge.
    const float cx = ox + 16, cy = oy + 16, r = 15.2f;
    fillShape(
        c, [&](float x, float y) { return sdCircle(x, y, cx, cy, r); },
        [&](float x, float y, float) {
            float nx = (x - cx) / r, ny = (y - cy) / r;
            float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            float lambert = std::max(0.0f, -0.45f * nx - 0.55f * ny + 0.70f * nz);
            // Zero at the centre (nz = 1), rising to 1 at the silhouette, where it takes up to
            // 0.12 off the brightness.
            float rim = std::pow(1 - nz, 3.0f);
            float k = 0.58f + 0.42f * lambert - 0.12f * rim;
            // A faint warm bounce light from below.
            float bounce = std::max(0.0f, ny) * rim * 0.25f;
            return rgba(clamp01(k + bounce), clamp01(k + bounce * 0.8f), clamp01(k + bounce * 0.5f));
        });
}

void ballHighlight(Canvas &c, int ox, int oy)
{
    const float cx = ox + 16, cy = oy + 16, r = 15.2f;
    // Writes every pixel of its cell with `at`, replacing rather than blending. Pixels outside the
    // circle end up fully transparent.
    for (int y = oy; y < oy + 32; ++y)
        for (int x = ox; x < ox + 32; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float inside = clamp01(0.5f - sdCircle(fx, fy, cx, cy, r));
            // Gaussian spot centred 5.5 px left of and 6.5 px above the middle, narrower
            // vertically by the 1.4 factor.
            float spot = std::exp(-(std::pow(fx - (cx - 5.5f), 2) + std::pow(fy - (cy - 6.5f), 2) * 1.4f) / 14.0f);
            // A thin band at radius 11.5, kept only on the upper-left side (fx − cx + fy − cy < 0)
            // and reaching 0.35 at 16 px along that diagonal.
            float sheen = std::exp(-std::pow(std::hypot(fx - cx, fy - cy) - 11.5f, 2) / 4.0f) *
                          clamp01(-(fx - cx + fy - cy) / 16) * 0.35f;
            c.at(x, y) = rgba(1, 1, 0.96f, clamp01(spot * 0.95f + sheen) * inside);
        }
}

// Shade on the lower side; the ball turns it to face each lit neighbour.
void ballSideShade(Canvas &c, int ox, int oy)
{
    const float cx = ox + 16, cy = oy + 16, r = 15.2f;
    for (int y = oy; y < oy + 32; ++y)
        for (int x = ox; x < ox + 32; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float inside = clamp01(0.5f - sdCircle(fx, fy, cx, cy, r));
            // Ramps from 2 px above the centre to 14 px below it, up to 0.75. Near the bottom edge
            // fy − cy ≈ 15, which gives the full 0.75.
            float k = smoothstep(-2, 14, fy - cy) * 0.75f;
            c.at(x, y) = rgba(0.10f, 0.05f, 0.02f, k * inside);
        }
}

void ballContactShadow(Canvas &c, int ox, int oy)
{
    const float cx = ox + 16, cy = oy + 16;
    for (int y = oy; y < oy + 32; ++y)
        for (int x = ox; x < ox + 32; ++x) {
            // An elliptical Gaussian 13 px wide by 5 px tall, with alpha 0.7 at the centre.
            float dx = (x + 0.5f - cx) / 13.0f, dy = (y + 0.5f - cy) / 5.0f;
            float k = std::exp(-(dx * dx + dy * dy) * 1.6f) * 0.7f;
            // The horizontal cutoff fades between 13 and 15.5 px from the centre, so the shadow
            // ends before the cell border.
            c.at(x, y) = rgba(0.05f, 0.03f, 0.02f, k * smoothstep(15.5f, 13.0f, std::fabs(x + 0.5f - cx)));
        }
}

}  // namespace

Canvas paintBall()
{
    Canvas c(64, 64);
    // A 2 × 2 sheet. The body is top left, the highlight top right, the side shade bottom left and
    // the contact shadow bottom right. Each writes only its own cell.
    ballBody(c, 0, 0);
    ballHighlight(c, 32, 0);
    ballSideShade(c, 0, 32);
    ballContactShadow(c, 32, 32);
    return c;
}

Canvas paintLeaf()
{
    Canvas c(32, 32);
    // Same chord formula as a lens: circles offset by R − W meet with half-width W and half-length
    // L; here R ≈ 15.7.
    const float L = 12.5f, W = 6.2f, R = (L * L + W * W) / (2 * W);
    auto toLeaf = [](float x, float y, float &u, float &v) {
        u = x;
        v = y;
        // Turning 45° about the cell centre lays the leaf's long u axis along a diagonal.
        rotatePoint(u, v, 16, 16, kPi / 4);
        u -= 16;
        v -= 16;
    };
    auto leaf = [&](float x, float y) {
        float u, v;
        toLeaf(x, y, u, v);
        return std::max(sdCircle(u, v, 0, R - W, R), sdCircle(u, v, 0, -(R - W), R));
    };
    // Stem at the leaf's base.
    fillShape(
        c,
        [&](float x, float y) {
            float u, v;
            toLeaf(x, y, u, v);
            // The stem runs from 3.5 px past the base tip to 2 px inside it. It is drawn first, so
            // the leaf covers its inner end.
            return sdSegment(u, v, -L - 3.5f, 0.8f, -L + 2, 0) - 0.9f;
        },
        rgba(0.72f, 0.68f, 0.60f));
    fillShape(c, leaf, [&](float x, float y, float d) {
        float u, v;
        toLeaf(x, y, u, v);
        // The midrib is a Gaussian along v = 0 and fades out within 3 px of the tip at u = L.
        float rib = std::exp(-v * v / 0.5f) * smoothstep(L, L - 3, u);
        float veins = 0;
        for (int i = -3; i <= 3; ++i) {
            // Seven veins 4 px apart along u, slanted by 0.9·|v| into chevrons and kept off the
            // first pixel next to the rib.
            float s = u - i * 4.0f - std::fabs(v) * 0.9f;
            veins = std::max(veins, std::exp(-s * s / 0.35f) * smoothstep(0.5f, 1.5f, std::fabs(v)));
        }
        // 0 at the outline, 1 from 3 px inside; the v < 0 half gets the full lift and the other
        // half 85 % of it.
        float edge = smoothstep(0, -3, d);
        float shade = 0.78f + 0.22f * (v < 0 ? 1.0f : 0.85f) * edge;
        float k = shade - 0.16f * veins - 0.2f * rib;
        return rgba(k, k * 0.98f, k * 0.92f);
    });
    return c;
}

Canvas paintClock()
{
    Canvas c(64, 64);
    // The centre is 3 px below the middle to leave room for the crown at the top.
    const float cx = 32, cy = 35;
    // Crown and two side buttons.
    auto brass = [](float k) { return scaled(rgba(0.95f, 0.74f, 0.36f), k); };
    fillShape(
        c, [&](float x, float y) { return sdRoundBox(x, y, cx, 6, 4, 4, 1.5f); },
        [&](float x, float, float) { return brass(0.8f + 0.3f * (x < cx ? 1.0f : 0.6f)); });
    fillShape(
        c, [&](float x, float y) { return sdRoundBox(x, y, cx, 11, 2, 3, 0.5f); }, brass(0.75f));
    for (int side = -1; side <= 1; side += 2) {
        float bx = cx + side * 19, by = 14;
        fillShape(
            c,
            [&](float x, float y) {
                float u = x, v = y;
                // The buttons, 19 px either side, are tilted ±0.7 rad so they lean away from the
                // crown.
                rotatePoint(u, v, bx, by, side * 0.7f);
                return sdRoundBox(u, v, bx, by, 3, 2.5f, 1);
            },
            brass(0.85f));
    }
    auto caseHeight = [&](float x, float y) {
        float r = std::hypot(x - cx, y - cy);
        // A sine bump across the ring between radius 21 and 27: 0 at both ends and 3 px at r = 24.
        // The face drawn next covers everything inside 21.
        return 3 * std::sin(clamp01((27 - r) / 6) * kPi);
    };
    fillShape(
        c, [&](float x, float y) { return sdCircle(x, y, cx, cy, 27); },
        [&](float x, float y, float) {
            float specular = 0;
            float light = heightLight(caseHeight, x, y, 1.0f, &specular);
            Rgba b = brass(0.55f + 0.45f * light);
            return rgba(clamp01(b.r + specular), clamp01(b.g + specular), clamp01(b.b + specular * 0.7f));
        });
    fillShape(
        c, [&](float x, float y) { return sdCircle(x, y, cx, cy, 21); },
        [&](float x, float y, float) {
            float k = 1.0f - 0.12f * clamp01(std::hypot(x - cx + 6, y - cy + 6) / 30);
            return rgba(1.0f * k, 0.97f * k, 0.90f * k);
        });
    for (int i = 0; i < 12; ++i) {
        // Every third tick (12, 3, 6, 9) is longer and thicker. Angles go clockwise from twelve
        // because y grows downwards.
        float a = i * kPi / 6, len = (i % 3 == 0) ? 5.0f : 3.0f, w = (i % 3 == 0) ? 1.3f : 0.8f;
        float x0 = cx + std::sin(a) * 18.5f, y0 = cy - std::cos(a) * 18.5f;
        float x1 = cx + std::sin(a) * (18.5f - len), y1 = cy - std::cos(a) * (18.5f - len);
        fillShape(
            c, [&](float x, float y) { return sdSegment(x, y, x0, y0, x1, y1) - w; }, rgba(0.25f, 0.18f, 0.12f));
    }
    // Hands at ten past ten, and a red seconds hand.
    auto hand = [&](float angle, float length, float width, const Rgba &col) {
        float x1 = cx + std::sin(angle) * length, y1 = cy - std::cos(angle) * length;
        fillShape(
            c, [&](float x, float y) { return sdSegment(x, y, cx, cy, x1, y1) - width; }, col);
    };
    // −60° points at ten and +60° at two, giving the ten-past-ten pose. The seconds hand at 0.95π
    // points just left of six.
    hand(-2 * kPi / 6, 11, 1.6f, rgba(0.2f, 0.15f, 0.1f));
    hand(2 * kPi / 6, 15, 1.2f, rgba(0.2f, 0.15f, 0.1f));
    hand(kPi * 0.95f, 16, 0.6f, rgba(0.85f, 0.2f, 0.15f));
    // The red centre cap is drawn last so it hides where the hands meet.
    fillShape(
        c, [&](float x, float y) { return sdCircle(x, y, cx, cy, 2.2f); }, rgba(0.85f, 0.2f, 0.15f));
    return c;
}

Canvas paintSunFlare()
{
    const int N = 128;
    const float cx = 64, cy = 64;
    Canvas c(N, N);
    // A fixed seed gives the same ray lengths and widths on every run.
    Rng rng(77);
    float rayLength[16], rayWidth[16];
    for (int i = 0; i < 16; ++i) {
        rayLength[i] = rng.uniform(0.55f, 1.0f);
        rayWidth[i] = rng.uniform(0.025f, 0.06f);
    }
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // `r` is normalised so 1 means 62 px from the centre.
            float r = std::hypot(dx, dy) / 62.0f, a = std::atan2(dy, dx);
            float core = std::exp(-r * r * 60) + 0.45f * std::exp(-r * r * 9);
            float rays = 0;
            for (int i = 0; i < 16; ++i) {
                // Sixteen rays 22.5° apart, all offset by 0.1 rad.
                float ra = i * kPi / 8 + 0.1f;
                // Wraps the angle difference into −π..π, so rays near the ±π seam of atan2 stay
                // continuous.
                float da = std::remainder(a - ra, 2 * kPi);
                // Each ray fades quadratically to zero at its own length (0.55 to 1 of the
                // radius).
                float along = clamp01(1 - r / rayLength[i]);
                rays += std::exp(-da * da / (rayWidth[i] * rayWidth[i])) * along * along * 0.55f;
            }
            // A faint ring near radius 0.62 (about 38 px).
            float ring = std::exp(-std::pow((r - 0.62f) / 0.035f, 2)) * 0.12f;
            // Fades out between r 0.9 and 1 (56 to 62 px), so nothing reaches the cell border at
            // 64.
            float k = clamp01(core + rays + ring) * smoothstep(1.0f, 0.9f, r);
            // Warmer outwards, fully warm from r = 0.625 on.
            float warm = clamp01(r * 1.6f);
            c.at(x, y) = rgba(1.0f, mixf(0.98f, 0.86f, warm), mixf(0.90f, 0.55f, warm), k);
        }
    return c;
}

Canvas paintSwirl()
{
    const int N = 128;
    Canvas c(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = x + 0.5f - 64, dy = y + 0.5f - 64;
            float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            // Clamping avoids log(0) at the centre.
            if (r < 1) r = 1;
            // Five arms on a logarithmic spiral: along each arm 5a + 5.5·ln r stays constant.
            float arms = 0.5f + 0.5f * std::sin(5 * a + std::log(r) * 5.5f);
            arms = smoothstep(0.35f, 1.0f, arms);
            // Fades in between radius 4 and 18 and out between 40 and 63. The corners, where r/64
            // exceeds 1 in the colour mix, are therefore transparent.
            float fade = smoothstep(4, 18, r) * smoothstep(63, 40, r);
            float k = arms * fade;
            c.at(x, y) = rgba(1.0f, mixf(0.95f, 0.80f, r / 64), mixf(0.80f, 0.50f, r / 64), k * 0.9f);
        }
    return c;
}

Canvas paintPhantom()
{
    const int N = 128;
    Canvas c(N, N);
    auto body = [](float x, float y) {
        float head = sdCircle(x, y, 64, 54, 34);
        float skirt = sdRoundBox(x, y, 64, 80, 34, 26, 4);
        float d = std::min(head, skirt);
        // Three scallops cut into the hem.
        float hem = 100 + 5 * std::cos((x - 30) / 68 * 3 * 2 * static_cast<float>(M_PI));
        return std::max(d, y - hem);
    };
    // Soft glow around the sheet.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float d = body(x + 0.5f, y + 0.5f);
            // The glow is drawn only outside the sheet and falls off exponentially over about 4
            // px.
            if (d > 0) c.blend(x, y, rgba(0.85f, 0.95f, 1.0f), std::exp(-d / 4) * 0.35f);
        }
    // Depth inside the sheet capped at 14, so the edges round off and the middle stays flat.
    auto height = [&](float x, float y) { return std::min(-body(x, y), 14.0f) * 0.8f; };
    fillShape(c, body, [&](float x, float y, float) {
        float light = heightLight(height, x, y, 0.6f);
        float k = 0.72f + 0.28f * light;
        // Alpha 0.92 keeps the sheet slightly see-through.
        return rgba(clamp01(0.96f * k), clamp01(0.98f * k), clamp01(1.0f * k + 0.04f), 0.92f);
    });
    for (int side = -1; side <= 1; side += 2) {
        float ex = 64 + side * 12, ey = 52;
        fillShape(
            c, [&](float x, float y) { return sdRoundBox(x, y, ex, ey, 5, 8, 5); }, rgba(0.12f, 0.12f, 0.2f));
        fillShape(
            c, [&](float x, float y) { return sdCircle(x, y, ex - 1.8f, ey - 3.5f, 1.8f); }, rgba(1, 1, 1));
        // Cheeks sit 5 px outward and 12 px below each eye; softness 2.5 blurs their edge.
        fillShape(
            c, [&](float x, float y) { return sdCircle(x, y, ex + side * 5, ey + 12, 4.5f); },
            rgba(1.0f, 0.55f, 0.55f, 0.45f), 2.5f);
    }
    // Smile.
    fillShape(
        c,
        [](float x, float y) {
            float d = std::fabs(sdCircle(x, y, 64, 60, 9)) - 1.2f;
            // A ring of radius 9 and width 2.4, cut to its part below y = 66, leaves only the
            // lower arc.
            return std::max(d, 66 - y);
        },
        rgba(0.12f, 0.12f, 0.2f));
    // A little green leaf perched on the head.
    fillShape(
        c,
        [](float x, float y) {
            float u = x, v = y;
            rotatePoint(u, v, 70, 20, -0.5f);
            // A lens of two radius-10 circles 14 apart, turned −0.5 rad about (70, 20).
            return std::max(sdCircle(u, v, 70, 20 + 7, 10), sdCircle(u, v, 70, 20 - 7, 10));
        },
        [](float x, float y, float) {
            float k = 0.75f + 0.25f * clamp01((80 - x - y * 0.3f) / 20);
            return rgba(0.35f * k, 0.72f * k, 0.22f * k);
        });
    return c;
}
