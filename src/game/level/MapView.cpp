/*
 * Camera and drawing for a tile map. The camera holds a translation and a per-axis scale; zoomBy,
 * applyView and visibleRange each recompute scale[0] as scale[1] × aspect, so the vertical scale
 * decides the zoom. Pointer helpers turn the current pointer position into world coordinates
 * through the same camera, and then into map cells. drawVisible works out the cell range that
 * covers the screen and passes it to drawRange. drawRange sends ordinary tiles to the renderer in
 * row batches, then passes tiles with a positive specDraw to the callback once the plain tiles are
 * drawn.
 */
#include "level/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "platform/Input.h"
#include "platform/Video.h"
#include "render/Renderer.h"

MapView::MapView(TileMap *map)
    : specialDrawUserFlag(0), aspect(1.0f), screenSizedTiles(false), drewScreenSized(false), map(map),
      specialDraw(nullptr),
      specialDrawContext(nullptr)
{
    pointerWorld = {0.0f, 0.0f};
    outsideTint[0] = outsideTint[1] = outsideTint[2] = 0.0f;
    // Zeroes translation and rotation and clears hasRotation; the scale is then set to 1 on every
    // axis.
    memset(&camera, 0, sizeof(camera));
    camera.scale[0] = camera.scale[1] = camera.scale[2] = 1.0f;
    camera.hasTranslation = true;
    camera.hasScale = true;
}

// ---- Camera ----------------------------------------------------------------

void MapView::pan(float dx, float dy)
{
    // Dividing by the scale makes the move match the screen delta: at scale 2, dx 10 changes the
    // translation by 5.
    camera.translation[0] += dx / camera.scale[0];
    camera.translation[1] += dy / camera.scale[1];
}

void MapView::zoomBy(float factor)
{
    // Only y and z are multiplied; x follows from y and the aspect, so any separate change to x is
    // overwritten.
    camera.scale[1] *= factor;
    camera.scale[0] = camera.scale[1] * aspect;
    camera.scale[2] *= factor;
}

