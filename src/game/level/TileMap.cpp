#include "level/TileMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/GameState.h"
#include "platform/Input.h"
#include "physics/PhysObject2D.h"
#include "physics/Physics.h"
#include "platform/Video.h"
#include "render/Renderer.h"
#include "util/ByteStream.h"
#include "util/Log.h"

TileMap::TileMap(int width, int height, RTileSet *tileset)
    : space(nullptr), specialDrawUserFlag(0), aspect(1.0f), cellsWidth(0), cellsHeight(0),
      scratchCell(0), tintsWidth(0), tintsHeight(0), width(0), height(0), tileset(tileset),
      specialDraw(nullptr), specialDrawContext(nullptr)
{
    pointerWorld = {0.0f, 0.0f};
    outsideTint[0] = outsideTint[1] = outsideTint[2] = 0.0f;
    memset(&camera, 0, sizeof(camera));
    camera.scale[0] = camera.scale[1] = camera.scale[2] = 1.0f;
    camera.hasTranslation = true;
    camera.hasScale = true;
    memset(uniqueRow, 0, sizeof(uniqueRow));
    memset(uniqueColumn, 0, sizeof(uniqueColumn));
    if (width <= 0 || height <= 0 || (long long)width * height > kMaxMapCells) {
        logError("Tile map of %d x %d refused; using 50 x 50", width, height);
        width = height = 50;
    }
    allocate(width, height);
    tints.assign((size_t)width * height * 3, 1.0f);
    tintsWidth = width;
    tintsHeight = height;
}

TileMap::~TileMap() {}

void TileMap::allocate(int newWidth, int newHeight)
{
    cells.assign((size_t)newWidth * newHeight, 0);
    cellsWidth = width = newWidth;
    cellsHeight = height = newHeight;
}

bool TileMap::inside(int column, int row) const
{
    return column >= 0 && row >= 0 && column < width && row < height && column < cellsWidth &&
           row < cellsHeight;
}

bool TileMap::validIndex(int value) const
{
    return tileset && value > 0 && value <= tileset->tileCount();
}

uint8_t *TileMap::cellRef(int column, int row)
{
    if (!inside(column, row)) return &scratchCell;
    return &cells[(size_t)row * cellsWidth + column];
}

uint8_t TileMap::getCell(int column, int row)
{
    scratchCell = 0;
    return *cellRef(column, row);
}

RTile *TileMap::tileOrNull(int column, int row)
{
    uint8_t value = getCell(column, row);
    return validIndex(value) ? tileset->tileAt(value) : nullptr;
}

RTile *TileMap::tileAt(int column, int row)
{
    RTile *tile = tileOrNull(column, row);
    return tile ? tile : &emptyTile;
}

void TileMap::setCell(int column, int row, int tileIndex)
{
    if (tileIndex > 0 && tileIndex < kUniqueSlots && validIndex(tileIndex) &&
        tileset->tileAt(tileIndex)->unique) {
        int oldColumn = uniqueColumn[tileIndex];
        int oldRow = uniqueRow[tileIndex];
        if (inside(oldColumn, oldRow) && *cellRef(oldColumn, oldRow) == tileIndex)
            *cellRef(oldColumn, oldRow) = 0;
        uniqueColumn[tileIndex] = column;
        uniqueRow[tileIndex] = row;
    }
    *cellRef(column, row) = (uint8_t)tileIndex;
}

bool TileMap::findCell(int tileIndex, int *column, int *row) const
{
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r)
            if (cells[(size_t)r * cellsWidth + c] == tileIndex) {
                if (column) *column = c;
                if (row) *row = r;
                return true;
            }
    return false;
}

int TileMap::countTileId(int id) const
{
    int count = 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            uint8_t value = cells[(size_t)r * cellsWidth + c];
            if (validIndex(value) && tileset->tileAt(value)->id == (uint8_t)id) ++count;
        }
    return count;
}

void TileMap::copyInto(TileMap *other) const
{
    if (!other) return;
    for (int r = 0; r < height && r < other->height; ++r)
        for (int c = 0; c < width && c < other->width; ++c) {
            other->cells[(size_t)r * other->cellsWidth + c] = cells[(size_t)r * cellsWidth + c];
            if (r < tintsHeight && c < tintsWidth && r < other->tintsHeight && c < other->tintsWidth)
                memcpy(&other->tints[((size_t)r * other->tintsWidth + c) * 3],
                       &tints[((size_t)r * tintsWidth + c) * 3], 3 * sizeof(float));
        }
}

