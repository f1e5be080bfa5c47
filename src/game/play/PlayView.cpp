// Drawing of the play screen. Everything is recorded through the renderer
// in a fixed order: background, back leaves, tiles (special tiles through
// the map's callback), ball, front leaves, then in screen coordinates the
// flick arrows and the HUD. Blend modes are set once per group so that
// sprites of one texture batch together.
#include "play/PlayView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/StateManager.h"
#include "gui/GButton.h"
#include "level/MapView.h"
#include "level/RTileSet.h"
#include "level/TileKinds.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "platform/Input.h"
#include "platform/Video.h"
#include "play/PlayState.h"
#include "play/PlayWidgets.h"
#include "render/Font.h"
#include "render/InkBox.h"
#include "render/PvrLoader.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/TextFit.h"
#include "render/Texture.h"
#include "util/ArchiveFS.h"
#include "util/Language.h"
#include "util/MemBuffer.h"

namespace {

const float kPi = 3.14159265358979f;

// Colours of the play screen.
const Colour kWhite = {1, 1, 1};
const Colour kStarYellow = {1, 1, 0.2f};
const Colour kSparkle = {1, 1, 0.8f};
const Colour kGaugeCyan = {0, 1, 1};
const Colour kGhostTint = {0.55f, 0.8f, 1.0f};  // the raced run's ball
const float kGhostAlpha = 0.4f;
const Colour kMessageCyan = {0.5f, 1, 1};
const Colour kTitleYellow = {1, 1, 0.5f};
const Colour kClockYellow = {1, 1, 0.8f};
const Colour kWarningRed = {1, 0, 0};

// Triangle wave over one period: 0 -> 1 at the middle -> 0.
float triangle(float u) { return u < 0.5f ? 2 * u : 1 - 2 * (u - 0.5f); }

float clampf(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

// The ball texture's first frame: the dots of the flick arrows and the gauge.
const Texture *ballFrame(const PlayState &state)
{
    return state.ballSprite.frames ? &state.ballSprite.frames[0] : state.ballTexture;
}

// Size the screen shape is taken from: the pixels the logical screen covers
// when a mode is up (the whole window when stretched, the picture between
// the bars when fitted), else the logical screen.
void screenSize(float *width, float *height)
{
    const Viewport *viewport = currentViewport();
    if (videoReady() && viewport->width > 0 && viewport->height > 0) {
        *width = viewport->width;
        *height = viewport->height;
    } else {
        *width = (float)logicalWidth();
        *height = (float)logicalHeight();
    }
}

// Where each text goes: x (the left end, or the centre), size, room.
struct HudPlace {
    float x, size, room;
    bool centred;
};
const HudPlace kHudPlaces[kHudTextCount] = {
    {80, 55, 220, false},   // clock: up to the score's room
    {80, 60, 220, false},   // stars
    {400, 70, 200, true},   // score
    {480, 40, 300, false},  // bonus: to the right edge less a margin
    {400, 45, 760, true},   // feats: the screen less a margin either side
    {400, 50, 760, true},   // title
    {400, 20, 760, true},   // "by"
    {400, 40, 760, true},   // author
};

// Draws one of the play screen's texts at height y, fitted to its room.
void text(HudText which, const char *s, float y, const Colour &c, float alpha)
{
    const Font *font = defaultFont();
    if (!font || !s) return;
    const HudPlace &place = kHudPlaces[which];
    FittedLine line;
    fitHudText(which, s, &line);
    if (place.centred)
        drawTextCentred(font, line.text, place.x, y, line.size, c.r, c.g, c.b, alpha);
    else
        drawText(font, line.text, place.x, y, line.size, c.r, c.g, c.b, alpha);
}

// ---- Special tiles --------------------------------------------------------

// Alpha at or below this (of 255) is too faint to see over anything: the
// flare's quads leave out the margin that has no more than that.
const int kFaintAlpha = 4;

// Boosters draw from the tiles' screen-sized copy while the map's plain
// tiles of this frame do (the same size in pixels), else from the atlas.
bool gScaledBoosters = false;

const Texture *boosterTexture(const RTile *tile)
{
    const Texture *scaled = gScaledBoosters ? scaledTileTexture(tile) : nullptr;
    return scaled ? scaled : tileTexture(tile);
}

// A booster's texture scrolling toward (dx, dy) with phase p: the piece of
// size w x p that has wrapped around shows the far end of the texture.
void drawBooster(const Texture *texture, float x, float y, float w, float p, int dx, int dy)
{
    const float cut = w * p;
    const float rest = w - cut;
    setBlendMode(Opaque);
    if (dy < 0) {  // up: the bottom piece shows the texture's top fraction p
        if (rest > 0) drawQuadRegion(texture, x, y, w, rest, 0, p, 1, 1 - p, false, &kWhite, 1);
        if (cut > 0) drawQuadRegion(texture, x, y + rest, w, cut, 0, 0, 1, p, false, &kWhite, 1);
    } else if (dy > 0) {  // down: the top piece shows the texture's bottom fraction p
        if (cut > 0) drawQuadRegion(texture, x, y, w, cut, 0, 1 - p, 1, p, false, &kWhite, 1);
        if (rest > 0) drawQuadRegion(texture, x, y + cut, w, rest, 0, 0, 1, 1 - p, false, &kWhite, 1);
    } else if (dx > 0) {  // right: the left piece shows the texture's right fraction p
        if (cut > 0) drawQuadRegion(texture, x, y, cut, w, 1 - p, 0, p, 1, false, &kWhite, 1);
        if (rest > 0) drawQuadRegion(texture, x + cut, y, rest, w, 0, 0, 1 - p, 1, false, &kWhite, 1);
    } else {  // left: the right piece shows the texture's left fraction p
        if (rest > 0) drawQuadRegion(texture, x, y, rest, w, p, 0, 1 - p, 1, false, &kWhite, 1);
        if (cut > 0) drawQuadRegion(texture, x + rest, y, cut, w, 0, 0, p, 1, false, &kWhite, 1);
    }
}

// The special tiles' sprites come in passes of one texture and blend mode
// each; drawn pass by pass over all tiles they batch together.
enum SpecialPass {
    kPassBoosters,      // opaque, tile textures
    kPassStars,         // alpha, tile textures
    kPassSparkles,      // alpha, the flare
    kPassPortalRings,   // additive, tile textures
    kPassPortalFlares,  // additive, the flare
    kSpecialPasses,
    kPassAll = -1,  // every pass of one tile at once
};

bool inPass(int pass, SpecialPass wanted) { return pass == kPassAll || pass == wanted; }

// A star at scale k; while it is being taken a sparkle swells and fades over it.
void drawStar(const PlayState &state, const RTile *tile, int column, int row, float cx, float cy, float h, int pass)
{
    const float k = starScaleAt(state.stars, column, row);
    if (k <= 0) return;
    const float a = state.stars.angle;
    const bool sparkle = inPass(pass, kPassSparkles) && starStateAt(state.stars, column, row) == -1;
    if (inPass(pass, kPassStars) || sparkle) setBlendMode(Alpha);  // only when something is drawn
    if (inPass(pass, kPassStars))
        drawCentred(tileTexture(tile), cx, cy, h * k + 2 * k * std::sin(0.05f * a), a, &kStarYellow, k);
    if (!sparkle) return;
    const float m = std::sin(kPi * (1 - k));
    drawCentredPart(state.flareTexture, cx, cy, h * (1 + 2 * m), flareInkReach(state.flareTexture), -a, &kSparkle,
                    std::fmin(4 * m, 1.0f));
}

// Two rings of the portal texture breathing out of phase, and a flare.
void drawEntryPortal(const PlayState &state, const RTile *tile, float cx, float cy, float h, int pass)
{
    const float s = state.stars.slow;
    const float a = state.stars.angle;
    const float s2 = s < 0.5f ? 0.5f - s : 1.5f - s;
    const Colour tint = {tile->colour[0], tile->colour[1], tile->colour[2]};
    if (inPass(pass, kPassPortalRings) || inPass(pass, kPassPortalFlares)) setBlendMode(Additive);
    if (inPass(pass, kPassPortalRings)) {
        drawCentred(tileTexture(tile), cx, cy, h * (1.5f - 0.5f * s), a, &tint, 0.7f * triangle(s));
        drawCentred(tileTexture(tile), cx, cy, h * (0.8f + 0.5f * s2), 1.27f * a, &tint, 0.7f * triangle(s2));
    }
    if (inPass(pass, kPassPortalFlares))
        drawCentredPart(state.flareTexture, cx, cy, 0.7f * h, flareInkReach(state.flareTexture), -0.1f * a, &kWhite, 1);
}

void drawExitPortal(const PlayState &state, const RTile *tile, float cx, float cy, float h, int pass)
{
    const float p = state.stars.pulse;
    const float a = state.stars.angle;
    const Colour tint = {tile->colour[0], tile->colour[1], tile->colour[2]};
    if (inPass(pass, kPassPortalRings) || inPass(pass, kPassPortalFlares)) setBlendMode(Additive);
    if (inPass(pass, kPassPortalRings))
        drawCentred(tileTexture(tile), cx, cy, h * (0.7f + 0.02f * std::sin(2 * kPi * p)), -a, &tint, 0.7f);
    if (inPass(pass, kPassPortalFlares))
        drawCentredPart(state.flareTexture, cx, cy, 0.4f * h, flareInkReach(state.flareTexture), 0.1f * a, &kWhite, 0.5f);
}

// One special tile's sprites of one pass (or of all).
void drawSpecialTile(const PlayState &state, const RTile *tile, int column, int row, float x, float y, float w,
                     int pass)
{
    const float half = w / 2;
    const float cx = x + half, cy = y + half;
    const float p = state.stars.pulse;
    const bool boosters = inPass(pass, kPassBoosters);
    switch (tile->id) {
    case kTileBoostUp:
        if (boosters) drawBooster(boosterTexture(tile), x, y, w, p, 0, -1);
        break;
    case kTileBoostRight:
        if (boosters) drawBooster(boosterTexture(tile), x, y, w, p, 1, 0);
        break;
    case kTileBoostDown:
        if (boosters) drawBooster(boosterTexture(tile), x, y, w, p, 0, 1);
        break;
    case kTileBoostLeft:
        if (boosters) drawBooster(boosterTexture(tile), x, y, w, p, -1, 0);
        break;
    case kTileStar:
        drawStar(state, tile, column, row, cx, cy, half, pass);
        break;
    case kTilePortalIn1:
    case kTilePortalIn2:
    case kTilePortalIn3:
        drawEntryPortal(state, tile, cx, cy, half, pass);
        break;
    case kTilePortalOut1:
    case kTilePortalOut2:
    case kTilePortalOut3:
        drawExitPortal(state, tile, cx, cy, half, pass);
        break;
    default:
        break;
    }
}

// The special tiles of one frame, kept while the map draws and drawn pass by
// pass afterwards. A full pool draws further tiles at once.
struct HeldTile {
    const RTile *tile;
    int column, row;
    float x, y, w;
};
const int kMaxHeldTiles = 4096;
struct HeldTiles {
    HeldTile tiles[kMaxHeldTiles];
    int count;
};
HeldTiles gHeld;

void holdSpecialTile(const RTile *tile, int column, int row, float x, float y, float w, float h, uint8_t userFlag,
                     void *context)
{
    if (gHeld.count >= kMaxHeldTiles || !tile) {
        drawPlaySpecialTile(tile, column, row, x, y, w, h, userFlag, context);
        return;
    }
    gHeld.tiles[gHeld.count++] = {tile, column, row, x, y, w};
}

// The map with its special tiles grouped into passes. The play state's map
// draws its special tiles with drawPlaySpecialTile; for the frame they are
// held instead.
void drawMapInPasses(PlayState &state, int screenWidth, int screenHeight)
{
    MapView &view = state.mapView;
    gHeld.count = 0;
    view.screenSizedTiles = true;
    view.setSpecialDraw(holdSpecialTile, &state);
    view.drawVisible(screenWidth, screenHeight, false);
    view.setSpecialDraw(drawPlaySpecialTile, &state);
    gScaledBoosters = view.drewScreenSized;
    for (int pass = 0; pass < kSpecialPasses; ++pass)
        for (int i = 0; i < gHeld.count; ++i) {
            const HeldTile &held = gHeld.tiles[i];
            drawSpecialTile(state, held.tile, held.column, held.row, held.x, held.y, held.w, pass);
        }
    gHeld.count = 0;
    gScaledBoosters = false;
}

// ---- Background ------------------------------------------------------------

// The boosters (ids kTileBoostUp .. kTileBoostLeft) paint their whole cell opaquely.
const float kBackgroundSize = 1800;  // world units, a square
const int kMaxOpenRuns = 512;
TileMap::OpenRun gOpenRuns[kMaxOpenRuns];

// The part [x0, x1) x [y0, y1) of the background square [bx, bx1) x [by, by1),
// with the texture coordinates that part has in the whole square.
void drawBackgroundPiece(const Texture *texture, const float square[4], float x0, float y0, float x1, float y1)
{
    const float bx = square[0], by = square[1], bx1 = square[2], by1 = square[3];
    x0 = std::fmax(x0, bx);
    y0 = std::fmax(y0, by);
    x1 = std::fmin(x1, bx1);
    y1 = std::fmin(y1, by1);
    if (x1 <= x0 || y1 <= y0) return;
    const float width = bx1 - bx, height = by1 - by;
    drawQuadRegion(texture, x0, y0, x1 - x0, y1 - y0, (x0 - bx) / width, (y0 - by) / height, (x1 - x0) / width,
                   (y1 - y0) / height, false, &kWhite, 1);
}

// The part of [x0, x1) x [y0, y1) outside the square (null: no square) in
// the flat colour, as up to four pieces: above, below, left, right of it.
void drawOutsideSquare(const float *square, const Colour &colour, float x0, float y0, float x1, float y1)
{
    if (x1 <= x0 || y1 <= y0) return;
    if (!square) {
        drawQuad(nullptr, x0, y0, x1 - x0, y1 - y0, &colour, 1);
        return;
    }
    const float top = clampf(square[1], y0, y1), bottom = clampf(square[3], y0, y1);
    const float left = clampf(square[0], x0, x1), right = clampf(square[2], x0, x1);
    if (top > y0) drawQuad(nullptr, x0, y0, x1 - x0, top - y0, &colour, 1);
    if (bottom < y1) drawQuad(nullptr, x0, bottom, x1 - x0, y1 - bottom, &colour, 1);
    if (bottom <= top) return;
    if (left > x0) drawQuad(nullptr, x0, top, left - x0, bottom - top, &colour, 1);
    if (right < x1) drawQuad(nullptr, right, top, x1 - right, bottom - top, &colour, 1);
}

// What shows through the map this frame: the cell range drawn, the open
// runs in it and the world rectangle the screen shows.
struct MapGaps {
    float cells[4];   // left, top, right, bottom of the cell range
    float screen[4];  // the screen in world units, a tile wider each way
    int runs;         // in gOpenRuns; -1 when there are too many to list
};

bool findGaps(PlayState &state, int screenWidth, int screenHeight, MapGaps *gaps)
{
    TileMap &map = *state.map;
    MapView &view = state.mapView;
    const RTileSet *tileset = map.getTileSet();
    static bool covering[256];
    for (int id = kTileBoostUp; id <= kTileBoostLeft; ++id) covering[id] = true;
    int c0, r0, c1, r1;
    view.visibleRange(screenWidth, screenHeight, &c0, &r0, &c1, &r1);
    const MapCamera &camera = view.camera;
    if (!tileset || c0 >= c1 || r0 >= r1 || !(camera.scale[0] > 0.0f && camera.scale[1] > 0.0f)) return false;
    gaps->runs = map.openRuns(c0, r0, c1, r1, covering, gOpenRuns, kMaxOpenRuns);
    const float tw = (float)tileset->tileWidth, th = (float)tileset->tileHeight;
    const float cells[4] = {tw * c0, th * r0, tw * c1, th * r1};
    std::copy(cells, cells + 4, gaps->cells);
    const float halfW = logicalWidth() * 0.5f / camera.scale[0] + tw;
    const float halfH = logicalHeight() * 0.5f / camera.scale[1] + th;
    const float screen[4] = {-camera.translation[0] - halfW, -camera.translation[1] - halfH,
                             -camera.translation[0] + halfW, -camera.translation[1] + halfH};
    std::copy(screen, screen + 4, gaps->screen);
    return true;
}

// Whether this frame may paint the gaps in the clear colour instead of the
// renderer clearing the whole window first: only while the view is plain
// (no slide moving the screen, no turned or flat camera) and clearing is on.
bool mayFillGaps(const PlayState &state)
{
    const MapCamera &camera = state.mapView.camera;
    return currentViewport()->clearEachFrame && slideOffsetX() == 0.0f && slideOffsetY() == 0.0f &&
           camera.hasScale && camera.scale[0] > 0.0f && camera.scale[1] > 0.0f &&
           !(camera.hasRotation && camera.rotation[2] != 0.0f);
}

// The parts of `area` (left, top, right, bottom) around the cells and the
// open runs among the cells, each given to `paint`.
template <typename Paint> void eachGap(const MapGaps &gaps, const float area[4], float cw, float ch, Paint paint)
{
    const float *cells = gaps.cells;
    paint(area[0], area[1], area[2], cells[1]);  // above the cells
    paint(area[0], cells[3], area[2], area[3]);  // below
    paint(area[0], cells[1], cells[0], cells[3]);  // left of them
    paint(cells[2], cells[1], area[2], cells[3]);  // right
    for (int i = 0; i < gaps.runs; ++i) {
        const TileMap::OpenRun &run = gOpenRuns[i];
        paint(cw * run.column0, ch * run.row, cw * run.column1, ch * (run.row + 1));
    }
}

// The background scrolls at 30 % of the camera's speed. It is drawn only
// where it can show: around the cells the map draws and through the runs
// among them that no opaque tile covers (plain tiles and boosters fill their
// cell opaquely; stars, portals and empty cells show what is under them).
// Where the background does not reach (or is off), the same places get the
// clear colour and the renderer's full-window clear is left out.
void drawUnderMap(PlayState &state, int screenWidth, int screenHeight)
{
    const MapCamera &camera = state.mapView.camera;
    const Texture *texture = state.background ? state.backgroundTexture : nullptr;
    const float x = -0.7f * camera.translation[0] - 400, y = -0.7f * camera.translation[1] - 300;
    MapGaps gaps;
    const bool listed = findGaps(state, screenWidth, screenHeight, &gaps) && gaps.runs >= 0;
    setBlendMode(Opaque);
    if (!listed) {
        if (texture) drawRotated(texture, x, y, kBackgroundSize, 0, &kWhite, 1);
        return;
    }
    // The square's edges as the whole quad has them.
    const float half = kBackgroundSize * 0.5f;
    const float bx = x + half - half, by = y + half - half;
    const float square[4] = {bx, by, bx + 2.0f * half, by + 2.0f * half};
    const RTileSet *tileset = state.map->getTileSet();
    const float cw = (float)tileset->tileWidth, ch = (float)tileset->tileHeight;
    if (texture)
        eachGap(gaps, square, cw, ch, [&](float x0, float y0, float x1, float y1) {
            drawBackgroundPiece(texture, square, x0, y0, x1, y1);
        });
    if (!mayFillGaps(state)) return;
    const Viewport *vp = currentViewport();
    const Colour clear = {vp->clearR, vp->clearG, vp->clearB};
    const float *inside = texture ? square : nullptr;
    eachGap(gaps, gaps.screen, cw, ch, [&](float x0, float y0, float x1, float y1) {
        drawOutsideSquare(inside, clear, x0, y0, x1, y1);
    });
    frameCoversViewport();
}

// ---- Frame pieces ---------------------------------------------------------

// The ghost of the raced run where its ball was at the live play's frame,
// translucent and tinted, under the live ball.
void drawGhost(PlayState &state)
{
    if (state.ghost.empty()) return;
    GBall &sprite = state.ghostSprite;
    state.ghost.position(state.frameCount, &sprite.x, &sprite.y);
    sprite.scale = 1;
    sprite.alpha = kGhostAlpha;
    sprite.colour = kGhostTint;
    sprite.draw();
}

// Under the map view: background, back leaves, tiles, ghost, ball, front leaves.
void drawWorld(PlayState &state, float shape)
{
    const int visibleWidth = (int)(logicalWidth() / shape * 1.1f), visibleHeight = logicalHeight();
    drawUnderMap(state, visibleWidth, visibleHeight);
    if (state.flyers) {
        setBlendMode(Alpha);
        state.leavesBack.draw();
    }
    setBlendMode(Opaque);
    drawMapInPasses(state, visibleWidth, visibleHeight);
    setBlendMode(Alpha);
    drawGhost(state);
    state.ballSprite.follow(state.ball);
    state.ballSprite.draw();
    if (state.flyers) {
        setBlendMode(Alpha);
        state.leavesFront.draw();
    }
}

// Five dots travelling from the drag origin along the flick.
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
        float fade = state.jumpDisplay;
        if (q < 0.2f)
            fade = q / 0.2f;
        else if (q >= 0.8f)
            fade = (1 - q) / 0.2f;
        drawCentred(ballFrame(state), c.dragOrigin[0] + dx / length * reach * q,
                    c.dragOrigin[1] + dy / length * reach * q, q * 10 + 12, 0, &state.jumpColour,
                    state.dragAlpha * fade);
    }
}

