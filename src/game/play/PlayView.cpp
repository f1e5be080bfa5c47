#include "play/PlayView.h"

#include <cmath>
#include <cstdio>

#include "gui/GenericElement.h"
#include "hl/Input.h"
#include "hl/Video.h"
#include "level/RTileSet.h"
#include "level/TileMap.h"
#include "play/PlayState.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"

const Colour kPlayWhite = {1, 1, 1};
const Colour kPlayStarYellow = {1, 1, 0.2f};
const Colour kPlaySparkle = {1, 1, 0.8f};
const Colour kPlayChargingRed = {1, 0, 0};
const Colour kPlayReadyGreen = {0, 1, 0};
const Colour kPlayGaugeCyan = {0, 1, 1};
const Colour kPlayDark = {0.1f, 0.1f, 0.1f};
const Colour kPlayBlack = {0, 0, 0};
const Colour kPlayMessageCyan = {0.5f, 1, 1};
const Colour kPlayCompletionGreen = {0.2f, 1, 0.2f};
const Colour kPlayTitleYellow = {1, 1, 0.5f};
const Colour kPlayClockYellow = {1, 1, 0.8f};
const Colour kPlayWarningRed = {1, 0, 0};
const Colour kStarsLineNormal = {1, 1, 0.8f};
const Colour kStarsLineRefused = {1, 0.2f, 0.2f};
const Colour kStarsLineFlash = {0.5f, 1, 0.5f};

