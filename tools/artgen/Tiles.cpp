// The tile atlas: warm sandstone and rubber walls, garden-green floors for
// the passable tiles, glowing arrows and boosters, a golden star and a
// jewel-bright portal ring.
#include "Textures.h"

namespace {

// Every tile painter samples this grid at pixel centres (x + 0.5).
const int T = 64;  // tile size in pixels

Rgba sandstone(float x, float y, uint32_t seed)
{
    // The noise gives n; dark and light sandstone are mixed by it. Where a second, finer noise
    // exceeds 0.86, the colour is darkened by 14% as a speck.
    float n = fbm(x / 14, y / 14, seed, 4);
    Rgba light = rgba(0.93f, 0.78f, 0.55f), dark = rgba(0.76f, 0.56f, 0.36f);
    Rgba c = mix(dark, light, n);
    float speck = valueNoise(x * 0.9f, y * 0.9f, seed + 7);
    if (speck > 0.86f) c = scaled(c, 0.86f);
    return c;
}

// Dark garden floor behind the passable tiles.
Rgba gardenFloor(float x, float y, uint32_t seed)
{
    // 64 / 10 + 1 is integer arithmetic and evaluates to 7.
    float n = fbm(x / 10, y / 10, seed, 4, 64 / 10 + 1);
    float leaf = valueNoise(x / 4, y / 4, seed + 3);
    Rgba c = mix(rgba(0.12f, 0.24f, 0.11f), rgba(0.24f, 0.40f, 0.16f), n);
    return scaled(c, 0.9f + 0.2f * leaf);
}

Canvas stoneWall(uint32_t seed)
{
    Canvas c(T, T);
    auto height = [&](float x, float y) {
        // The height is a bevel rising 5 over the 8 pixels inside the rounded box's edge, plus up
        // to 2.5 of noise relief.
        float d = sdRoundBox(x, y, 32, 32, 31.5f, 31.5f, 7);
        return smoothstep(0, 8, -d) * 5 + fbm(x / 7, y / 7, seed + 1, 3) * 2.5f;
    };
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f, specular = 0;
            float light = heightLight(height, fx, fy, 1.0f, &specular);
            Rgba s = scaled(sandstone(fx, fy, seed), light);
            s.r += specular * 0.15f;
            s.g += specular * 0.12f;
            s.b += specular * 0.08f;
            float d = sdRoundBox(fx, fy, 32, 32, 31.5f, 31.5f, 7);
            Rgba mortar = rgba(0.30f, 0.22f, 0.15f);
            // clamp01(0.5 - d) antialiases the edge over one pixel: d = -0.5 gives pure stone, d =
            // 0.5 gives pure mortar.
            c.at(x, y) = mix(mortar, s, clamp01(0.5f - d));
        }
    return c;
}

Canvas rubberWall()
{
    Canvas c(T, T);
    auto height = [](float x, float y) {
        float d = sdRoundBox(x, y, 32, 32, 30, 30, 13);
        // The square root gives a rounded pillow reaching 7 at 12 pixels inside the edge.
        float pillow = std::sqrt(clamp01(-d / 12)) * 7;
        // A Gaussian ridge on the circle of radius 13 about the centre, about 2.5 pixels wide and
        // 1.6 high.
        float ring = std::exp(-std::pow((std::hypot(x - 32, y - 32) - 13) / 2.5f, 2)) * 1.6f;
        return pillow + ring;
    };
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f, specular = 0;
            float light = heightLight(height, fx, fy, 1.2f, &specular);
            Rgba base = mix(rgba(0.80f, 0.26f, 0.18f), rgba(0.95f, 0.42f, 0.27f), fbm(fx / 16, fy / 16, 31, 3));
            Rgba s = scaled(base, light);
            // Unlike the stone wall, the rubber's specular is clamped to 0..1.
            s.r = clamp01(s.r + specular * 0.6f);
            s.g = clamp01(s.g + specular * 0.5f);
            s.b = clamp01(s.b + specular * 0.45f);
            float d = sdRoundBox(fx, fy, 32, 32, 30, 30, 13);
            c.at(x, y) = mix(rgba(0.22f, 0.07f, 0.05f), s, clamp01(0.5f - d));
        }
    return c;
}

void fillFloor(Canvas &c, uint32_t seed)
{
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) c.at(x, y) = gardenFloor(x + 0.5f, y + 0.5f, seed);
}