void TileMap::clear() { std::fill(cells.begin(), cells.end(), 0); }

// Non-negative remainder.
static int wrap(int value, int range) { return ((value % range) + range) % range; }

void TileMap::shift(int dx, int dy)
{
    if ((dx == 0 && dy == 0) || width <= 0 || height <= 0) return;
    std::vector<uint8_t> old(cells);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            cells[(size_t)r * cellsWidth + c] =
                old[(size_t)wrap(r + dy, height) * cellsWidth + wrap(c + dx, width)];
    for (int i = 0; i < kUniqueSlots; ++i) {
        if (dx != 0) uniqueColumn[i] = wrap(uniqueColumn[i] - dx, width);
        if (dy != 0) uniqueRow[i] = wrap(uniqueRow[i] - dy, height);
    }
}

void TileMap::setTint(int column, int row, float r, float g, float b)
{
    if (column < 0 || row < 0 || column >= tintsWidth || row >= tintsHeight) return;
    float *tint = &tints[((size_t)row * tintsWidth + column) * 3];
    tint[0] = r;
    tint[1] = g;
    tint[2] = b;
}

// ---- Camera ----------------------------------------------------------------

void TileMap::pan(float dx, float dy)
{
    camera.translation[0] += dx / camera.scale[0];
    camera.translation[1] += dy / camera.scale[1];
}

void TileMap::zoomBy(float factor)
{
    camera.scale[1] *= factor;
    camera.scale[0] = camera.scale[1] * aspect;
    camera.scale[2] *= factor;
}

