// The GUI skin sheet (8 x 8 cells of 32 pixels) and the mouse pointer.
//
// Frames are light and neutral so the skin colours tint them; the internal
// icons carry their own colours because widgets draw icons in white.
// Cell use: panel frame cells 0-2/8-10/16-18, filled panel 3-5/11-13/19-21,
// button 24-26/32-34/40-42, radio on/off 6/7, checkbox on/off 14/15, arrow
// (pointing left) 22, scroll knob 38, special icons 46 (busy spinner) and
// 47 (close cross), internal icons 48-63: play, pause, rewind, fast
// forward, star, lock, done tick, next, empty slot, filled slot, gear,
// home, globe, pencil, bin, info.
#include "Textures.h"

#include <functional>

namespace {

const float kPi = static_cast<float>(M_PI);
typedef std::function<float(float, float)> Sdf;
const float kPanelFillGrey = 0.88f;  // the filled panel's inner colour (times 1.02 in blue)
const Rgba kPanelFill = rgba(kPanelFillGrey, kPanelFillGrey, kPanelFillGrey * 1.02f);

void cellOrigin(int cell, float &ox, float &oy)
{
    ox = (cell % 8) * 32.0f;
    oy = (cell / 8) * 32.0f;
}

// Draws a shape as a bevelled badge: soft dark outline, then the fill lit
// from the upper left.
void badge(Canvas &c, const Sdf &sdf, const Rgba &colour, float bevel = 2.5f)
{
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float d = sdf(x + 0.5f, y + 0.5f);
            if (d > -0.5f && d < 2.5f)
                c.blend(x, y, rgba(0.08f, 0.06f, 0.05f), 0.55f * clamp01(1 - d / 2.5f) * clamp01(d + 1.5f));
        }
    auto height = [&](float x, float y) { return smoothstep(0, bevel, -sdf(x, y)) * bevel; };
    fillShape(c, sdf, [&](float x, float y, float) {
        float specular = 0;
        float light = heightLight(height, x, y, 1.0f, &specular);
        Rgba k = scaled(colour, 0.6f + 0.45f * light);
        return rgba(clamp01(k.r + specular * 0.5f), clamp01(k.g + specular * 0.5f), clamp01(k.b + specular * 0.5f),
                    colour.a);
    });
}

// Restricts a shape to one cell so nothing spills into its neighbours.
Sdf inCell(int cell, const Sdf &sdf)
{
    float ox, oy;
    cellOrigin(cell, ox, oy);
    return [=](float x, float y) {
        if (x < ox || y < oy || x >= ox + 32 || y >= oy + 32) return 100.0f;
        return sdf(x - ox, y - oy);
    };
}

// A sunken well: a light rim round the shape, inside it a dark floor lit
// from below (its upper edge is in the shade).
void well(Canvas &c, const Sdf &sdf)
{
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float d = sdf(x + 0.5f, y + 0.5f);
            if (d > 3.5f) continue;
            float rim = clamp01(0.5f - (std::fabs(d - 1.0f) - 1.2f));
            if (d > -0.5f) c.blend(x, y, rgba(0.05f, 0.05f, 0.08f), 0.35f * clamp01(1 - (d - 2.2f) / 1.3f));
            c.blend(x, y, rgba(0.97f, 0.97f, 1.0f), rim);
            if (d >= 0.5f) continue;
            float shade = std::exp(-std::max(0.0f, sdf(x + 0.5f, y - 2.5f) + 3.0f) / 2.0f);  // near the top edge
            float k = 0.30f - 0.16f * shade;
            c.blend(x, y, rgba(k, k, k * 1.08f), clamp01(0.5f - d));
        }
}

