// The ball's body and the grid it rolls through: plain data and the
// fixed-step integration with the circle-against-grid collision (one step
// per logic frame, speeds in pixels per frame, y downwards). No drawing,
// no sound: impacts are reported as play events.
#pragma once

#include <cstdint>

class RTileSet;
class TileMap;
struct PlayEvents;

const int kPlayMapSize = 50;

// Below this horizontal speed (pixels per frame) a ball over a hole one
// cell wide drops into it.
const float kNarrowHoleSpeed = 1.0f;

// What the play needs of the tile in one cell.
struct PlayCell {
    uint8_t index;  // tile index in the tileset (0: empty)
    uint8_t id;     // tile id as stored in level files (0: empty)
    uint8_t solid;  // the ball collides with it
    float friction;
    float elasticity;
};

// The play copy of a level's 50 x 50 cells; cells outside give `empty`.
struct PlayGrid {
    int tileWidth = 64, tileHeight = 64;
    PlayCell cells[kPlayMapSize][kPlayMapSize];  // [column][row]
    PlayCell empty;
    // Cells at or past these (the size of the map filled in) are `empty`.
    int usedColumns = kPlayMapSize, usedRows = kPlayMapSize;

    const PlayCell &at(int column, int row) const
    {
        bool inside = column >= 0 && column < kPlayMapSize && row >= 0 && row < kPlayMapSize;
        return inside ? cells[column][row] : empty;
    }
    bool solid(int column, int row) const { return at(column, row).solid != 0; }
};

// Copies the first 50 x 50 cells of `map` (its tiles' ids and surfaces).
void fillPlayGrid(PlayGrid &grid, TileMap &map);
// The same with the tiles of `tileset` (the map's own may be another).
void fillPlayGrid(PlayGrid &grid, const TileMap &map, const RTileSet &tileset);

struct BallBody {
    float x, y;           // centre, world pixels (adjacent: recorded as one pair)
    float velocity[2];    // pixels per frame
    float gravity[2];     // added to the velocity every step
    float damping[2];     // velocity factor per step
    float width;          // the tile width at the last step
    float speed;          // |velocity| at the last step, after the speed limit
    float scale, alpha;   // shrinking through a portal
    float restThreshold;  // a floor hit slower than this rests (0.7)
    int cell[2];          // column, row under the centre
    int impactCooldown;   // frames before another impact is reported
    uint8_t contact;      // touched or rests on a surface this step; the play clears it
    uint8_t onGround;     // resting on a floor
};

// A body at rest at (0, 0) with the usual gravity and damping.
void initBallBody(BallBody &ball, float tileWidth = 64);
// cell := the cell under the centre (truncated division).
void refreshBallCell(BallBody &ball, const PlayGrid &grid);
// One integration step: speed limit, move, gravity and damping, cell,
// ground check and the collision against the grid. Impacts go to `events`
// (may be null).
void stepBall(BallBody &ball, const PlayGrid &grid, PlayEvents *events);
