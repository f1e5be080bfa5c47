#include "play/BallBody.h"

#include <cmath>
#include <cstring>

#include "level/TileMap.h"
#include "play/PlaySim.h"

namespace {

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

PlayCell cellOf(const RTile *tile, int index)
{
    PlayCell cell;
    cell.index = (uint8_t)index;
    cell.id = (uint8_t)tile->id;
    cell.solid = tile->otype > 0 ? 1 : 0;
    cell.friction = tile->friction;
    cell.elasticity = tile->elasticity;
    return cell;
}

// The step of one ball against one grid.
class Collision {
public:
    Collision(BallBody &ball, const PlayGrid &grid, PlayEvents *events) : b(ball), g(grid), events(events) {}
    void collide();

private:
    bool solid(int column, int row) const { return g.solid(column, row); }
    // A corner tile touches the ball only when it is solid and both cells
    // beside it (sharing an edge with the ball's cell) are free.
    bool cornerOpen(int column, int row) const
    {
        return solid(column, row) && !solid(column, b.cell[1]) && !solid(b.cell[0], row);
    }
    bool dropIntoNarrowHole(float h);
    bool collideCorner(int cornerColumn, int cornerRow, float px, float py, bool upper, bool right);
    template <int Axis> void collideAxis(float local, float h);
    void impact(float measure);

    BallBody &b;
    const PlayGrid &g;
    PlayEvents *events;
};

}  // namespace

namespace {

// The grid from the first 50 x 50 cells of `map` (cells past its size are
// empty), with the tiles of `tileset`. A cell's play values follow from its
// tile index alone: each index is looked up once.
void fillCells(PlayGrid &grid, const TileMap &map, const RTileSet *tileset)
{
    static const RTile kNoTile;  // what a map gives for an empty or unknown index
    grid.tileWidth = tileset ? tileset->getTileWidth() : 64;
    grid.tileHeight = tileset ? tileset->getTileHeight() : 64;
    grid.empty = cellOf(&kNoTile, 0);
    PlayCell byIndex[256];
    bool known[256] = {};
    const int tiles = tileset ? tileset->tileCount() : 0;
    const int width = map.getWidth() < kPlayMapSize ? map.getWidth() : kPlayMapSize;
    const int height = map.getHeight() < kPlayMapSize ? map.getHeight() : kPlayMapSize;
    // Cells past the map's size: a column's are contiguous, copied from one
    // empty column.
    PlayCell emptyColumn[kPlayMapSize];
    for (PlayCell &cell : emptyColumn) cell = grid.empty;
    for (int c = 0; c < kPlayMapSize; ++c) {
        const int first = c < width ? height : 0;
        std::memcpy(&grid.cells[c][first], emptyColumn, sizeof(PlayCell) * (size_t)(kPlayMapSize - first));
    }
    grid.usedColumns = width;
    grid.usedRows = height;
    for (int r = 0; r < height; ++r) {
        const uint8_t *row = map.cellRow(r);
        for (int c = 0; c < width; ++c) {
            const uint8_t index = row ? row[c] : 0;
            if (!known[index]) {
                const RTile *tile = index > 0 && index <= tiles ? tileset->tileAt(index) : nullptr;
                byIndex[index] = cellOf(tile ? tile : &kNoTile, index);
                known[index] = true;
            }
            grid.cells[c][r] = byIndex[index];
        }
    }
}

}  // namespace

void fillPlayGrid(PlayGrid &grid, TileMap &map) { fillCells(grid, map, map.getTileSet()); }

void fillPlayGrid(PlayGrid &grid, const TileMap &map, const RTileSet &tileset) { fillCells(grid, map, &tileset); }

void initBallBody(BallBody &ball, float tileWidth)
{
    ball = BallBody();
    ball.gravity[1] = 0.15f;
    ball.damping[0] = ball.damping[1] = 0.995f;
    ball.width = tileWidth;
    ball.scale = ball.alpha = 1;
    ball.restThreshold = 0.7f;
}

void refreshBallCell(BallBody &ball, const PlayGrid &grid)
{
    ball.cell[0] = (int)(ball.x / grid.tileWidth);
    ball.cell[1] = (int)(ball.y / grid.tileHeight);
}

void stepBall(BallBody &ball, const PlayGrid &grid, PlayEvents *events)
{
    if (ball.impactCooldown > 0) --ball.impactCooldown;
    ball.width = (float)grid.tileWidth;
    float *v = ball.velocity;
    ball.speed = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (ball.speed > 10) {
        v[0] = v[0] / ball.speed * 10;
        v[1] = v[1] / ball.speed * 10;
    }
    ball.x += v[0];
    ball.y += v[1];
    ball.speed = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    v[0] = (v[0] + ball.gravity[0]) * ball.damping[0];
    v[1] = (v[1] + ball.gravity[1]) * ball.damping[1];
    refreshBallCell(ball, grid);
    if (!grid.solid(ball.cell[0], ball.cell[1] + 1)) ball.onGround = 0;
    Collision(ball, grid, events).collide();
}

void Collision::impact(float measure)
{
    if (measure <= 1 || b.impactCooldown != 0) return;
    b.impactCooldown = 5;
    if (events) events->add(kEventImpact, clampf(measure / 10, 0, 1) * 0.8f);
}