namespace {

const float kPi = 3.14159265358979f;

// Triangle wave over one period: 0 -> 1 at the middle -> 0.
float triangle(float u) { return u < 0.5f ? 2 * u : 1 - 2 * (u - 0.5f); }

float clampf(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

const Texture *ballFrame(const PlayState &state)
{
    return state.ball.frames ? &state.ball.frames[0] : state.ballTexture;
}

// Screen size the shape is taken from: the window when a mode is up, else
// the logical screen.
void screenSize(float *width, float *height)
{
    if (videoReady() && windowWidth() > 0 && windowHeight() > 0) {
        *width = (float)windowWidth();
        *height = (float)windowHeight();
    } else {
        *width = (float)logicalWidth();
        *height = (float)logicalHeight();
    }
}

// ---- Special tiles --------------------------------------------------------

// A booster's texture scrolling toward (dx, dy) with phase p: two pieces of
// the texture swap places as p runs from 0 to 1.
void drawBooster(const Texture *texture, float x, float y, float w, float p, int dx, int dy)
{
    const float cut = w * p;  // size of the piece that has wrapped around
    const float rest = w - cut;
    if (dy < 0) {  // up: the bottom piece shows the texture's top fraction p
        if (rest > 0) drawQuadRegion(texture, x, y, w, rest, 0, p, 1, 1 - p, false, &kPlayWhite, 1);
        if (cut > 0) drawQuadRegion(texture, x, y + rest, w, cut, 0, 0, 1, p, false, &kPlayWhite, 1);
    } else if (dy > 0) {  // down: the top piece shows the texture's bottom fraction p
        if (cut > 0) drawQuadRegion(texture, x, y, w, cut, 0, 1 - p, 1, p, false, &kPlayWhite, 1);
        if (rest > 0) drawQuadRegion(texture, x, y + cut, w, rest, 0, 0, 1, 1 - p, false, &kPlayWhite, 1);
    } else if (dx > 0) {  // right: the left piece shows the texture's right fraction p
        if (cut > 0) drawQuadRegion(texture, x, y, cut, w, 1 - p, 0, p, 1, false, &kPlayWhite, 1);
        if (rest > 0) drawQuadRegion(texture, x + cut, y, rest, w, 0, 0, 1 - p, 1, false, &kPlayWhite, 1);
    } else {  // left: the right piece shows the texture's left fraction p
        if (rest > 0) drawQuadRegion(texture, x, y, rest, w, p, 0, 1 - p, 1, false, &kPlayWhite, 1);
        if (cut > 0) drawQuadRegion(texture, x + rest, y, cut, w, 0, 0, p, 1, false, &kPlayWhite, 1);
    }
}

void drawStar(const PlayState &state, const RTile *tile, int column, int row, float cx, float cy, float h)
{
    const float k = starScaleAt(state.stars, column, row);
    if (k <= 0) return;
    const float a = state.stars.angle;
    setBlendMode(Alpha);
    drawCentred(tile->texture, cx, cy, h * k + 2 * k * std::sin(0.05f * a), a, &kPlayStarYellow, k);
    if (starStateAt(state.stars, column, row) != -1) return;
    const float m = std::sin(kPi * (1 - k));
    drawCentred(state.flareTexture, cx, cy, h * (1 + 2 * m), -a, &kPlaySparkle, std::fmin(4 * m, 1.0f));
}

void drawEntryPortal(const PlayState &state, const RTile *tile, float cx, float cy, float h)
{
    const float s = state.stars.slow;
    const float a = state.stars.angle;
    const float s2 = s < 0.5f ? 0.5f - s : 1.5f - s;
    const Colour colour = {tile->colour[0], tile->colour[1], tile->colour[2]};
    setBlendMode(Additive);
    drawCentred(tile->texture, cx, cy, h * (1.5f - 0.5f * s), a, &colour, 0.7f * triangle(s));
    drawCentred(tile->texture, cx, cy, h * (0.8f + 0.5f * s2), 1.27f * a, &colour, 0.7f * triangle(s2));
    drawCentred(state.flareTexture, cx, cy, 0.7f * h, -0.1f * a, &kPlayWhite, 1);
}

void drawExitPortal(const PlayState &state, const RTile *tile, float cx, float cy, float h)
{
    const float p = state.stars.pulse;
    const float a = state.stars.angle;
    const Colour colour = {tile->colour[0], tile->colour[1], tile->colour[2]};
    setBlendMode(Additive);
    drawCentred(tile->texture, cx, cy, h * (0.7f + 0.02f * std::sin(2 * kPi * p)), -a, &colour, 0.7f);
    drawCentred(state.flareTexture, cx, cy, 0.4f * h, 0.1f * a, &kPlayWhite, 0.5f);
}

// ---- Frame pieces ---------------------------------------------------------

void drawWorld(PlayState &state)
{
    TileMap &map = *state.map;
    const float tx = map.camera.translation[0];
    const float ty = map.camera.translation[1];
    if (state.background) {
        setBlendMode(Opaque);
        drawRotated(state.backgroundTexture, -0.7f * tx - 400, -0.7f * ty - 300, 1800, 0, &kPlayWhite, 1);
    }
    if (state.flyers) {
        setBlendMode(Alpha);
        state.leavesBack.draw();
    }
    float w, h;
    screenSize(&w, &h);
    const float a = playScreenShape(w, h);
    setBlendMode(Opaque);
    map.drawVisible((int)(logicalWidth() / a * 1.1f), logicalHeight(), false);
    setBlendMode(Alpha);
    state.ball.draw();
    if (state.flyers) {
        setBlendMode(Alpha);
        state.leavesFront.draw();
    }
}

void drawFlickArrows(const PlayState &state)
{
    const PlayControls &c = state.controls;
    if (!c.dragActive || state.dragAlpha <= 0.05f) return;
    const float dx = c.dragPoint[0] - c.dragOrigin[0];
    const float dy = c.dragPoint[1] - c.dragOrigin[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 50) return;
    const float reach = std::fmin(length, 200.0f);
    setBlendMode(Alpha);
    for (float q : state.dragPhases) {
        float fade = c.jumpDisplay;
        if (q < 0.2f) fade = q / 0.2f;
        else if (q >= 0.8f) fade = (1 - q) / 0.2f;
        drawCentred(ballFrame(state), c.dragOrigin[0] + dx / length * reach * q,
                    c.dragOrigin[1] + dy / length * reach * q, q * 10 + 12, 0, &c.jumpColour, state.dragAlpha * fade);
    }
}

void drawGaugeAndIcons(const PlayState &state)
{
    const float charge = state.controls.jumpDisplay;
    setBlendMode(Additive);
    drawCentred(ballFrame(state), 740, 420, 45, 0, &kPlayWhite, 0.2f);
    setBlendMode(Alpha);
    drawCentred(ballFrame(state), 740, 420, 40 * charge, 0, &state.controls.jumpColour, 0.6f * charge);
    drawCentred(state.clockTexture, 45, 35, 30, state.clockSwing, &kPlayWhite, 1);
    drawCentred(state.starIconTexture, 45, 95, 30, state.stars.angle, &kPlayStarYellow, 1);
}

void drawCounters(const PlayState &state, const Font *font)
{
    char text[48];
    formatClock(state.elapsedMs, text, sizeof text);
    const Colour &clock = state.elapsedMs < kClockWarningMs ? kPlayClockYellow : kPlayWarningRed;
    drawText(font, text, 80, 25, 55, clock.r, clock.g, clock.b, 1);
    std::snprintf(text, sizeof text, "%d/%d", state.stars.collected, state.stars.starCount);
    const Colour &line = state.starsColour;
    drawText(font, text, 80, 80, 60, line.r, line.g, line.b, 1);
    std::snprintf(text, sizeof text, "%d", state.scoring.score);
    const float red = state.ball.colour.r;
    drawTextCentred(font, text, 400, 20, 70, red, red, 0.2f, 1);
    if (state.scoring.bonusTimer > 2 && !state.finished) {
        std::snprintf(text, sizeof text, "+%d", state.scoring.bonusTimer / 3);
        drawText(font, text, 480, 20, 40, kPlayStarYellow.r, kPlayStarYellow.g, kPlayStarYellow.b, 1);
    }
}

void drawMessages(const PlayState &state, const Font *font)
{
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        const FeatMessage &message = state.scoring.messages[slot];
        if (message.alpha <= 0) continue;
        drawTextCentred(font, message.text, 400, 70 + 40.0f * slot, 45, kPlayMessageCyan.r, kPlayMessageCyan.g,
                        kPlayMessageCyan.b, message.alpha);
    }
}

void drawCompletion(const PlayState &state, const Font *font)
{
    const float f = state.completionFade;
    if (f <= 0.01f) return;
    const Colour &green = kPlayCompletionGreen;
    drawTextCentred(font, state.scoring.texts[kTextComplete].c_str(), 400, 210, f * (70 + 0.3f * state.clockSwing),
                    green.r, green.g, green.b, f);
    if (state.recordFlag)
        drawTextCentred(font, state.scoring.texts[kTextPersonalBest].c_str(), 400, 65,
                        f * (40 + 0.1f * state.clockSwing), green.r, green.g, green.b, f);
}

void drawTitleCard(const PlayState &state, const Font *font)
{
    if (state.frameCount >= 170 || state.finished) return;
    const float y = state.frameCount <= 140 ? 360.0f : 360.0f + 4.0f * (state.frameCount - 140);
    const Colour &yellow = kPlayTitleYellow;
    drawTextCentred(font, state.levelTitle.c_str(), 400, y, 50, yellow.r, yellow.g, yellow.b, 1);
    drawTextCentred(font, "by", 400, y + 40, 20, 1, 1, 1, 1);
    drawTextCentred(font, state.levelAuthor.c_str(), 400, y + 60, 40, 1, 1, 1, 1);
}

// Steering value shown by the tilt gauge, within [-1, 1].
float tiltValue(const PlayState &state)
{
    const PlayControls &c = state.controls;
    const bool joystickOpen = deviceCount() > 0 && device(0).active;
    if (!joystickOpen || c.onscreenControls) return c.keySteer * 5;
    const int axis = c.joy.axMoveX;
    const float value = axis >= 0 && axis < 8 ? device(0).axes[axis] : 0.0f;
    return clampf(value * c.sensitivity, -1, 1);
}

void drawTiltGauge(const PlayState &state)
{
    const GenericElement *next = state.widgets.btnNext;
    if (next && !next->hidden) return;
    setBlendMode(Additive);
    drawQuad(nullptr, 300, 460, 200, 5, &kPlayWhite, 0.2f);
    drawQuad(nullptr, 397, 450, 6, 25, &kPlayWhite, 0.2f);
    drawQuad(nullptr, 400 + 100 * tiltValue(state) - 10, 450, 20, 25, &kPlayGaugeCyan, 0.3f);
}

} // namespace