void drawGaugeAndIcons(const PlayState &state)
{
    const float charge = state.jumpDisplay;
    setBlendMode(Additive);
    drawCentred(ballFrame(state), 740, 420, 45, 0, &kWhite, 0.2f);
    setBlendMode(Alpha);
    drawCentred(ballFrame(state), 740, 420, 40 * charge, 0, &state.jumpColour, 0.6f * charge);
    drawCentred(state.clockTexture, 45, 35, 30, state.clockSwing, &kWhite, 1);
    drawCentred(state.starIconTexture, 45, 95, 30, state.stars.angle, &kStarYellow, 1);
}

// Clock, stars line, score and bonus.
void drawCounters(const PlayState &state)
{
    char line[48];
    formatClock(state.elapsedMs, line, sizeof line);
    text(kHudClock, line, 25, state.elapsedMs < kClockWarningMs ? kClockYellow : kWarningRed, 1);
    std::snprintf(line, sizeof line, "%d/%d", state.stars.collected, state.stars.starCount);
    text(kHudStars, line, 80, state.starsColour, 1);
    std::snprintf(line, sizeof line, "%d", state.scoring.score);
    const float red = state.ballSprite.colour.r;
    text(kHudScore, line, 20, Colour{red, red, 0.2f}, 1);
    if (state.scoring.bonusTimer > 2 && !state.finished) {
        std::snprintf(line, sizeof line, "+%d", state.scoring.bonusTimer / 3);
        text(kHudBonus, line, 20, kStarYellow, 1);
    }
}