void Collision::collide()
{
    const float T = b.width;
    const float h = T / 2;
    const int c = b.cell[0], r = b.cell[1];
    const float lx = b.x - c * T, ly = b.y - r * T;
    if (b.onGround) b.contact = 1;

    if (ly >= h && dropIntoNarrowHole(h)) {
        collideAxis<0>(b.x - c * T, h);
        return;
    }
    // Corners, in the order lower-right, lower-left, upper-left, upper-right;
    // a corner that cannot touch is passed over here, without a call.
    if (lx >= h && ly >= h && cornerOpen(c + 1, r + 1))
        collideCorner(c + 1, r + 1, (c + 1) * T, (r + 1) * T, false, true);
    if (lx <= h && ly >= h && cornerOpen(c - 1, r + 1)) collideCorner(c - 1, r + 1, c * T, (r + 1) * T, false, false);
    if (lx <= h && ly <= h && cornerOpen(c - 1, r - 1)) collideCorner(c - 1, r - 1, c * T, r * T, true, false);
    if (lx >= h && ly <= h && cornerOpen(c + 1, r - 1)) collideCorner(c + 1, r - 1, (c + 1) * T, r * T, true, true);

    collideAxis<1>(ly, h);
    collideAxis<0>(lx, h);
}

// A hole one cell wide is exactly as wide as the ball: the two corners at
// its rim would push a slow ball back and forth over it for ever. A ball
// over such a hole that is not rolling on (under 1 pixel per frame) slides
// to its middle within a few frames and drops in.
bool Collision::dropIntoNarrowHole(float h)
{
    const int c = b.cell[0], r = b.cell[1];
    if (std::fabs(b.velocity[0]) >= kNarrowHoleSpeed || solid(c, r + 1)) return false;
    if (!solid(c - 1, r + 1) || !solid(c + 1, r + 1)) return false;
    b.x += (c * b.width + h - b.x) * 0.3f;
    b.velocity[0] = 0;
    b.onGround = 0;
    return true;
}

// The ball against the point of a corner tile that can touch it
// (cornerOpen): within reach, the ball slides along the corner.
bool Collision::collideCorner(int cornerColumn, int cornerRow, float px, float py, bool upper, bool right)
{
    float dx = px - b.x, dy = py - b.y;
    float D = std::sqrt(dx * dx + dy * dy);
    float h = b.width / 2;
    if (D > h) return false;
    b.contact = 1;
    float *velocity = b.velocity;
    float v = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
    if (v > 0 && D > 0) {
        float ux = velocity[0] / v, uy = velocity[1] / v;
        float back = (b.width / 2 - D) * 1.2f;
        b.x -= ux * back;
        b.y -= uy * back;
        // The normal is the unit vector from the moved-back centre to the
        // corner point; dividing by the distance before the move-back would
        // make it longer than 1 and throw the ball back instead of letting it
        // slide along the corner.
        float nx = px - b.x, ny = (upper ? py + 3 : py) - b.y;
        float n = std::sqrt(nx * nx + ny * ny);
        nx = n > 0 ? nx / n : 0;
        ny = n > 0 ? ny / n : 0;
        float dot = ux * nx + uy * ny;
        float f = g.at(cornerColumn, cornerRow).friction * v * 1.02f;
        velocity[0] = (ux - nx * dot) * f;
        velocity[1] = (uy - ny * dot) * f;
    }
    impact(b.speed);
    b.x += right ? -1.0f : 1.0f;
    return true;
}

// The fraction of the last move spent past a contact line; 0 for a ball that
// did not move along that axis (it is simply put back on the line).
static float pastFraction(float past, float v) { return v != 0 ? past / v : 0.0f; }

// The ball against the cell beside its own on one axis (0 across, 1 down):
// on the far side of its cell's middle the next cell on (right wall, floor),
// else the one before (left wall, ceiling). A solid tile there stops the
// ball at the line half a tile from it and throws it back by its
// elasticity; the speed along the surface loses its friction. A floor is
// the one surface a slow ball rests on, and a bounce off it keeps the rest
// of the move below the line (the ball rises from there on the next step).
// The axis is a template argument: the two calls per step compile to
// code of their own, without choosing fields and cells at run time.
template <int Axis> void Collision::collideAxis(float local, float h)
{
    const bool farSide = local >= h;
    const int step = farSide ? 1 : -1;
    const PlayCell &wall = g.at(b.cell[0] + (Axis == 0 ? step : 0), b.cell[1] + (Axis == 1 ? step : 0));
    const float open = farSide ? -1.0f : 1.0f;  // from the surface into the ball's cell
    const bool floor = Axis == 1 && farSide;
    float &pos = Axis == 0 ? b.x : b.y;
    float &along = b.velocity[Axis];
    float &across = b.velocity[1 - Axis];
    const float line = b.cell[Axis] * b.width + h;
    if (!wall.solid || (pos - line) * open >= 0) return;
    const float past = (line - pos) * open;
    pos = line;
    b.contact = 1;
    if (floor && along < b.restThreshold) {
        b.onGround = 1;
        along = 0;
        return;
    }
    const float f = pastFraction(past, along);
    const float bounced = -wall.elasticity * along;
    along = bounced;
    pos = floor ? line - (1 - f) * bounced : line + (1 - f) * bounced;
    across *= wall.friction;
    impact(open * bounced);
}