// A bevelled sandstone ring (between two rounded boxes) over the floor.
void stoneRim(Canvas &c, float halfOuter, float halfInner, float radius, uint32_t seed)
{
    auto rimDistance = [&](float x, float y) {
        float outer = sdRoundBox(x, y, 32, 32, halfOuter, halfOuter, radius);
        float inner = sdRoundBox(x, y, 32, 32, halfInner, halfInner, radius * halfInner / halfOuter);
        // max(outer, -inner) keeps points inside the outer box and outside the inner one. The
        // inner corner radius is scaled by the size ratio: 8 * 22 / 28 ≈ 6.3 in finishTile.
        return std::max(outer, -inner);
    };
    auto height = [&](float x, float y) { return smoothstep(0, 3, -rimDistance(x, y)) * 3; };
    fillShape(c, rimDistance,
              [&](float x, float y, float) { return scaled(sandstone(x, y, seed), heightLight(height, x, y)); });
}

Canvas finishTile()
{
    Canvas c(T, T);
    // Layers go in this order: floor, checkered goal, rim over the goal's edge, then the additive
    // rim light.
    fillFloor(c, 11);
    // Checkered goal inside a golden-lit stone rim.
    const float cell = 44.0f / 4;
    fillShape(
        c, [](float x, float y) { return sdRoundBox(x, y, 32, 32, 22, 22, 4); },
        [&](float x, float y, float) {
            // Cells are 11 pixels wide and start at x = 10, so the 4 x 4 board spans 10..54,
            // exactly the box of half size 22 around 32.
            int cx = static_cast<int>((x - 10) / cell), cy = static_cast<int>((y - 10) / cell);
            bool lightCell = ((cx + cy) & 1) == 0;
            // The glow darkens the goal by up to 25% at distance 40 from (24, 24).
            float glow = 1.0f - 0.25f * std::hypot(x - 24, y - 24) / 40;
            return lightCell ? scaled(rgba(1.0f, 0.96f, 0.84f), glow) : scaled(rgba(0.16f, 0.18f, 0.15f), glow);
        });
    stoneRim(c, 28, 22, 8, 12);
    // Warm light along the rim's top-left.
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float d = std::fabs(sdRoundBox(x + 0.5f, y + 0.5f, 32, 32, 25, 25, 6));
            // This is a Gaussian band around the half-25 box, between the rim's 22 and 28. The
            // factor is full from the top-left corner until x + y = 12.8 and falls to zero at x +
            // y = 76.8, so the lower-right rim gets none. The strength is at most 0.5.
            float k = std::exp(-d * d / 6) * clamp01(1.2f - (x + y) / 64.0f) * 0.5f;
            c.add(x, y, rgba(1.0f, 0.80f, 0.35f, 1), k);
        }
    return c;
}

Canvas startTile()
{
    Canvas c(T, T);
    fillFloor(c, 21);
    auto height = [](float x, float y) {
        float r = std::hypot(x - 32, y - 32);
        // The height is a raised pad minus a dimple at the centre for the socket.
        float pad = smoothstep(24, 21, r) * 4;
        float dimple = -smoothstep(12, 4, r) * 3;
        return pad + dimple;
    };
    fillShape(
        c, [](float x, float y) { return sdCircle(x, y, 32, 32, 24); },
        [&](float x, float y, float) {
            Rgba stone = mix(rgba(0.86f, 0.80f, 0.70f), rgba(0.97f, 0.93f, 0.84f), fbm(x / 9, y / 9, 22, 3));
            return scaled(stone, heightLight(height, x, y));
        });
    // A ring of warm studs around the socket.
    for (int i = 0; i < 8; ++i) {
        float a = i * static_cast<float>(M_PI) / 4;
        // There are eight studs of radius 2.3, 45 degrees apart on a circle of radius 17. Each is
        // brightened toward a point 0.8 pixels up and left of its centre.
        float sx = 32 + 17 * std::cos(a), sy = 32 + 17 * std::sin(a);
        fillShape(
            c, [&](float x, float y) { return sdCircle(x, y, sx, sy, 2.3f); },
            [&](float x, float y, float) {
                float k = 1.2f - 0.25f * std::hypot(x - sx + 0.8f, y - sy + 0.8f);
                return scaled(rgba(0.95f, 0.45f, 0.30f), k);
            });
    }
    return c;
}

// A polygon arrow pointing along `angle` (0 = right), centred on the tile.
void arrowPolygon(float angle, float scale, std::vector<float> *out)
{
    // Seven x, y pairs describe an arrow pointing along +x with its tip at (22, 0). The head's
    // back corners sit at ±18 and the shaft is 16 wide, ending at x = -20. Each point is scaled,
    // moved to the tile centre and rotated about it.
    const float shape[] = {22, 0, 2, -18, 2, -8, -20, -8, -20, 8, 2, 8, 2, 18};
    out->clear();
    for (int i = 0; i < 7; ++i) {
        float x = 32 + shape[2 * i] * scale, y = 32 + shape[2 * i + 1] * scale;
        rotatePoint(x, y, 32, 32, angle);
        out->push_back(x);
        out->push_back(y);
    }
}