// Feat messages and the title card. Once finished, the results panel tells
// the rest.
void drawLines(const PlayState &state)
{
    for (int slot = 0; slot < kMessageSlots && !state.finished; ++slot) {
        const FeatMessage &message = state.scoring.messages[slot];
        if (message.alpha > 0) text(kHudFeat, message.text, 70 + 40.0f * slot, kMessageCyan, message.alpha);
    }
    if (state.frameCount < 170 && !state.finished && !state.paused) {
        // Still for 140 frames, then it drops out of the screen.
        const float y = state.frameCount <= 140 ? 360.0f : 360.0f + 4.0f * (state.frameCount - 140);
        text(kHudTitle, state.levelTitle.c_str(), y, kTitleYellow, 1);
        text(kHudBy, state.byText.c_str(), y + 40, kWhite, 1);
        text(kHudAuthor, state.levelAuthor.c_str(), y + 60, kWhite, 1);
    }
}

// Steering value shown by the tilt gauge: the key steering, or the tilt axis
// of joystick 0 when one is open and the on-screen controls are off.
float tiltValue(const PlayState &state)
{
    const PlayControls &c = state.controls;
    const bool joystickOpen = deviceCount() > 0 && device(0).active;
    if (!joystickOpen || c.onscreenControls) return c.keySteer * 5;
    const int axis = state.joy.axMoveX;
    const float value = axis >= 0 && axis < device(0).axisCount && axis < 8 ? device(0).axes[axis] : 0.0f;
    return clampf(value * c.sensitivity, -1, 1);
}

