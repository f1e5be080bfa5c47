/*
 * Holds a grid of tileset indices, one byte per cell with 0 for empty, plus an RGB tint per cell,
 * both stored row by row. Reads and writes outside the grid go to a scratch cell instead of
 * failing. Unique tiles have their last placed position kept in uniqueColumn and uniqueRow, so
 * placing one again clears the old cell. Files hold tile ids, not indices: writeTo stores width
 * and height as int32 and then one id byte per cell. readFrom maps each id back to the index of
 * the tile carrying it.
 */
#include "level/TileMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "util/ByteStream.h"
#include "util/Log.h"

TileMap::TileMap(int width, int height, RTileSet *tileset)
    : cellsWidth(0), cellsHeight(0), scratchCell(0), tintsWidth(0), tintsHeight(0), width(0), height(0),
      tileset(tileset)
{
    memset(uniqueRow, 0, sizeof(uniqueRow));
    memset(uniqueColumn, 0, sizeof(uniqueColumn));
    // The product is taken as long long so a huge width times height cannot overflow int before
    // the check.
    if (width <= 0 || height <= 0 || (long long)width * height > kMaxMapCells) {
        logError("Tile map of %d x %d refused; using 50 x 50", width, height);
        width = height = 50;
    }
    allocate(width, height);
    // Every tint channel starts at 1.0. The tint grid keeps these dimensions; only allocate
    // changes the cell grid.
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
    return column >= 0 && row >= 0 && column < width && row < height && column < cellsWidth && row < cellsHeight;
}

// Valid indices run from 1 to tileCount; 0, the empty cell, never counts as valid.
bool TileMap::validIndex(int value) const { return tileset && value > 0 && value <= tileset->tileCount(); }

uint8_t *TileMap::cellRef(int column, int row)
{
    if (!inside(column, row)) return &scratchCell;
    return &cells[(size_t)row * cellsWidth + column];
}

uint8_t TileMap::getCell(int column, int row)
{
    // The scratch cell may hold a stray write from outside the map, so it is reset first and an
    // outside read always returns 0.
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
    // Empty and invalid cells give emptyTile, so the result is never null.
    return tile ? tile : &emptyTile;
}

void TileMap::setCell(int column, int row, int tileIndex)
{
    // Bounded by kUniqueSlots to fit the position arrays. Example: a start at (3,4) followed by
    // setCell(7,2,start) empties (3,4), but only if (3,4) still holds the start index.
    if (tileIndex > 0 && tileIndex < kUniqueSlots && validIndex(tileIndex) && tileset->tileAt(tileIndex)->unique) {
        int oldColumn = uniqueColumn[tileIndex];
        int oldRow = uniqueRow[tileIndex];
        if (inside(oldColumn, oldRow) && *cellRef(oldColumn, oldRow) == tileIndex) *cellRef(oldColumn, oldRow) = 0;
        uniqueColumn[tileIndex] = column;
        uniqueRow[tileIndex] = row;
    }
    *cellRef(column, row) = (uint8_t)tileIndex;
}

// Scans column by column, top to bottom, and compares raw indices. The first match in that order
// wins.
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
            // The wanted id is cut to its low byte before the comparison.
            if (validIndex(value) && tileset->tileAt(value)->id == (uint8_t)id) ++count;
        }
    return count;
}

void TileMap::copyInto(TileMap *other) const
{
    if (!other) return;
    // Only the overlapping area is copied. Tints are copied only where both tint grids cover the
    // cell, and unique positions are not copied.
    for (int r = 0; r < height && r < other->height; ++r)
        for (int c = 0; c < width && c < other->width; ++c) {
            other->cells[(size_t)r * other->cellsWidth + c] = cells[(size_t)r * cellsWidth + c];
            if (r < tintsHeight && c < tintsWidth && r < other->tintsHeight && c < other->tintsWidth)
                memcpy(&other->tints[((size_t)r * other->tintsWidth + c) * 3], &tints[((size_t)r * tintsWidth + c) * 3],
                       3 * sizeof(float));
        }
}

void TileMap::clear() { std::fill(cells.begin(), cells.end(), 0); }

// Non-negative remainder.
static int wrap(int value, int range) { return ((value % range) + range) % range; }