float playScreenShape(float screenWidth, float screenHeight)
{
    if (screenHeight <= 0) return 1.0f;
    return clampf(screenWidth / screenHeight / 1.6666666f, 0.8f, 1.06667f);
}

void drawPlaySpecialTile(const RTile *tile, int column, int row, float x, float y, float w, float /*h*/,
                         uint8_t /*userFlag*/, void *context)
{
    if (!tile || !context) return;
    const PlayState &state = *static_cast<const PlayState *>(context);
    const float half = w / 2;
    const float cx = x + half, cy = y + half;
    const float p = state.stars.pulse;
    switch (tile->id) {
    case 11: setBlendMode(Opaque); drawBooster(tile->texture, x, y, w, p, 0, -1); break;
    case 12: setBlendMode(Opaque); drawBooster(tile->texture, x, y, w, p, 1, 0); break;
    case 13: setBlendMode(Opaque); drawBooster(tile->texture, x, y, w, p, 0, 1); break;
    case 14: setBlendMode(Opaque); drawBooster(tile->texture, x, y, w, p, -1, 0); break;
    case 19: drawStar(state, tile, column, row, cx, cy, half); break;
    case 20: case 21: case 22: drawEntryPortal(state, tile, cx, cy, half); break;
    case 23: case 24: case 25: drawExitPortal(state, tile, cx, cy, half); break;
    default: break;
    }
}

void drawPlayScreen(PlayState &state)
{
    if (!state.map) return;
    float w, h;
    screenSize(&w, &h);
    state.map->aspect = 1.0f / playScreenShape(w, h);
    const int depth = transformDepth();
    state.map->applyView();
    drawWorld(state);
    popTransforms(transformDepth() - depth);
    drawFlickArrows(state);
    drawGaugeAndIcons(state);
    const Font *font = defaultFont();
    drawCounters(state, font);
    drawMessages(state, font);
    drawCompletion(state, font);
    drawTitleCard(state, font);
    drawTiltGauge(state);
}

void approachColour(Colour &value, const Colour &target, float fraction)
{
    value.r += (target.r - value.r) * fraction;
    value.g += (target.g - value.g) * fraction;
    value.b += (target.b - value.b) * fraction;
}

void stepFlickArrows(float &dragAlpha, float phases[5], bool dragActive)
{
    dragAlpha += ((dragActive ? 0.7f : 0.0f) - dragAlpha) * 0.1f;
    for (int i = 0; i < 5; ++i) {
        phases[i] += 0.02f;
        if (phases[i] >= 1) phases[i] -= 1;
    }
}

void stepCompletionFade(float &fade) { fade += (1 - fade) * 0.05f; }