static float clampf(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// The next applyView or visibleRange recomputes scale[0] from scale[1], so clamping x lasts only
// until then.
void MapView::clampZoom(float minZoom, float maxZoom)
{
    camera.scale[0] = clampf(camera.scale[0], minZoom, maxZoom);
    camera.scale[1] = clampf(camera.scale[1], minZoom, maxZoom);
}

void MapView::applyView()
{
    camera.scale[0] = camera.scale[1] * aspect;
    // The first transform moves the origin to the screen centre, so the camera translation is
    // measured from the centre. Both transforms stay pushed for the caller.
    pushTransform((float)(logicalWidth() / 2), (float)(logicalHeight() / 2), 1.0f, 0.0f);
    Transform view;
    view.tx = camera.translation[0];
    view.ty = camera.translation[1];
    view.tz = camera.translation[2];
    view.rx = camera.rotation[0];
    view.ry = camera.rotation[1];
    view.rz = camera.rotation[2];
    view.sx = camera.scale[0];
    view.sy = camera.scale[1];
    view.sz = camera.scale[2];
    view.hasTranslation = camera.hasTranslation;
    view.hasRotation = camera.hasRotation;
    view.hasScale = camera.hasScale;
    pushTransform(view);
}

WorldPoint MapView::screenToWorld(float screenX, float screenY, int screenWidth, int screenHeight)
{
    // Also stored in pointerWorld. On an 800 × 480 screen with the pointer at (500, 240), scale 2
    // and translation (-100, 0): x = (500 - 400) / 2 + 100 = 150, and y = 0.
    pointerWorld.x = (screenX - screenWidth / 2) / camera.scale[0] - camera.translation[0];
    pointerWorld.y = (screenY - screenHeight / 2) / camera.scale[1] - camera.translation[1];
    return pointerWorld;
}

WorldPoint MapView::screenToWorld()
{
    float x, y;
    pointerPosition(&x, &y);
    return screenToWorld(x, y, logicalWidth(), logicalHeight());
}

// Without a map, the result is 0.
int MapView::columnAtPointer() { return map ? map->columnAtWorld(screenToWorld().x) : 0; }
int MapView::rowAtPointer() { return map ? map->rowAtWorld(screenToWorld().y) : 0; }

uint8_t MapView::cellAtPointer()
{
    if (!map) return 0;
    WorldPoint world = screenToWorld();
    return map->getCell(map->columnAtWorld(world.x), map->rowAtWorld(world.y));
}

void MapView::setAtPointer(int tileIndex)
{
    if (!map) return;
    WorldPoint world = screenToWorld();
    int column = map->columnAtWorld(world.x);
    int row = map->rowAtWorld(world.y);
    // A pointer outside the map changes nothing.
    if (column >= 0 && row >= 0 && column < map->getWidth() && row < map->getHeight())
        map->setCell(column, row, tileIndex);
}

// ---- Drawing ----------------------------------------------------------------

void MapView::setSpecialDraw(SpecialDrawCallback callback, void *context)
{
    specialDraw = callback;
    specialDrawContext = context;
}

// Plain tiles go to the renderer a row at a time, in pieces of this many;
// special tiles found on the way are kept (up to a limit) for after them.
static const int kRowPiece = 128;
// When more special cells than this are found, drawRange drops the list and scans the range again
// instead.
static const int kHeldSpecials = 512;

void MapView::drawRange(int column0, int row0, int column1, int row1, bool withView)
{
    if (withView) applyView();
    // Reset before the early return, so a draw without a tileset reports that no screen-sized
    // tiles were used.
    drewScreenSized = false;
    const RTileSet *tileset = map ? map->getTileSet() : nullptr;
    if (!tileset) return;
    column0 = column0 < 0 ? 0 : column0;
    row0 = row0 < 0 ? 0 : row0;
    // Only the upper bounds are clamped to the map; a start past the end gives an empty loop.
    column1 = std::min(column1, map->getWidth());
    row1 = std::min(row1, map->getHeight());
    // The tile and picture of every cell value, null for empty and invalid ones.
    RTile *byValue[256] = {};
    Texture *pictures[256] = {};
    const bool screenSized = useScreenSizedTiles();
    drewScreenSized = screenSized;
    // Cell values are bytes, so at most 255 tiles are looked up. byValue[0] stays null, so cells
    // holding 0 are skipped.
    const int values = std::min(tileset->tileCount(), 255);
    for (int value = 1; value <= values; ++value) {
        byValue[value] = tileset->tileAt(value);
        // The scaled picture is used when one exists; otherwise the tile's plain texture is used.
        Texture *scaled = screenSized ? scaledTileTexture(byValue[value]) : nullptr;
        pictures[value] = scaled ? scaled : tileTexture(byValue[value]);
    }
    const float tw = (float)tileset->tileWidth;
    const float th = (float)tileset->tileHeight;
    RowSprite piece[kRowPiece];
    int held[kHeldSpecials][2];  // column, row
    int heldCount = 0;
    bool heldAll = true;
    for (int r = row0; r < row1; ++r) {
        const uint8_t *line = map->cellRow(r);
        const float *rowTints = map->tintRow(r);
        // Columns at or past tintColumns use outsideTint, which the constructor sets to black:
        // with 30 tint columns and column1 50, only columns 0 to 29 get their own tints.
        const int tinted = rowTints ? std::min(column1, map->tintColumns()) : 0;  // columns with a tint
        int n = 0;
        for (int c = column0; c < column1; ++c) {
            const uint8_t value = line[c];
            const RTile *tile = byValue[value];
            if (!tile) continue;
            // A negative specDraw is never drawn; a positive one is kept for the callback.
            if (tile->specDraw != 0) {
                if (tile->specDraw < 0) continue;
                if (heldCount < kHeldSpecials) {
                    held[heldCount][0] = c;
                    held[heldCount++][1] = r;
                } else {
                    heldAll = false;
                }
                continue;
            }
            piece[n++] = {pictures[value], tw * c, c < tinted ? rowTints + c * 3 : outsideTint};
            // A full batch of 128 is sent at once and the batch restarts.
            if (n == kRowPiece) {
                drawSpriteRow(piece, n, th * r, tw, th);
                n = 0;
            }
        }
        // Sends the rest of the row, which may be an empty batch.
        drawSpriteRow(piece, n, th * r, tw, th);
    }
    // Without a callback, special tiles are not drawn at all.
    if (!specialDraw) return;
    // The full rescan draws every special cell and then returns, so none of the held cells are
    // drawn twice.
    if (!heldAll) {  // too many to keep: look them up again
        drawSpecialRange(byValue, column0, row0, column1, row1);
        return;
    }
    for (int i = 0; i < heldCount; ++i) {
        const int c = held[i][0], r = held[i][1];
        // The tile is looked up again from the cell's current value.
        specialDraw(byValue[map->cellRow(r)[c]], c, r, tw * c, th * r, tw, th, specialDrawUserFlag, specialDrawContext);
    }
}

bool MapView::useScreenSizedTiles() const
{
    // Any rotation about z turns screen-sized tiles off.
    if (!screenSizedTiles || (camera.hasRotation && camera.rotation[2] != 0.0f)) return false;
    const Viewport *viewport = currentViewport();
    if (viewport->logicalWidth <= 0.0f || viewport->logicalHeight <= 0.0f) return false;
    const RTileSet *tileset = map->getTileSet();
    const float scaleX = camera.hasScale ? camera.scale[0] : 1.0f, scaleY = camera.hasScale ? camera.scale[1] : 1.0f;
    // The on-screen pixel size of a tile: 32 units × scale 1.5 × (1600 pixels / 800 logical units)
    // = 96 pixels. The values are rounded, and prepareScaledTiles decides whether scaled tiles are
    // used.
    const float width = tileset->tileWidth * scaleX * viewport->width / viewport->logicalWidth;
    const float height = tileset->tileHeight * scaleY * viewport->height / viewport->logicalHeight;
    return prepareScaledTiles((int)lroundf(width), (int)lroundf(height));
}

void MapView::drawSpecialRange(RTile *const *byValue, int column0, int row0, int column1, int row1)
{
    const RTileSet *tileset = map->getTileSet();
    const float tw = (float)tileset->tileWidth;
    const float th = (float)tileset->tileHeight;
    for (int r = row0; r < row1; ++r) {
        const uint8_t *line = map->cellRow(r);
        for (int c = column0; c < column1; ++c) {
            RTile *tile = byValue[line[c]];
            if (tile && tile->specDraw > 0)
                specialDraw(tile, c, r, tw * c, th * r, tw, th, specialDrawUserFlag, specialDrawContext);
        }
    }
}

static int clampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Truncates toward zero, kept inside int range.
static int truncToInt(float value)
{
    // NaN is the only value not equal to itself; it maps to 0.
    if (!(value == value)) return 0;
    // Clamping before the cast keeps the float-to-int conversion inside int's range.
    return (int)clampf(std::trunc(value), -1e9f, 1e9f);
}

void MapView::visibleRange(int screenWidth, int screenHeight, int *c0, int *r0, int *c1, int *r1)
{
    camera.scale[0] = camera.scale[1] * aspect;
    const RTileSet *tileset = map ? map->getTileSet() : nullptr;
    const int width = map ? map->getWidth() : 0, height = map ? map->getHeight() : 0;
    float zx = camera.scale[0];
    float zy = camera.scale[1];
    // The fallback of 64 is used only without a tileset; with no map, width and height are 0 and
    // every bound clamps to 0.
    float tw = tileset ? (float)tileset->tileWidth : 64.0f;
    float th = tileset ? (float)tileset->tileHeight : 64.0f;
    float visibleW = screenWidth / zx;
    float visibleH = screenHeight / zy;
    // World left edge of the screen: at width 800 and scale 2, visibleW is 400. With translation
    // -1000 and 32-unit tiles, left is 800, so c0 = 25 and c1 = trunc(1200 / 32) + 1 = 38.
    float left = -camera.translation[0] - visibleW / 2;
    float top = -camera.translation[1] - visibleH / 2;
    *c0 = clampInt(truncToInt(left / tw), 0, width);
    *r0 = clampInt(truncToInt(top / th), 0, height);
    *c1 = clampInt(truncToInt((left + visibleW) / tw) + 1, 0, width);
    *r1 = clampInt(truncToInt((top + visibleH) / th) + 1, 0, height);
}

void MapView::drawVisible(int screenWidth, int screenHeight, bool withView)
{
    int c0, r0, c1, r1;
    visibleRange(screenWidth, screenHeight, &c0, &r0, &c1, &r1);
    drawRange(c0, r0, c1, r1, withView);
}