void frames(Canvas &c)
{
    // Panel: a light border line with a soft shadow, open inside.
    auto panelOuter = [](float x, float y) { return sdRoundBox(x, y, 48, 48, 45, 45, 16); };
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            float d = panelOuter(x + 0.5f, y + 0.5f);
            float line = clamp01(0.5f - (std::fabs(d + 1.5f) - 1.5f));
            float shadow = std::exp(-std::fabs(d + 1.5f) / 1.6f) * 0.45f;
            c.blend(x, y, rgba(0.05f, 0.05f, 0.08f), shadow);
            c.blend(x, y, rgba(0.97f, 0.97f, 1.0f), line);
        }
    // Filled panel: opaque light fill inside a bevelled rim.
    auto filled = [](float x, float y) { return sdRoundBox(x, y, 96 + 48, 48, 45, 45, 16); };
    auto filledHeight = [&](float x, float y) { return smoothstep(0, 5, -filled(x, y)) * 3; };
    for (int y = 0; y < 96; ++y)
        for (int x = 96; x < 192; ++x) {
            float d = filled(x + 0.5f, y + 0.5f);
            if (d > 0 && d < 3) c.blend(x, y, rgba(0.05f, 0.05f, 0.08f), 0.45f * (1 - d / 3));
        }
    fillShape(c, filled, [&](float x, float y, float d) {
        float light = heightLight(filledHeight, x, y, 0.8f);
        float k = d > -5 ? 0.70f + 0.32f * light : kPanelFillGrey;
        return rgba(k, k, k * 1.02f);
    });
    // Button: rounded, glossy from top to bottom, dark outline.
    auto button = [](float x, float y) { return sdRoundBox(x, y, 48, 96 + 48, 45, 45, 14); };
    for (int y = 96; y < 192; ++y)
        for (int x = 0; x < 96; ++x) {
            float d = button(x + 0.5f, y + 0.5f);
            if (d > 0 && d < 3) c.blend(x, y, rgba(0.05f, 0.05f, 0.08f), 0.5f * (1 - d / 3));
        }
    fillShape(c, button, [&](float, float y, float d) {
        float t = (y - 99) / 90;
        float k = mixf(1.0f, 0.68f, clamp01(t));
        if (t < 0.45f) k += 0.08f;  // gloss band on the upper half
        float outline = smoothstep(-2.5f, -1.5f, d);
        float inner = std::exp(-std::fabs(d + 3.5f) / 0.8f) * (t < 0.5f ? 0.25f : -0.1f);
        k = mixf(clamp01(k + inner), 0.30f, outline);
        return rgba(k, k, k);
    });
}

void widgetIcons(Canvas &c)
{
    const Rgba white = rgba(0.97f, 0.97f, 0.97f);
    // Radio on / off and checkbox on / off: a dark sunken well in a light
    // rim; the dot and the tick sit in the well.
    auto round = [](float x, float y) { return sdCircle(x, y, 16, 16, 11); };
    auto box = [](float x, float y) { return sdRoundBox(x, y, 16, 16, 12, 12, 4); };
    for (int cell : {6, 7}) well(c, inCell(cell, round));
    for (int cell : {14, 15}) well(c, inCell(cell, box));
    badge(c, inCell(6, [](float x, float y) { return sdCircle(x, y, 16, 16, 5.5f); }), white);
    badge(c,
          inCell(14,
                 [](float x, float y) {
                     return std::min(sdSegment(x, y, 9.5f, 16.5f, 14, 21), sdSegment(x, y, 14, 21, 23, 10)) - 2.2f;
                 }),
          white);
    // Arrow pointing left: the skin's "decrease" arrow; the widgets mirror
    // and turn it for the other directions.
    badge(c,
          inCell(22,
                 [](float x, float y) {
                     const float tri[] = {21, 7, 21, 25, 8, 16};
                     return sdPolygon(x, y, tri, 3) - 2;
                 }),
          white);
    // Scroll knob: a pill with grip lines.
    badge(c, inCell(38, [](float x, float y) { return sdRoundBox(x, y, 16, 16, 13, 8, 7); }), white);
    for (int i = -1; i <= 1; ++i)
        fillShape(
            c,
            inCell(38, [i](float x, float y) { return sdSegment(x, y, 16 + i * 4.0f, 12, 16 + i * 4.0f, 20) - 0.7f; }),
            rgba(0.55f, 0.55f, 0.58f));
    // Busy spinner: dots fading round the circle.
    for (int i = 0; i < 8; ++i) {
        float a = i * kPi / 4;
        float x0 = 16 + 10 * std::cos(a), y0 = 16 + 10 * std::sin(a);
        badge(c, inCell(46, [=](float x, float y) { return sdCircle(x, y, x0, y0, 2.2f + i * 0.12f); }),
              rgba(1.0f, 0.92f, 0.70f, 0.25f + 0.75f * i / 7), 1.0f);
    }
    // Close cross.
    badge(c,
          inCell(47,
                 [](float x, float y) {
                     return std::min(sdSegment(x, y, 9, 9, 23, 23), sdSegment(x, y, 23, 9, 9, 23)) - 2.6f;
                 }),
          rgba(0.95f, 0.38f, 0.30f));
}

