// The grid of a level: one byte per cell naming a tile of the tileset by its
// tile index, a tint per cell, and the map block of the level file. Drawing
// and the camera live in level/MapView.h, the physics boxes in
// level/MapPhysics.h.
#pragma once

#include <cstdint>
#include <vector>

#include "level/RTileSet.h"

struct ByteStream;

// Unique tiles are tracked for tile indices below this.
const int kUniqueSlots = 128;
// Largest cell count a map block may claim (far above any level we write).
const int kMaxMapCells = 1 << 20;

class TileMap {
public:
    TileMap(int width, int height, RTileSet *tileset);
    ~TileMap();
    TileMap(const TileMap &) = delete;
    TileMap &operator=(const TileMap &) = delete;

    // Cells
    uint8_t getCell(int column, int row);
    RTile *tileAt(int column, int row);      // never null: empty cells give emptyTile
    RTile *tileOrNull(int column, int row);  // null for empty or invalid cells
    void setCell(int column, int row, int tileIndex);
    bool findCell(int tileIndex, int *column, int *row) const;
    int countTileId(int id) const;
    void copyInto(TileMap *other) const;
    void shift(int dx, int dy);
    // Empties every cell (unique positions stay as recorded).
    void clear();

    // Cell of a world position, truncated toward zero.
    int columnAtWorld(float x) const;
    int rowAtWorld(float y) const;

    // Runs of cells [column0, column1) of one row that no plain tile covers and
    // no special tile whose id `coveringIds` marks (256 flags, indexed by tile id):
    // what shows through the map. Fills at most `max` runs of the range
    // (clamped to the map) and returns their count, or -1 when there are more.
    struct OpenRun {
        int row, column0, column1;
    };
    int openRuns(int column0, int row0, int column1, int row1, const bool *coveringIds, OpenRun *runs, int max);

    // Files: the tile map block (width, height, one tile id per cell).
    bool save(const char *path) const;
    bool load(const char *path);
    bool writeTo(ByteStream *stream) const;
    // False (map unchanged) when the block's sizes are not positive, overflow,
    // exceed kMaxMapCells or claim more cells than the stream holds.
    bool readFrom(ByteStream *stream);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    RTileSet *getTileSet() const { return tileset; }
    void setTint(int column, int row, float r, float g, float b);
    // The cell values of a row (width of them), or null outside the map.
    const uint8_t *cellRow(int row) const;
    // The tints (r, g, b) of a row's first tintColumns() cells, or null
    // when the row has none.
    const float *tintRow(int row) const;
    int tintColumns() const { return tintsWidth; }

    RTile emptyTile;              // returned for empty cells (otype 0)
    int uniqueRow[kUniqueSlots];  // last known cell of each unique tile index
    int uniqueColumn[kUniqueSlots];

private:
    bool inside(int column, int row) const;
    bool validIndex(int value) const;
    uint8_t *cellRef(int column, int row);
    void allocate(int newWidth, int newHeight);

    std::vector<uint8_t> cells;  // cellsWidth x cellsHeight, row-major
    int cellsWidth;
    int cellsHeight;
    uint8_t scratchCell;       // target of reads and writes outside the grid
    std::vector<float> tints;  // tintsWidth x tintsHeight x (r, g, b)
    int tintsWidth;
    int tintsHeight;
    int width;
    int height;
    RTileSet *tileset;  // not owned
};
