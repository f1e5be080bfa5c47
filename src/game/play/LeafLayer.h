// LeafLayer: a handful of leaves drifting across the screen around the
// camera, drawn behind or in front of the play map. The leaves move with
// their own velocity and spin and wrap around a window of one logical screen
// centred on the camera, so the layer never runs out. Seeded from a private
// generator, so the same parameters always give the same layer. Fixed
// storage: at most 32 leaves, nothing allocated.
#pragma once

#include <cstdint>

#include "render/Renderer.h"

struct Texture;

enum { kMaxLeaves = 32 };

struct Leaf {
    float position[2];  // world pixels (centre)
    float velocity[2];  // pixels per frame
    float angle;        // degrees
    float spin;         // degrees per frame
    Colour colour;      // tint, channels within [0, 1]
    float halfSize;     // pixels
};

class LeafLayer {
public:
    explicit LeafLayer(int leafCount = 0);  // default parameters, not yet seeded

    // Parameters; call seed() after changing them.
    void setCount(int leafCount);  // clamped into [0, 32]
    void setColour(const Colour &base, float spread);
    void setSize(float base, float spread);  // half size
    void setVelocity(float vx, float vy, float spreadX, float spreadY);
    void setSpinSpread(float spread);

    // New random leaves from the parameters, spread over one screen at the origin.
    void seed();
    // One frame: move forward (direction >= 0) or backward (direction < 0),
    // then wrap every leaf into the 800 x 480 window around (cx, cy), the
    // camera centre.
    void update(float cx, float cy, int direction);
    // One centred, rotated quad per leaf (blend mode as set by the caller).
    void draw() const;

    Texture *texture;         // leaf image; null draws flat squares
    int count;                // live leaves, 0..32
    Leaf leaves[kMaxLeaves];  // the first `count` are live
    Colour baseColour;        // default (0.91, 0.46, 0.13)
    float colourSpread;       // default 0.2, per channel
    float baseSize;           // half size, default 9
    float sizeSpread;         // default 4
    float baseVelocity[2];    // default (1, 3)
    float velocitySpread[2];  // default (1, 1.5)
    float spinSpread;         // default 5
    uint32_t state;           // the private generator (never 0)

private:
    float random(float low, float high);  // next value of the sequence in [low, high]
};

// The two layers of the play screen: both green; the back one with 6 larger,
// slower leaves, the front one with 4 leaves and the other defaults. Both
// are seeded.
void setupPlayLeaves(LeafLayer &back, LeafLayer &front, Texture *leafTexture);
