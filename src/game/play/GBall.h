// GBall: the player's ball. It rolls through the tile grid of the play map
// with its own fixed-step integration and circle-against-grid collision (one
// step per logic frame, speeds in pixels per frame, y downwards); the general
// physics engine takes no part in it.
#pragma once

#include <cstdint>

#include "render/RObject2D.h"

class TileMap;
struct Sound;
struct Texture;

// Below this horizontal speed (pixels per frame) a ball over a hole one
// cell wide drops into it.
const float kNarrowHoleSpeed = 1.0f;

class GBall : public RObject2D {
public:
    GBall();
    ~GBall() override;

    void draw() override;                   // 2
    void setTexture(Texture *texture) override; // 3 also splits it into the 2 x 2 frames

    // One integration step: speed limit, move, gravity and damping, cell,
    // ground check and the collision against the grid.
    void step();
    // cell := the cell under the ball's centre (truncated division).
    void refreshCell();
    // Lighting values of the drawing, from the neighbouring solid tiles.
    void updateLighting();
    // Switches the lighting; off also sets the brightness to 1.
    void setLighting(bool on);

    uint8_t contact;            // touched or rests on a surface this step; the play state clears it
    float velocity[2];          // pixels per frame
    uint8_t boxMode;            // drawn as a square box; no effect on physics
    TileMap *map;               // the play map, not owned
    int cell[2];                // column, row under the centre
    float gravity[2];           // added to the velocity every step
    float damping[2];           // velocity factor per step
    Sound *impactSound;         // may be null
    float speed;                // |velocity| at the last step, after the speed limit
    Texture *frames;            // the texture's 2 x 2 cells (owned), null without a texture
    float shading[16];          // side shades (below, above, right, left) and shadow sizes
    float brightness;           // highlight strength, 0.3 .. 1
    uint8_t lighting;           // lighting drawn and updated
    uint8_t onGround;           // resting on a floor
    float restThreshold;        // a floor hit slower than this rests (0.7)
    int impactCooldown;         // frames before the impact sound may play again

private:
    bool solid(int column, int row);
    void collide();
    bool dropIntoNarrowHole(float halfWidth);
    bool collideCorner(int cornerColumn, int cornerRow, float px, float py, bool upper, bool right);
    void collideVertical(float ly, float h);
    void collideHorizontal(float lx, float h);
    void impact(float measure);
    void drawBox();
};