Canvas oneWayTile(float angle)
{
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // Dividing by 45, about the centre-to-corner distance, takes the corners almost to the
            // darker colour.
            float r = std::hypot(fx - 32, fy - 32) / 45;
            Rgba inner = mix(rgba(0.10f, 0.34f, 0.30f), rgba(0.05f, 0.16f, 0.15f), r);
            c.at(x, y) = scaled(inner, 0.9f + 0.15f * fbm(fx / 6, fy / 6, 41, 3));
        }
    // Wooden frame.
    auto frameDistance = [](float x, float y) {
        // The frame is the band between the outer box of half 32 and the inner one of half 26, six
        // pixels wide.
        return std::max(sdRoundBox(x, y, 32, 32, 32, 32, 2), -sdRoundBox(x, y, 32, 32, 26, 26, 3));
    };
    auto frameHeight = [&](float x, float y) { return smoothstep(0, 3, -frameDistance(x, y)) * 2.5f; };
    fillShape(c, frameDistance, [&](float x, float y, float) {
        float grain = 0.5f + 0.5f * std::sin((x + y * 0.15f) * 0.9f + 4 * fbm(x / 8, y / 3, 43, 3));
        Rgba wood = mix(rgba(0.55f, 0.33f, 0.17f), rgba(0.78f, 0.52f, 0.28f), grain);
        return scaled(wood, heightLight(frameHeight, x, y));
    });
    std::vector<float> arrow;
    arrowPolygon(angle, 0.95f, &arrow);
    // Subtracting 1.5 thickens and rounds the polygon.
    auto arrowDistance = [&](float x, float y) { return sdPolygon(x, y, arrow.data(), 7) - 1.5f; };
    // Glow, then the arrow itself with a soft bevel.
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float d = arrowDistance(x + 0.5f, y + 0.5f);
            // The glow is only drawn outside the arrow, within 10 pixels of it and inside the
            // frame's opening. It falls off quadratically, so d = 5 gives 0.45 * 0.25 ≈ 0.11.
            if (d > 0 && d < 10 && sdRoundBox(x + 0.5f, y + 0.5f, 32, 32, 26, 26, 3) < 0)
                c.add(x, y, rgba(1.0f, 0.75f, 0.3f, 1), 0.45f * (1 - d / 10) * (1 - d / 10));
        }
    auto arrowHeight = [&](float x, float y) { return smoothstep(0, 4, -arrowDistance(x, y)) * 3; };
    fillShape(c, arrowDistance, [&](float x, float y, float) {
        return scaled(rgba(1.0f, 0.90f, 0.62f), heightLight(arrowHeight, x, y));
    });
    return c;
}

// Booster: amber chevrons on dark slate between brass rails; the chevrons
// repeat every 32 pixels along the direction so the scrolling wraps cleanly.
Canvas boosterTile(int direction)  // 0 up, 1 right, 2 down, 3 left
{
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Work in a frame where the chevrons point up: u across, v along (v grows upwards).
            float fx = x + 0.5f, fy = y + 0.5f, u, v;
            // Each case maps the pixel so that v grows along the boost direction. For example,
            // direction 1 sets v = fx, so v grows to the right.
            switch (direction) {
            case 0:
                u = fx;
                v = T - fy;
                break;
            case 1:
                u = fy;
                v = fx;
                break;
            case 2:
                u = T - fx;
                v = fy;
                break;
            default:
                u = T - fy;
                v = T - fx;
                break;
            }
            Rgba slate = mix(rgba(0.07f, 0.17f, 0.20f), rgba(0.12f, 0.28f, 0.30f), fbm(u / 16, v / 16, 51, 3, 4));
            // Chevron '^' centred across, period 32 along.
            float phase = std::fmod(v, 32.0f);
            float across = std::fabs(u - 32);
            float centreLine = 24 - across * 0.7f;  // chevron tip at v = 24 within the period
            float dist = 1e9f;                      // to the nearest chevron, this period or a neighbouring one
            // Each chevron is a band 8 wide around centreLine, and k = -1..1 also tests the copies
            // in the neighbouring periods. For example, at u = 32 and v = 26, phase is 26 and
            // centreLine is 24, so dist = |26 - 24| - 4 = -2 and the chevron is full.
            for (int k = -1; k <= 1; ++k) dist = std::min(dist, std::fabs(phase + 32.0f * k - centreLine) - 4.0f);
            // This cuts the arms off 20 pixels from the middle, 12 pixels short of the tile edges.
            if (across > 20) dist = std::max(dist, across - 20);
            float chevron = clamp01(0.5f - dist);
            // The glow grows with distance outside the chevron only, and stays at 0.5 inside it.
            float glow = std::exp(-std::max(0.0f, dist) / 3.0f) * 0.5f;
            Rgba col = slate;
            col.r = clamp01(col.r + glow * 0.9f);
            col.g = clamp01(col.g + glow * 0.55f);
            col.b = clamp01(col.b + glow * 0.15f);
            // Amber runs from deep to pale across the band. For the example above, t = (26 - 24 +
            // 4) / 8 = 0.75.
            Rgba amber = mix(rgba(1.0f, 0.62f, 0.18f), rgba(1.0f, 0.88f, 0.50f), clamp01((phase - centreLine + 4) / 8));
            col = mix(col, amber, chevron);
            // Brass rails along both sides.
            float rail = std::min(u, T - u);
            if (rail < 6) {
                // The rails cover u < 6 and u > 58. The sine gives a rounded profile peaking at
                // 1.1 at rail = 3.
                float shade = 0.75f + 0.35f * std::sin(rail / 6 * static_cast<float>(M_PI));
                Rgba brass = scaled(rgba(0.80f, 0.60f, 0.30f), shade);
                col = mix(col, brass, clamp01(6 - rail));
            }
            c.at(x, y) = col;
        }
    return c;
}

