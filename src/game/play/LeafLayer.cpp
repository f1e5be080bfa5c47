/*
 * Keeps a fixed array of drifting leaves. The setters only store parameters. seed() draws each
 * live leaf's position, angle, tint, size, spin and velocity from the layer's own xorshift
 * sequence. update() moves the leaves one frame forward or back and wraps them around the camera.
 * draw() emits one quad per leaf. A parameter change shows only after the next seed(), and every
 * loop touches just the first `count` leaves.
 */
#include "play/LeafLayer.h"

namespace {

// Half extents of the window; a wrap shifts a leaf by the full 800 or 480.
const float kWindowHalfWidth = 400;  // the wrap window is one logical screen
const float kWindowHalfHeight = 240;

// The colour spread can push a channel out of range, e.g. 0.91 + 0.2 = 1.11, which becomes 1.
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

LeafLayer::LeafLayer(int leafCount)
    : texture(nullptr), count(0), leaves{}, baseColour{0.91f, 0.46f, 0.13f}, colourSpread(0.2f), baseSize(9),
      sizeSpread(4), baseVelocity{1, 3}, velocitySpread{1, 1.5f}, spinSpread(5), state(0x2545F491u)
{
    setCount(leafCount);
}

void LeafLayer::setCount(int leafCount)
{
    // Keeps the loops inside the fixed array: -3 becomes 0 and 40 becomes 32.
    count = leafCount < 0 ? 0 : (leafCount > kMaxLeaves ? kMaxLeaves : leafCount);
}

void LeafLayer::setColour(const Colour &base, float spread)
{
    baseColour = base;
    colourSpread = spread;
}

void LeafLayer::setSize(float base, float spread)
{
    baseSize = base;
    sizeSpread = spread;
}

void LeafLayer::setVelocity(float vx, float vy, float spreadX, float spreadY)
{
    baseVelocity[0] = vx;
    baseVelocity[1] = vy;
    velocitySpread[0] = spreadX;
    velocitySpread[1] = spreadY;
}

void LeafLayer::setSpinSpread(float spread) { spinSpread = spread; }

// xorshift32: a private sequence, so seeding the leaves never disturbs any
// other user of random numbers.
float LeafLayer::random(float low, float high)
{
    // A zero state would stay zero forever, so it must never reach 0. seed() does not reset the
    // state, so each call continues the sequence.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits over 2^24 give a fraction in [0, 1), so the result lies in [low, high).
    return low + (high - low) * (float)(state >> 8) / (float)(1u << 24);
}

void LeafLayer::seed()
{
    for (int i = 0; i < count; ++i) {
        Leaf &leaf = leaves[i];
        // The positions cover the screen with its corner at the origin; the first update() wraps
        // them around the camera.
        leaf.position[0] = random(0, 800);
        leaf.position[1] = random(0, 480);
        leaf.angle = random(0, 360);
        leaf.colour.r = clamp01(baseColour.r + random(-colourSpread, colourSpread));
        leaf.colour.g = clamp01(baseColour.g + random(-colourSpread, colourSpread));
        leaf.colour.b = clamp01(baseColour.b + random(-colourSpread, colourSpread));
        leaf.halfSize = baseSize + random(-sizeSpread, sizeSpread);
        leaf.spin = random(-spinSpread, spinSpread);
        leaf.velocity[0] = baseVelocity[0] + random(-velocitySpread[0], velocitySpread[0]);
        leaf.velocity[1] = baseVelocity[1] + random(-velocitySpread[1], velocitySpread[1]);
    }
}

void LeafLayer::update(float cx, float cy, int direction)
{
    // Going backward negates both velocity and spin, so the leaves retrace their motion frame by
    // frame.
    const float sign = direction < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        Leaf &leaf = leaves[i];
        leaf.position[0] += sign * leaf.velocity[0];
        leaf.position[1] += sign * leaf.velocity[1];
        leaf.angle += sign * leaf.spin;
        // Each axis is shifted at most once per frame, so a leaf far outside the window after a
        // camera jump needs several frames to come back.
        if (leaf.position[0] < cx - kWindowHalfWidth) leaf.position[0] += 2 * kWindowHalfWidth;
        if (leaf.position[0] > cx + kWindowHalfWidth) leaf.position[0] -= 2 * kWindowHalfWidth;
        if (leaf.position[1] < cy - kWindowHalfHeight) leaf.position[1] += 2 * kWindowHalfHeight;
        if (leaf.position[1] > cy + kWindowHalfHeight) leaf.position[1] -= 2 * kWindowHalfHeight;
    }
}

void LeafLayer::draw() const
{
    for (int i = 0; i < count; ++i) {
        const Leaf &leaf = leaves[i];
        drawCentred(texture, leaf.position, leaf.halfSize, leaf.angle, &leaf.colour, 1.0f);
    }
}

// Only the back layer gets its own size and velocity. The front layer keeps the default size,
// velocity and spin. Each layer has its own generator, so the order of seeding does not matter.
void setupPlayLeaves(LeafLayer &back, LeafLayer &front, Texture *leafTexture)
{
    const Colour green = {0.276f, 0.546f, 0.104f};
    back.texture = leafTexture;
    back.setCount(6);
    back.setColour(green, 0.05f);
    back.setSize(13, 3);
    back.setVelocity(0.7f, 2.5f, 0.5f, 1);
    back.seed();
    front.texture = leafTexture;
    front.setCount(4);
    front.setColour(green, 0.05f);
    front.seed();
}
