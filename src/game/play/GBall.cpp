/*
 * Draws the player's ball from values that follow() copies off BallBody. With a texture it draws a
 * tinted base frame and a highlight frame from the texture's 2 x 2 split, plus side shades and
 * contact shadows derived from which neighbouring cells of grid are solid; with boxMode it draws a
 * flat box with eyes instead. updateLighting eases shading and brightness by fixed fractions per
 * call, so those rates are per call, and setTexture rebuilds frames whenever the texture changes.
 */
#include "play/GBall.h"

#include <cmath>
#include <cstring>

#include "play/BallBody.h"
#include "render/Renderer.h"
#include "render/TextureManager.h"

namespace {

// Shade slots inside GBall::shading.
enum { kShadeBelow = 0, kShadeAbove = 1, kShadeRight = 2, kShadeLeft = 3 };

}  // namespace

// Lighting starts on with brightness 1, zero shading and no grid.
GBall::GBall()
    : velocity{0, 0}, cell{0, 0}, boxMode(0), grid(nullptr), frames(nullptr), shading{}, brightness(1), lighting(1)
{
}

GBall::~GBall() { freeTextureArray(frames); }

void GBall::setTexture(Texture *newTexture)
{
    float w = width, h = height;
    RObject2D::setTexture(newTexture);
    width = w;  // the ball keeps its size of one tile
    height = h;
    // A texture smaller than 2 x 2 leaves frames null, and draw falls back to RObject2D::draw.
    freeTextureArray(frames);
    frames = nullptr;
    if (newTexture && newTexture->width >= 2 && newTexture->height >= 2)
        frames = splitGrid(newTexture, 2, 2, (int)newTexture->width / 2, (int)newTexture->height / 2);
}

void GBall::follow(const BallBody &body)
{
    x = body.x;
    y = body.y;
    scale = body.scale;
    alpha = body.alpha;
    velocity[0] = body.velocity[0];
    velocity[1] = body.velocity[1];
    cell[0] = body.cell[0];
    cell[1] = body.cell[1];
}

bool GBall::solid(int column, int row) const { return grid->solid(column, row); }

void GBall::setLighting(bool on)
{
    lighting = on ? 1 : 0;
    if (!on) brightness = 1;
}

void GBall::updateLighting()
{
    // With lighting off or no grid, shading and brightness keep their last values.
    if (!lighting || !grid) return;
    // The tile size is the ball's width, 64 when that is not positive.
    const float T = width > 0 ? width : 64;
    const float h = T / 2;
    const int c = cell[0], r = cell[1];
    // Offset of the ball inside its cell, 0..T while its centre is in the cell.
    const float lx = x - c * T, ly = y - r * T;
    const bool side[4] = {solid(c, r + 1), solid(c, r - 1), solid(c + 1, r), solid(c - 1, r)};
    // For a solid cell below, closeness is ly / T: ly 48 with T 64 gives 0.75, nearing 1 at the
    // bottom edge.
    const float closeness[4] = {ly / T, 1 - ly / T, lx / T, 1 - lx / T};
    for (int i = 0; i < 4; ++i) {
        // Solid sides ease 40 % toward their closeness per call; open sides fade by 5 %.
        if (side[i])
            shading[i] += (closeness[i] - shading[i]) * 0.4f;
        else
            shading[i] *= 0.95f;
    }
    // Contact-shadow sizes: smaller while the ball hangs over the corner of a face.
    const int diag[4][2] = {{lx >= h ? c + 1 : c - 1, r + 1},
                            {lx >= h ? c + 1 : c - 1, r - 1},
                            {c + 1, ly >= h ? r + 1 : r - 1},
                            {c - 1, ly >= h ? r + 1 : r - 1}};
    // past is 0 at the cell centre and 1 at its edge; without a solid diagonal the shadow shrinks
    // to 1 - 0.5 x past, so lx 56 with h 32 gives 0.625.
    const float past[4] = {std::fabs(lx - h) / h, std::fabs(lx - h) / h, std::fabs(ly - h) / h, std::fabs(ly - h) / h};
    for (int i = 0; i < 4; ++i) shading[4 + i] = solid(diag[i][0], diag[i][1]) ? 1.0f : 1.0f - 0.5f * past[i];

    // Under two solid cells brightness eases to 0.3; under only the upper-right one its target
    // falls from 1 at lx 0 to 0.3 at lx h, then the floor holds it; open above, it recovers 5 %
    // per call.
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
    // Box mode uses untextured quads except for the pupils.
    static const Colour white = {1, 1, 1}, dark = {0.1f, 0.1f, 0.1f}, black = {0, 0, 0};
    const float s = width * scale;
    const float half = s / 2;
    drawQuad(nullptr, x - half, y - half, s, s, &colour, alpha);
    const float eyeX[2] = {-0.3f, 0.05f};
    for (float ex : eyeX) drawQuad(nullptr, x + ex * s, y - 0.25f * s, 0.25f * s, 0.5f * s, &white, alpha);
    const Texture *pupil = frames ? &frames[0] : nullptr;
    // Pupils sit at ±0.175 x size and shift with velocity (0.4 x vx, 0.8 x vy), so the eyes look
    // where the ball moves.
    for (int side = -1; side <= 1; side += 2)
        drawCentred(pupil, x + side * 0.175f * s + 0.4f * velocity[0], y + 0.8f * velocity[1], 0.06f * s, 0, &dark,
                    alpha);
    // The border is four strips, each 5 % of the scaled size thick.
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
    // half is the drawn radius, scaled by the portal shrink.
    const float half = width / 2 * scale;
    drawCentred(&frames[0], x, y, half, 0, &colour, alpha);
    // The highlight's alpha follows brightness, which dims it under solid cells.
    drawCentred(&frames[1], x, y, half, 0, &white, alpha * brightness);
    if (!lighting) return;
    // Side shades: below, above, right, left (frame 2 rotated to face each side).
    const float angles[4] = {0, 180, 90, 270};
    // Shades at 0.01 or less are skipped.
    for (int i = 0; i < 4; ++i)
        if (shading[i] > 0.01f) drawCentred(&frames[2], x, y, half, angles[i], &white, alpha * shading[i]);
    // Contact shadows on the faces of the neighbouring solid tiles.
    const float offsets[4][2] = {{0, half}, {0, -half}, {half, 0}, {-half, 0}};
    // Each contact shadow sits half a ball away on its face, sized by shading[4 + i], and is
    // skipped with its side shade.
    for (int i = 0; i < 4; ++i) {
        if (shading[i] <= 0.01f) continue;
        drawCentred(&frames[3], x + offsets[i][0], y + offsets[i][1], half * 0.5f * shading[4 + i], angles[i], &white,
                    alpha * shading[i]);
    }
}