void drawTiltGauge(const PlayState &state)
{
    if (isShown(state.widgets.btnNext)) return;
    setBlendMode(Additive);
    drawQuad(nullptr, 300, 460, 200, 5, &kWhite, 0.2f);
    drawQuad(nullptr, 397, 450, 6, 25, &kWhite, 0.2f);
    drawQuad(nullptr, 400 + 100 * tiltValue(state) - 10, 450, 20, 25, &kGaugeCyan, 0.3f);
}

}  // namespace

float flareInkReach(const Texture *flare)
{
    static const Texture *known = nullptr;
    static uint32_t knownSerial = 0;
    static float reach = 1.0f;
    if (!flare) return 1.0f;
    if (flare == known && flare->serial == knownSerial) return reach;
    known = flare;
    knownSerial = flare->serial;
    reach = 1.0f;
    MemBuffer *file = ArchiveFS::readFile(flare->name);
    PvrPixels pixels;
    if (file && decodePvrLevel(file->data, file->size, 0, &pixels)) {
        const float found = inkReach(pixels.rgba.data(), (int)pixels.width, (int)pixels.height, kFaintAlpha, 1);
        if (found > 0.0f) reach = found;
    }
    freeMemBuffer(file);
    return reach;
}

float playScreenShape(float screenWidth, float screenHeight)
{
    if (screenWidth <= 0 || screenHeight <= 0) return 1.0f;
    return clampf(screenWidth / screenHeight / 1.6666666f, 0.8f, 1.06667f);
}

void drawPlaySpecialTile(const RTile *tile, int column, int row, float x, float y, float w, float h, uint8_t userFlag,
                         void *context)
{
    (void)h;
    (void)userFlag;
    if (!tile || !context) return;
    drawSpecialTile(*static_cast<const PlayState *>(context), tile, column, row, x, y, w, kPassAll);
}

void drawPlayScreen(PlayState &state)
{
    if (!state.map) return;
    float w, h;
    screenSize(&w, &h);
    const float shape = playScreenShape(w, h);
    state.mapView.aspect = 1.0f / shape;
    const int depth = transformDepth();
    state.mapView.applyView();
    drawWorld(state, shape);
    popTransforms(transformDepth() - depth);  // leave the map view
    drawFlickArrows(state);
    drawGaugeAndIcons(state);
    drawCounters(state);
    drawLines(state);
    drawTiltGauge(state);
}

void fitHudText(HudText which, const char *text, FittedLine *out)
{
    const HudPlace &place = kHudPlaces[which];
    fitTextLine(defaultFont(), text, place.size, place.room, out);
}

float hudRoom(HudText which) { return kHudPlaces[which].room; }