void internalIcons(Canvas &c)
{
    const Rgba green = rgba(0.45f, 0.85f, 0.35f), amber = rgba(1.0f, 0.72f, 0.25f), sky = rgba(0.40f, 0.70f, 1.0f);
    const Rgba gold = rgba(1.0f, 0.85f, 0.30f), stone = rgba(0.90f, 0.75f, 0.52f), grey = rgba(0.78f, 0.80f, 0.84f);
    auto tri = [](float x, float y, float x0, float y0, float x1, float y1, float x2, float y2) {
        const float v[] = {x0, y0, x1, y1, x2, y2};
        return sdPolygon(x, y, v, 3);
    };
    badge(c, inCell(48, [&](float x, float y) { return tri(x, y, 10, 7, 25, 16, 10, 25) - 1.5f; }), green);
    badge(c,
          inCell(49,
                 [](float x, float y) {
                     return std::min(sdRoundBox(x, y, 11, 16, 3.5f, 9, 1.5f), sdRoundBox(x, y, 21, 16, 3.5f, 9, 1.5f));
                 }),
          amber);
    badge(c,
          inCell(50,
                 [&](float x, float y) {
                     return std::min(tri(x, y, 16, 8, 4, 16, 16, 24), tri(x, y, 27, 8, 15, 16, 27, 24)) - 1;
                 }),
          sky);
    badge(c,
          inCell(51,
                 [&](float x, float y) {
                     return std::min(tri(x, y, 5, 8, 17, 16, 5, 24), tri(x, y, 16, 8, 28, 16, 16, 24)) - 1;
                 }),
          sky);
    badge(c, inCell(52, [](float x, float y) { return sdStar(x, y, 16, 17, 13, 6, 5, 0) - 1; }), gold);
    // Lock: shackle and body.
    badge(c,
          inCell(53,
                 [](float x, float y) {
                     float shackle = std::max(std::fabs(sdCircle(x, y, 16, 13, 6.5f)) - 1.8f, y - 15);
                     shackle = std::min(shackle, std::max(std::fabs(x - 16) - 8.3f, std::fabs(y - 15.5f) - 1.5f));
                     float side =
                         std::min(sdSegment(x, y, 9.5f, 13, 9.5f, 16), sdSegment(x, y, 22.5f, 13, 22.5f, 16)) - 1.8f;
                     return std::min(std::min(shackle, side), sdRoundBox(x, y, 16, 21, 9, 7, 2));
                 }),
          gold);
    badge(c, inCell(54, [](float x, float y) { return sdCircle(x, y, 16, 16, 12); }), green);
    badge(c,
          inCell(54,
                 [](float x, float y) {
                     return std::min(sdSegment(x, y, 10, 16.5f, 14.5f, 21), sdSegment(x, y, 14.5f, 21, 22.5f, 11)) -
                            1.8f;
                 }),
          rgba(1, 1, 1));
    badge(c, inCell(55, [](float x, float y) { return sdCircle(x, y, 16, 16, 12); }), amber);
    badge(c, inCell(55, [&](float x, float y) { return tri(x, y, 12, 9, 22, 16, 12, 23) - 1; }), rgba(1, 1, 1));
    // Empty slot: a dashed ring.
    badge(c,
          inCell(56,
                 [](float x, float y) {
                     float ring = std::fabs(sdCircle(x, y, 16, 16, 10)) - 1.6f;
                     float a = std::atan2(y - 16, x - 16);
                     float dash = std::fabs(std::remainder(a, kPi / 5)) * 10 - 2.2f;
                     return std::max(ring, dash);
                 }),
          grey, 1.0f);
    // Filled slot: a little 2 x 2 stone tile block.
    for (int i = 0; i < 4; ++i) {
        float cx = 11 + (i % 2) * 10.5f, cy = 11 + (i / 2) * 10.5f;
        badge(c, inCell(57, [=](float x, float y) { return sdRoundBox(x, y, cx, cy, 4.6f, 4.6f, 1.5f); }),
              i == 3 ? rgba(0.92f, 0.42f, 0.30f) : stone);
    }
    // Gear.
    badge(c,
          inCell(58,
                 [](float x, float y) {
                     float a = std::atan2(y - 16, x - 16);
                     float teeth = 10.5f + 2.5f * smoothstep(-0.3f, 0.3f, std::cos(a * 8));
                     float d = std::hypot(x - 16, y - 16) - teeth;
                     return std::max(d, -(std::hypot(x - 16, y - 16) - 4));
                 }),
          grey);
    // Home.
    badge(c,
          inCell(59,
                 [&](float x, float y) {
                     float roof = tri(x, y, 16, 5, 28, 16, 4, 16);
                     float walls = sdRoundBox(x, y, 16, 20.5f, 8, 6.5f, 1);
                     float door = sdRoundBox(x, y, 16, 23, 2.5f, 4.5f, 1);
                     return std::max(std::min(roof, walls), -door);
                 }),
          amber);
    // Globe.
    badge(c, inCell(60, [](float x, float y) { return sdCircle(x, y, 16, 16, 12); }), sky);
    fillShape(c,
              inCell(60,
                     [](float x, float y) {
                         float meridian = std::fabs(std::hypot((x - 16) * 2.2f, y - 16) - 12) / 2.2f - 0.6f;
                         float equator = std::fabs(y - 16) - 0.6f;
                         float lat = std::min(std::fabs(y - 10.5f), std::fabs(y - 21.5f)) - 0.5f;
                         float axis = std::fabs(x - 16) - 0.6f;
                         return std::max(std::min(std::min(meridian, equator), std::min(lat, axis)),
                                         sdCircle(x, y, 16, 16, 11));
                     }),
              rgba(0.90f, 0.97f, 1.0f, 0.85f));
    // Pencil.
    badge(c,
          inCell(61,
                 [&](float x, float y) {
                     float u = x, v = y;
                     rotatePoint(u, v, 16, 16, kPi / 4);
                     float body = sdRoundBox(u, v, 18, 16, 9, 3.6f, 1);
                     float tip = tri(u, v, 9, 12.4f, 9, 19.6f, 3, 16);
                     return std::min(body, tip);
                 }),
          gold);
    // Bin.
    badge(c,
          inCell(62,
                 [](float x, float y) {
                     float lid = sdRoundBox(x, y, 16, 8.5f, 10, 1.8f, 0.8f);
                     float handle = sdRoundBox(x, y, 16, 6, 3, 1.5f, 0.8f);
                     float body = sdRoundBox(x, y, 16, 19, 7.5f, 9, 1.5f);
                     return std::min(std::min(lid, handle), body);
                 }),
          grey);
    // Info.
    badge(c, inCell(63, [](float x, float y) { return sdCircle(x, y, 16, 16, 12); }), sky);
    fillShape(c,
              inCell(63,
                     [](float x, float y) {
                         return std::min(sdCircle(x, y, 16, 10, 2), sdRoundBox(x, y, 16, 19, 1.8f, 6, 0.8f));
                     }),
              rgba(1, 1, 1));
}

