#include "play/GBall.h"

#include <cmath>
#include <cstring>

#include "platform/SoundManager.h"
#include "level/TileMap.h"
#include "render/Renderer.h"
#include "render/TextureManager.h"

namespace {

// Shade slots inside GBall::shading.
enum { kShadeBelow = 0, kShadeAbove = 1, kShadeRight = 2, kShadeLeft = 3 };

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

GBall::GBall()
    : contact(0), velocity{0, 0}, boxMode(0), map(nullptr), cell{0, 0}, gravity{0, 0.15f},
      damping{0.995f, 0.995f}, impactSound(nullptr), speed(0), frames(nullptr), shading{}, brightness(1),
      lighting(1), onGround(0), restThreshold(0.7f), impactCooldown(0)
{
}

GBall::~GBall() { freeTextureArray(frames); }

void GBall::setTexture(Texture *newTexture)
{
    float w = width, h = height;
    RObject2D::setTexture(newTexture);
    width = w;   // the ball keeps its size of one tile
    height = h;
    freeTextureArray(frames);
    frames = nullptr;
    if (newTexture && newTexture->width >= 2 && newTexture->height >= 2)
        frames = splitGrid(newTexture, 2, 2, (int)newTexture->width / 2, (int)newTexture->height / 2);
}

void GBall::refreshCell()
{
    if (!map) return;
    RTileSet *tileset = map->getTileSet();
    cell[0] = (int)(x / tileset->getTileWidth());
    cell[1] = (int)(y / tileset->getTileHeight());
}

bool GBall::solid(int column, int row) { return map->tileAt(column, row)->otype > 0; }

void GBall::step()
{
    if (!map) return;
    if (impactCooldown > 0) --impactCooldown;
    RTileSet *tileset = map->getTileSet();
    width = (float)tileset->getTileWidth();
    height = (float)tileset->getTileHeight();

    speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
    if (speed > 10) {
        velocity[0] = velocity[0] / speed * 10;
        velocity[1] = velocity[1] / speed * 10;
    }
    x += velocity[0];
    y += velocity[1];
    speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
    velocity[0] = (velocity[0] + gravity[0]) * damping[0];
    velocity[1] = (velocity[1] + gravity[1]) * damping[1];
    refreshCell();
    if (!solid(cell[0], cell[1] + 1)) onGround = 0;
    collide();
}

void GBall::impact(float measure)
{
    if (measure <= 1 || impactCooldown != 0) return;
    impactCooldown = 5;
    play(impactSound, clampf(measure / 10, 0, 1) * 0.8f);
}

void GBall::collide()
{
    const float T = width;
    const float h = T / 2;
    const int c = cell[0], r = cell[1];
    const float lx = x - c * T, ly = y - r * T;
    if (onGround) contact = 1;

    if (ly >= h && dropIntoNarrowHole(h)) {
        collideHorizontal(x - c * T, h);
        return;
    }
    // Corners, in the order lower-right, lower-left, upper-left, upper-right.
    if (lx >= h && ly >= h) collideCorner(c + 1, r + 1, (c + 1) * T, (r + 1) * T, false, true);
    if (lx <= h && ly >= h) collideCorner(c - 1, r + 1, c * T, (r + 1) * T, false, false);
    if (lx <= h && ly <= h) collideCorner(c - 1, r - 1, c * T, r * T, true, false);
    if (lx >= h && ly <= h) collideCorner(c + 1, r - 1, (c + 1) * T, r * T, true, true);

    collideVertical(ly, h);
    collideHorizontal(lx, h);
}

// A hole one cell wide is exactly as wide as the ball: the two corners at
// its rim would push a slow ball back and forth over it for ever. A ball
// over such a hole that is not rolling on (under 1 pixel per frame) slides
// to its middle within a few frames and drops in.
bool GBall::dropIntoNarrowHole(float h)
{
    const int c = cell[0], r = cell[1];
    if (std::fabs(velocity[0]) >= kNarrowHoleSpeed || solid(c, r + 1)) return false;
    if (!solid(c - 1, r + 1) || !solid(c + 1, r + 1)) return false;
    x += (c * width + h - x) * 0.3f;
    velocity[0] = 0;
    onGround = 0;
    return true;
}

// A corner tile touches the ball only when both cells beside it (sharing an
// edge with the ball's cell) are free; the ball then slides along the corner.
bool GBall::collideCorner(int cornerColumn, int cornerRow, float px, float py, bool upper, bool right)
{
    if (!solid(cornerColumn, cornerRow)) return false;
    if (solid(cornerColumn, cell[1]) || solid(cell[0], cornerRow)) return false;
    float dx = px - x, dy = py - y;
    float D = std::sqrt(dx * dx + dy * dy);
    float h = width / 2;
    if (D > h) return false;
    contact = 1;
    float v = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
    if (v > 0 && D > 0) {
        float ux = velocity[0] / v, uy = velocity[1] / v;
        float back = (width / 2 - D) * 1.2f;
        x -= ux * back;
        y -= uy * back;
        // The normal is the unit vector from the moved-back centre to the
        // corner point; dividing by the distance before the move-back would
        // make it longer than 1 and throw the ball back instead of letting it
        // slide along the corner.
        float nx = px - x, ny = (upper ? py + 3 : py) - y;
        float n = std::sqrt(nx * nx + ny * ny);
        nx = n > 0 ? nx / n : 0;
        ny = n > 0 ? ny / n : 0;
        float dot = ux * nx + uy * ny;
        float f = map->tileAt(cornerColumn, cornerRow)->friction * v * 1.02f;
        velocity[0] = (ux - nx * dot) * f;
        velocity[1] = (uy - ny * dot) * f;
    }
    impact(speed);
    x += right ? -1.0f : 1.0f;
    return true;
}

// The fraction of the last move spent past a contact line; 0 for a ball that
// did not move along that axis (it is simply put back on the line).
static float pastFraction(float past, float v) { return v != 0 ? past / v : 0.0f; }

void GBall::collideVertical(float ly, float h)
{
    const float T = width;
    const float cy = cell[1] * T + h;
    if (ly >= h) {
        RTile *floor = map->tileAt(cell[0], cell[1] + 1);
        if (floor->otype <= 0 || y <= cy) return;
        float before = y;
        y = cy;
        contact = 1;
        if (velocity[1] < restThreshold) {
            onGround = 1;
            velocity[1] = 0;
            return;
        }
        float v = velocity[1];
        float f = pastFraction(before - cy, v);
        float bounced = -floor->elasticity * v;
        velocity[1] = bounced;
        y = cy - (1 - f) * bounced;
        velocity[0] *= floor->friction;
        impact(std::fabs(bounced));
    } else {
        RTile *ceiling = map->tileAt(cell[0], cell[1] - 1);
        if (ceiling->otype <= 0 || y >= cy) return;
        float v = velocity[1];
        float f = pastFraction(cy - y, v);
        float bounced = -ceiling->elasticity * v;
        y = cy + (1 - f) * bounced;
        velocity[1] = bounced;
        velocity[0] *= ceiling->friction;
        contact = 1;
        impact(bounced);
    }
}

void GBall::collideHorizontal(float lx, float h)
{
    const float T = width;
    const float cx = cell[0] * T + h;
    if (lx < h) {
        RTile *wall = map->tileAt(cell[0] - 1, cell[1]);
        if (wall->otype <= 0 || x >= cx) return;
        float v = velocity[0];
        float f = pastFraction(cx - x, v);
        float bounced = -wall->elasticity * v;
        x = cx + (1 - f) * bounced;
        velocity[0] = bounced;
        velocity[1] *= wall->friction;
        contact = 1;
        impact(bounced);
    } else {
        RTile *wall = map->tileAt(cell[0] + 1, cell[1]);
        if (wall->otype <= 0 || x <= cx) return;
        float v = velocity[0];
        float f = pastFraction(x - cx, v);
        float bounced = -wall->elasticity * v;
        x = cx + (1 - f) * bounced;
        velocity[0] = bounced;
        velocity[1] *= wall->friction;
        contact = 1;
        impact(-bounced);
    }
}

void GBall::setLighting(bool on)
{
    lighting = on ? 1 : 0;
    if (!on) brightness = 1;
}

void GBall::updateLighting()
{
    if (!lighting || !map) return;
    const float T = width > 0 ? width : 64;
    const float h = T / 2;
    const int c = cell[0], r = cell[1];
    const float lx = x - c * T, ly = y - r * T;
    const bool side[4] = {solid(c, r + 1), solid(c, r - 1), solid(c + 1, r), solid(c - 1, r)};
    const float closeness[4] = {ly / T, 1 - ly / T, lx / T, 1 - lx / T};
    for (int i = 0; i < 4; ++i) {
        if (side[i])
            shading[i] += (closeness[i] - shading[i]) * 0.4f;
        else
            shading[i] *= 0.95f;
    }
    // Contact-shadow sizes: smaller while the ball hangs over the corner of a face.
    const int diag[4][2] = {{lx >= h ? c + 1 : c - 1, r + 1}, {lx >= h ? c + 1 : c - 1, r - 1},
                            {c + 1, ly >= h ? r + 1 : r - 1}, {c - 1, ly >= h ? r + 1 : r - 1}};
    const float past[4] = {std::fabs(lx - h) / h, std::fabs(lx - h) / h, std::fabs(ly - h) / h,
                           std::fabs(ly - h) / h};
    for (int i = 0; i < 4; ++i) shading[4 + i] = solid(diag[i][0], diag[i][1]) ? 1.0f : 1.0f - 0.5f * past[i];

    bool above = solid(c, r - 1), aboveRight = solid(c + 1, r - 1);
    if (above && aboveRight)
        brightness += (0.3f - brightness) * 0.4f;
    else if (aboveRight)
        brightness += (1 - 0.7f * lx / h - brightness) * 0.4f;
    else
        brightness += (1 - brightness) * 0.05f;
    if (brightness < 0.3f) brightness = 0.3f;
}

void GBall::drawBox()
{
    static const Colour white = {1, 1, 1}, dark = {0.1f, 0.1f, 0.1f}, black = {0, 0, 0};
    const float s = width * scale;
    const float half = s / 2;
    drawQuad(nullptr, x - half, y - half, s, s, &colour, alpha);
    const float eyeX[2] = {-0.3f, 0.05f};
    for (float ex : eyeX) drawQuad(nullptr, x + ex * s, y - 0.25f * s, 0.25f * s, 0.5f * s, &white, alpha);
    const Texture *pupil = frames ? &frames[0] : nullptr;
    for (int side = -1; side <= 1; side += 2)
        drawCentred(pupil, x + side * 0.175f * s + 0.4f * velocity[0], y + 0.8f * velocity[1], 0.06f * s, 0, &dark,
                    alpha);
    const float b = 0.05f * s;
    drawQuad(nullptr, x - half, y - half, s, b, &black, alpha);
    drawQuad(nullptr, x - half, y + half - b, s, b, &black, alpha);
    drawQuad(nullptr, x - half, y - half, b, s, &black, alpha);
    drawQuad(nullptr, x + half - b, y - half, b, s, &black, alpha);
}

void GBall::draw()
{
    if (boxMode) {
        drawBox();
        return;
    }
    if (!frames) {
        RObject2D::draw();
        return;
    }
    static const Colour white = {1, 1, 1};
    const float half = width / 2 * scale;
    drawCentred(&frames[0], x, y, half, 0, &colour, alpha);
    drawCentred(&frames[1], x, y, half, 0, &white, alpha * brightness);
    if (!lighting) return;
    // Side shades: below, above, right, left (frame 2 rotated to face each side).
    const float angles[4] = {0, 180, 90, 270};
    for (int i = 0; i < 4; ++i)
        if (shading[i] > 0.01f) drawCentred(&frames[2], x, y, half, angles[i], &white, alpha * shading[i]);
    // Contact shadows on the faces of the neighbouring solid tiles.
    const float offsets[4][2] = {{0, half}, {0, -half}, {half, 0}, {-half, 0}};
    for (int i = 0; i < 4; ++i) {
        if (shading[i] <= 0.01f) continue;
        drawCentred(&frames[3], x + offsets[i][0], y + offsets[i][1], half * 0.5f * shading[4 + i], angles[i],
                    &white, alpha * shading[i]);
    }
}
