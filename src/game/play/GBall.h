// GBall: the drawing of the player's ball. The ball's motion is the play
// logic's (BallBody); before drawing, the screen copies the body's place,
// size and velocity into it with follow().
#pragma once

#include <cstdint>

#include "render/RObject2D.h"

struct BallBody;
struct PlayGrid;
struct Texture;

class GBall : public RObject2D {
public:
    GBall();
    ~GBall() override;

    void draw() override;                        // 2
    void setTexture(Texture *texture) override;  // 3 also splits it into the 2 x 2 frames

    // Place, portal shrink and velocity of the body.
    void follow(const BallBody &body);
    // Lighting values of the drawing, from the neighbouring solid tiles.
    void updateLighting();
    // Switches the lighting; off also sets the brightness to 1.
    void setLighting(bool on);

    float velocity[2];     // of the body, for the box's eyes
    int cell[2];           // of the body
    uint8_t boxMode;       // drawn as a square box; no effect on physics
    const PlayGrid *grid;  // the play's cells, not owned
    Texture *frames;       // the texture's 2 x 2 cells (owned), null without a texture
    float shading[16];     // side shades (below, above, right, left) and shadow sizes
    float brightness;      // highlight strength, 0.3 .. 1
    uint8_t lighting;      // lighting drawn and updated

private:
    bool solid(int column, int row) const;
    void drawBox();
};