// Check boxes and radio buttons sit on filled panels, whose centre leaves
// the blend mode opaque for the marks drawn after it. Their see-through
// pixels carry the panel's colour (composited over it by their coverage),
// so a mark drawn opaque shows no dark square round it and one drawn
// blended looks as before.
void matteOnPanel(Canvas &c, int cell)
{
    float ox, oy;
    cellOrigin(cell, ox, oy);
    for (int y = static_cast<int>(oy); y < oy + 32; ++y)
        for (int x = static_cast<int>(ox); x < ox + 32; ++x) {
            Rgba &p = c.at(x, y);
            if (p.a >= 1) continue;
            p = rgba(mixf(kPanelFill.r, p.r, p.a), mixf(kPanelFill.g, p.g, p.a), mixf(kPanelFill.b, p.b, p.a), p.a);
        }
}

}  // namespace

Canvas paintGuiSkin()
{
    Canvas c(256, 256);
    frames(c);
    widgetIcons(c);
    internalIcons(c);
    for (int cell : {6, 7, 14, 15}) matteOnPanel(c, cell);
    return c;
}

Canvas paintCursor()
{
    Canvas c(128, 128);
    const float arrow[] = {4, 4, 4, 86, 24, 68, 38, 100, 52, 94, 38, 63, 64, 63};
    auto shape = [&](float x, float y) { return sdPolygon(x, y, arrow, 7) - 1.5f; };
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float d = shape(x + 0.5f - 3, y + 0.5f - 4);
            if (d > -2) c.blend(x, y, rgba(0, 0, 0), 0.35f * std::exp(-std::max(0.0f, d) / 3));
        }
    fillShape(c, shape, [](float x, float y, float d) {
        if (d > -3.0f) return rgba(0.18f, 0.12f, 0.08f);
        float t = clamp01((x + y) / 140);
        return mix(rgba(1.0f, 0.99f, 0.94f), rgba(1.0f, 0.84f, 0.52f), t);
    });
    return c;
}