Canvas portalTile()
{
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
            float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            // The ring is a Gaussian at radius 22, about 4.5 wide, brightened on three lobes that
            // twist with r.
            float ring = std::exp(-std::pow((r - 22) / 4.5f, 2)) * (0.65f + 0.35f * std::sin(3 * a + r * 0.25f));
            // Three spiral arms appear where the sine is high, fading out toward radius 26.
            float arms = smoothstep(0.55f, 1.0f, std::sin(3 * a - r * 0.32f)) * clamp01(1 - r / 26) * 0.7f;
            float core = std::exp(-r * r / 60) * 0.55f;
            // The portal is white, and its shape lives only in alpha; it is faded out toward
            // radius 31.
            float k = clamp01(ring + arms + core) * smoothstep(31, 27, r);
            float white = clamp01(0.75f + 0.25f * (core + ring));
            // White stays at 0.75 or above, so the colour never drops below light grey.
            c.at(x, y) = rgba(white, white, white, k);
        }
    return c;
}

}  // namespace

Canvas paintStar(int size)
{
    Canvas c(size, size);
    // All sizes scale with size / 64, so paintStar(T) in the atlas uses s = 1. The centre sits 1.5
    // * s below the middle.
    const float s = size / 64.0f, cx = 32 * s, cy = 33.5f * s;
    auto star = [&](float x, float y) { return sdStar(x, y, cx, cy, 25 * s, 11.5f * s, 5, 0) - 2.5f * s; };
    // Soft warm halo.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = star(x + 0.5f, y + 0.5f);
            // The halo is only blended outside the star. It falls off exponentially with the
            // distance and is at most 0.45.
            if (d > 0) {
                float k = std::exp(-d / (2.5f * s)) * 0.45f;
                c.blend(x, y, rgba(1.0f, 0.92f, 0.55f), k);
            }
        }
    // The height is the depth inside the star, capped at 9 * s.
    auto height = [&](float x, float y) { return std::min(-star(x, y), 9 * s) * 0.9f; };
    fillShape(c, star, [&](float x, float y, float) {
        float specular = 0;
        float light = heightLight(height, x, y, 1.0f / s, &specular);
        Rgba gold = scaled(rgba(1.0f, 0.93f, 0.66f), 0.55f + 0.5f * light);
        return rgba(clamp01(gold.r + specular), clamp01(gold.g + specular), clamp01(gold.b + specular * 0.8f));
    });
    return c;
}

Canvas paintTileAtlas()
{
    Canvas atlas(256, 256, rgba(0, 0, 0, 1));
    const float half = static_cast<float>(M_PI) / 2;
    Canvas tiles[16] = {
        finishTile(),     stoneWall(1),         rubberWall(),   startTile(),    oneWayTile(-half), oneWayTile(0),
        oneWayTile(half), oneWayTile(2 * half), boosterTile(0), boosterTile(1), boosterTile(2),    boosterTile(3),
        paintStar(T),     portalTile(),         stoneWall(2),   stoneWall(3),
    };
    // Tile i goes to column i % 4 and row i / 4. For example, i = 9, boosterTile(1), lands at (64,
    // 64).
    for (int i = 0; i < 16; ++i) atlas.copy(tiles[i], (i % 4) * T, (i / 4) * T);
    return atlas;
}
