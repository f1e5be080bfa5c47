// Pictures for the play screen's touch controls: the two steering pads
// and the thumbs of the vote buttons.
#include "Textures.h"

namespace {

// A bevelled shape lit from the upper left, with a soft dark outline: the
// look of the skin's icons at a larger size.
template <class Sdf> void shadedShape(Canvas &c, Sdf sdf, const Rgba &colour, float bevel, float outline)
{
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float d = sdf(x + 0.5f, y + 0.5f);
            if (d > -0.5f && d < outline)
                c.blend(x, y, rgba(0.08f, 0.06f, 0.05f), 0.6f * clamp01(1 - d / outline) * clamp01(d + 1.5f));
        }
    auto height = [&](float x, float y) { return smoothstep(0, bevel, -sdf(x, y)) * bevel; };
    fillShape(c, sdf, [&](float x, float y, float) {
        float specular = 0;
        float light = heightLight(height, x, y, 1.0f, &specular);
        Rgba k = scaled(colour, 0.62f + 0.42f * light);
        return rgba(clamp01(k.r + specular * 0.45f), clamp01(k.g + specular * 0.45f), clamp01(k.b + specular * 0.45f),
                    colour.a);
    });
}

// Left-pointing arrow of the pad in a 128 square, rounded at its corners.
float padArrow(float x, float y)
{
    const float arrow[] = {30, 64, 66, 30, 66, 50, 96, 50, 96, 78, 66, 78, 66, 98};
    return sdPolygon(x, y, arrow, 7) - 3;
}

// Thumbs-up hand in a 64 square: the fist, the raised thumb and the cuff.
float thumbHand(float x, float y)
{
    float fist = sdRoundBox(x, y, 38, 41, 13, 13, 5);
    float thumb = sdSegment(x, y, 31, 31, 36, 11) - 6.2f;
    return std::min(fist, thumb);
}

float thumbCuff(float x, float y) { return sdRoundBox(x, y, 17, 41, 5.5f, 13, 2); }

// The grooves between the folded fingers.
float thumbGrooves(float x, float y)
{
    float d = 100;
    for (int i = 0; i < 3; ++i) d = std::min(d, sdSegment(x, y, 40, 34.5f + i * 7, 50, 34.5f + i * 7) - 0.7f);
    return d;
}

}  // namespace

Canvas paintSteerPad(bool pointsRight)
{
    Canvas c(128, 128);
    auto at = [pointsRight](float x) { return pointsRight ? 128 - x : x; };
    // A dark glassy disc: see-through in the middle, a light rim round it.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float fx = at(x + 0.5f), fy = y + 0.5f;
            float d = sdCircle(fx, fy, 64, 64, 60);
            float cover = clamp01(0.5f - d);
            if (cover <= 0) continue;
            float t = clamp01((fx + fy) / 256);
            c.blend(x, y, rgba(0.10f, 0.12f, 0.16f, mixf(0.30f, 0.45f, t)), cover);
            float rim = clamp01(1.6f - std::fabs(d + 2.5f));
            c.blend(x, y, rgba(0.95f, 0.96f, 1.0f, mixf(0.85f, 0.45f, t)), rim);
        }
    shadedShape(
        c, [&](float x, float y) { return padArrow(at(x), y); }, rgba(0.98f, 0.98f, 0.98f), 4, 4);
    return c;
}

Canvas paintThumb(bool up)
{
    Canvas c(64, 64);
    // Thumbs-down is the same hand upside down; the light stays upper left.
    auto flip = [up](float y) { return up ? y : 64 - y; };
    shadedShape(
        c, [&](float x, float y) { return thumbCuff(x, flip(y)); }, rgba(0.30f, 0.55f, 0.95f), 2.5f, 2.5f);
    shadedShape(
        c, [&](float x, float y) { return thumbHand(x, flip(y)); }, rgba(1.0f, 0.93f, 0.80f), 3.0f, 2.5f);
    fillShape(
        c, [&](float x, float y) { return thumbGrooves(x, flip(y)); }, rgba(0.55f, 0.38f, 0.25f, 0.8f));
    return c;
}