static float clampf(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

void TileMap::clampZoom(float minZoom, float maxZoom)
{
    camera.scale[0] = clampf(camera.scale[0], minZoom, maxZoom);
    camera.scale[1] = clampf(camera.scale[1], minZoom, maxZoom);
}

void TileMap::applyView()
{
    camera.scale[0] = camera.scale[1] * aspect;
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

WorldPoint TileMap::screenToWorld(float screenX, float screenY, int screenWidth, int screenHeight)
{
    pointerWorld.x = (screenX - screenWidth / 2) / camera.scale[0] - camera.translation[0];
    pointerWorld.y = (screenY - screenHeight / 2) / camera.scale[1] - camera.translation[1];
    return pointerWorld;
}

WorldPoint TileMap::screenToWorld()
{
    float x, y;
    pointerPosition(&x, &y);
    return screenToWorld(x, y, logicalWidth(), logicalHeight());
}

int TileMap::columnAtWorld(float x) const
{
    int tw = tileset ? tileset->tileWidth : 64;
    float column = std::trunc(x / (float)tw);
    return column < -1e9f ? -1000000000 : (column > 1e9f ? 1000000000 : (int)column);
}

int TileMap::rowAtWorld(float y) const
{
    int th = tileset ? tileset->tileHeight : 64;
    float row = std::trunc(y / (float)th);
    return row < -1e9f ? -1000000000 : (row > 1e9f ? 1000000000 : (int)row);
}

int TileMap::columnAtPointer() { return columnAtWorld(screenToWorld().x); }
int TileMap::rowAtPointer() { return rowAtWorld(screenToWorld().y); }

uint8_t TileMap::cellAtPointer()
{
    WorldPoint world = screenToWorld();
    return getCell(columnAtWorld(world.x), rowAtWorld(world.y));
}

void TileMap::setAtPointer(int tileIndex)
{
    WorldPoint world = screenToWorld();
    int column = columnAtWorld(world.x);
    int row = rowAtWorld(world.y);
    if (column >= 0 && row >= 0 && column < width && row < height) setCell(column, row, tileIndex);
}

// ---- Drawing ----------------------------------------------------------------

void TileMap::setSpecialDraw(SpecialDrawCallback callback, void *context)
{
    specialDraw = callback;
    specialDrawContext = context;
}

// Plain tiles go to the renderer a row at a time, in pieces of this many;
// special tiles found on the way are kept (up to a limit) for after them.
static const int kRowPiece = 128;
static const int kHeldSpecials = 512;

void TileMap::drawRange(int column0, int row0, int column1, int row1, bool withView)
{
    if (withView) applyView();
    if (!tileset) return;
    column0 = column0 < 0 ? 0 : column0;
    row0 = row0 < 0 ? 0 : row0;
    column1 = column1 > width ? width : column1;
    row1 = row1 > height ? height : row1;
    column1 = column1 > cellsWidth ? cellsWidth : column1;
    row1 = row1 > cellsHeight ? cellsHeight : row1;
    // The tile of every cell value, null for empty and invalid ones.
    RTile *byValue[256] = {};
    const int values = std::min(tileset->tileCount(), 255);
    for (int value = 1; value <= values; ++value) byValue[value] = tileset->tileAt(value);
    const float tw = (float)tileset->tileWidth;
    const float th = (float)tileset->tileHeight;
    RowSprite piece[kRowPiece];
    int held[kHeldSpecials][2];  // column, row
    int heldCount = 0;
    bool heldAll = true;
    for (int r = row0; r < row1; ++r) {
        const uint8_t *line = &cells[(size_t)r * cellsWidth];
        const float *rowTints = r < tintsHeight && tintsWidth > 0 ? tints.data() + (size_t)r * tintsWidth * 3 : nullptr;
        const int tinted = rowTints ? (column1 < tintsWidth ? column1 : tintsWidth) : 0;  // columns with a tint
        int n = 0;
        for (int c = column0; c < column1; ++c) {
            const RTile *tile = byValue[line[c]];
            if (!tile) continue;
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
            piece[n++] = {tile->texture, tw * c, c < tinted ? rowTints + c * 3 : outsideTint};
            if (n == kRowPiece) {
                drawSpriteRow(piece, n, th * r, tw, th);
                n = 0;
            }
        }
        drawSpriteRow(piece, n, th * r, tw, th);
    }
    if (!specialDraw) return;
    if (!heldAll) {  // too many to keep: look them up again
        drawSpecialRange(byValue, column0, row0, column1, row1);
        return;
    }
    for (int i = 0; i < heldCount; ++i) {
        const int c = held[i][0], r = held[i][1];
        specialDraw(byValue[cells[(size_t)r * cellsWidth + c]], c, r, tw * c, th * r, tw, th, specialDrawUserFlag,
                    specialDrawContext);
    }
}

void TileMap::drawSpecialRange(RTile *const *byValue, int column0, int row0, int column1, int row1)
{
    const float tw = (float)tileset->tileWidth;
    const float th = (float)tileset->tileHeight;
    for (int r = row0; r < row1; ++r) {
        const uint8_t *line = &cells[(size_t)r * cellsWidth];
        for (int c = column0; c < column1; ++c) {
            RTile *tile = byValue[line[c]];
            if (tile && tile->specDraw > 0)
                specialDraw(tile, c, r, tw * c, th * r, tw, th, specialDrawUserFlag, specialDrawContext);
        }
    }
}

int TileMap::openRuns(int column0, int row0, int column1, int row1, const bool *coveringIds, OpenRun *runs, int max)
{
    column0 = column0 < 0 ? 0 : column0;
    row0 = row0 < 0 ? 0 : row0;
    column1 = std::min(column1, std::min(width, cellsWidth));
    row1 = std::min(row1, std::min(height, cellsHeight));
    // Whether each cell value is covered.
    bool covers[256] = {};
    const int values = tileset ? std::min(tileset->tileCount(), 255) : 0;
    for (int value = 1; value <= values; ++value) {
        const RTile *tile = tileset->tileAt(value);
        covers[value] = tile && (tile->specDraw == 0 || (tile->specDraw > 0 && tile->id >= 0 && tile->id < 256 &&
                                                              coveringIds[tile->id]));
    }
    int count = 0;
    for (int r = row0; r < row1; ++r) {
        const uint8_t *line = &cells[(size_t)r * cellsWidth];
        for (int c = column0; c < column1;) {
            if (covers[line[c]]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < column1 && !covers[line[c]]) ++c;
            if (count == max) return -1;
            runs[count++] = {r, first, c};
        }
    }
    return count;
}

static int clampInt(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Truncates toward zero, kept inside int range.
static int truncToInt(float value)
{
    if (!(value == value)) return 0;
    return (int)clampf(std::trunc(value), -1e9f, 1e9f);
}

void TileMap::visibleRange(int screenWidth, int screenHeight, int *c0, int *r0, int *c1, int *r1)
{
    camera.scale[0] = camera.scale[1] * aspect;
    float zx = camera.scale[0];
    float zy = camera.scale[1];
    float tw = tileset ? (float)tileset->tileWidth : 64.0f;
    float th = tileset ? (float)tileset->tileHeight : 64.0f;
    float visibleW = screenWidth / zx;
    float visibleH = screenHeight / zy;
    float left = -camera.translation[0] - visibleW / 2;
    float top = -camera.translation[1] - visibleH / 2;
    *c0 = clampInt(truncToInt(left / tw), 0, width);
    *r0 = clampInt(truncToInt(top / th), 0, height);
    *c1 = clampInt(truncToInt((left + visibleW) / tw) + 1, 0, width);
    *r1 = clampInt(truncToInt((top + visibleH) / th) + 1, 0, height);
}

void TileMap::drawVisible(int screenWidth, int screenHeight, bool withView)
{
    int c0, r0, c1, r1;
    visibleRange(screenWidth, screenHeight, &c0, &r0, &c1, &r1);
    drawRange(c0, r0, c1, r1, withView);
}

// ---- Files ------------------------------------------------------------------

bool TileMap::writeTo(ByteStream *stream) const
{
    if (!writeI32(stream, width) || !writeI32(stream, height)) return false;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            uint8_t value = cells[(size_t)r * cellsWidth + c];
            uint8_t id = validIndex(value) ? (uint8_t)tileset->tileAt(value)->id : 0;
            if (!writeU8(stream, id)) return false;
        }
    return true;
}

bool TileMap::readFrom(ByteStream *stream)
{
    int32_t newWidth, newHeight;
    if (!readI32(stream, &newWidth) || !readI32(stream, &newHeight)) return false;
    if (newWidth <= 0 || newHeight <= 0 || (int64_t)newWidth * newHeight > kMaxMapCells ||
        (int64_t)newWidth * newHeight > (int64_t)bytesLeft(stream)) {
        logError("Tile map block of %d x %d refused (%u bytes left)", newWidth, newHeight,
                 bytesLeft(stream));
        return false;
    }
    allocate(newWidth, newHeight);
    int table[128] = {0};
    if (tileset)
        for (int i = 0; i < tileset->tileCount(); ++i) {
            int id = tileset->tiles[i]->id;
            if (id >= 0 && id < 128) table[id] = i + 1;
        }
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            uint8_t byte = 0;
            readU8(stream, &byte); // cannot fail: the size was checked above
            int index = byte < 128 ? table[byte] : 0;
            cells[(size_t)r * cellsWidth + c] = (uint8_t)index;
            if (index > 0 && index < kUniqueSlots && tileset->tileAt(index)->unique) {
                uniqueColumn[index] = c;
                uniqueRow[index] = r;
            }
        }
    return true;
}

bool TileMap::save(const char *path) const
{
    ByteStream *stream = createStream((uint32_t)(width * height + 8));
    if (!stream) return false;
    bool ok = writeTo(stream) && saveStream(stream, path);
    freeStream(stream);
    return ok;
}

bool TileMap::load(const char *path)
{
    ByteStream *stream = loadStream(path);
    if (!stream) {
        logError("Error loading tilemap from : %s", path ? path : "(null)");
        return false;
    }
    bool ok = readFrom(stream);
    freeStream(stream);
    return ok;
}

// ---- Physics ----------------------------------------------------------------

void TileMap::buildPhysics(GameState *owner)
{
    buildPhysicsIn(owner ? owner->space() : nullptr, owner);
}

void TileMap::buildPhysicsIn(cpSpace *targetSpace, GameState *owner)
{
    clearPhysics();
    space = targetSpace;
    if (!space || !tileset) return;
    float tw = (float)tileset->tileWidth;
    float th = (float)tileset->tileHeight;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            RTile *tile = tileAt(c, r);
            float cx = (c + 0.5f) * tw;
            float cy = (r + 0.5f) * th;
            if (tile->otype == 1 && tile->object == 0) {
                cpBody *body = nullptr;
                cpShape *shape = physAddStaticBox(space, cx, cy, tw - 1, th - 1, tile->elasticity,
                                                  tile->friction, &body);
                if (!shape) continue;
                staticBodies.push_back(body);
                staticShapes.push_back(shape);
            } else if (tile->object >= 1) {
                PhysObject2D *object = new PhysObject2D(owner, space, cx, cy, tw - 1, th - 1,
                                                        tile->object == 2, tile->density, false);
                object->setMaterial(tile->elasticity, tile->friction);
                object->setTexture(tile->texture);
                objects.push_back(object);
            }
        }
}

void TileMap::clearPhysics()
{
    if (!space) return;
    for (size_t i = 0; i < staticShapes.size(); ++i)
        physRemoveStaticBox(space, staticBodies[i], staticShapes[i]);
    staticShapes.clear();
    staticBodies.clear();
    for (PhysObject2D *object : objects) delete object;
    objects.clear();
}