// Cyclic shift: the new cell (c,r) takes the old cell (c+dx, r+dy). With dx = 1, every column
// moves one left and the leftmost wraps to the right edge. Unique positions move the same way, but
// tints stay put.
void TileMap::shift(int dx, int dy)
{
    if ((dx == 0 && dy == 0) || width <= 0 || height <= 0) return;
    // This copy is needed because shifting in place would read cells already overwritten.
    std::vector<uint8_t> old(cells);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            cells[(size_t)r * cellsWidth + c] = old[(size_t)wrap(r + dy, height) * cellsWidth + wrap(c + dx, width)];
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

const uint8_t *TileMap::cellRow(int row) const
{
    if (row < 0 || row >= height || row >= cellsHeight) return nullptr;
    return &cells[(size_t)row * cellsWidth];
}

const float *TileMap::tintRow(int row) const
{
    if (row < 0 || row >= tintsHeight || tintsWidth <= 0) return nullptr;
    return &tints[(size_t)row * tintsWidth * 3];
}

int TileMap::columnAtWorld(float x) const
{
    int tw = tileset ? tileset->tileWidth : 64;
    // trunc rounds toward zero, so x = -10 with 64-pixel tiles gives column 0, not -1. The clamp
    // keeps the int conversion in range.
    float column = std::trunc(x / (float)tw);
    return column < -1e9f ? -1000000000 : (column > 1e9f ? 1000000000 : (int)column);
}

int TileMap::rowAtWorld(float y) const
{
    int th = tileset ? tileset->tileHeight : 64;
    float row = std::trunc(y / (float)th);
    return row < -1e9f ? -1000000000 : (row > 1e9f ? 1000000000 : (int)row);
}

// Collects horizontal runs of uncovered cells inside the rectangle [column0,column1) x
// [row0,row1), clipped to the map, as {row, first, end-exclusive}. A row of wall, empty, empty,
// wall, empty gives {r,1,3} and {r,4,5}.
int TileMap::openRuns(int column0, int row0, int column1, int row1, const bool *coveringIds, OpenRun *runs, int max)
{
    column0 = column0 < 0 ? 0 : column0;
    row0 = row0 < 0 ? 0 : row0;
    column1 = std::min(column1, std::min(width, cellsWidth));
    row1 = std::min(row1, std::min(height, cellsHeight));
    // Whether each cell value is covered.
    bool covers[256] = {};
    // Empty and invalid values stay uncovered. coveringIds is read at any id from 0 to 255.
    const int values = tileset ? std::min(tileset->tileCount(), 255) : 0;
    for (int value = 1; value <= values; ++value) {
        const RTile *tile = tileset->tileAt(value);
        covers[value] = tile && (tile->specDraw == 0 ||
                                 (tile->specDraw > 0 && tile->id >= 0 && tile->id < 256 && coveringIds[tile->id]));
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
            // When a run would go past max, the result is -1 and the runs already written are not
            // counted.
            if (count == max) return -1;
            runs[count++] = {r, first, c};
        }
    }
    return count;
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
    // Every check runs before allocate, so a refused header leaves the map as it was. Checking
    // against the bytes left guarantees the cell reads below cannot run short.
    if (newWidth <= 0 || newHeight <= 0 || (int64_t)newWidth * newHeight > kMaxMapCells ||
        (int64_t)newWidth * newHeight > (int64_t)bytesLeft(stream)) {
        logError("Tile map block of %d x %d refused (%u bytes left)", newWidth, newHeight, bytesLeft(stream));
        return false;
    }
    allocate(newWidth, newHeight);
    // Maps tile id to index + 1; 0 marks an unknown id. Ids of 128 or more read as empty, and when
    // two tiles share an id, the later one wins.
    int table[128] = {0};
    if (tileset)
        for (int i = 0; i < tileset->tileCount(); ++i) {
            int id = tileset->tiles[i]->id;
            if (id >= 0 && id < 128) table[id] = i + 1;
        }
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            uint8_t byte = 0;
            readU8(stream, &byte);  // cannot fail: the size was checked above
            int index = byte < 128 ? table[byte] : 0;
            cells[(size_t)r * cellsWidth + c] = (uint8_t)index;
            // When a unique tile appears more than once, the last cell in row order is the
            // position kept.
            if (index > 0 && index < kUniqueSlots && tileset->tileAt(index)->unique) {
                uniqueColumn[index] = c;
                uniqueRow[index] = r;
            }
        }
    return true;
}

bool TileMap::save(const char *path) const
{
    // Eight bytes for the two int32 dimensions, plus one byte per cell.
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
