// The grid of a level: one byte per cell naming a tile of the tileset by its
// tile index, a tint per cell, a camera through which the grid is drawn and
// through which screen positions become cells, and the physics objects built
// from the tiles.
#pragma once

#include <cstdint>
#include <vector>

#include "level/RTileSet.h"

struct ByteStream;
class GameState;
class PhysObject2D;
struct cpSpace;
struct cpBody;
struct cpShape;

// Unique tiles are tracked for tile indices below this.
const int kUniqueSlots = 128;
// Largest cell count a map block may claim (far above any level we write).
const int kMaxMapCells = 1 << 20;

// Draws a cell whose tile has specDraw > 0: the tile, its cell, its square
// in world pixels, the map's user flag and the context given with the callback.
typedef void (*SpecialDrawCallback)(const RTile *tile, int column, int row, float x, float y,
                                    float w, float h, uint8_t userFlag, void *context);

// The view transform of the map: translation is the negated world position
// of the screen centre; scale.y is the zoom, scale.x = zoom x aspect.
struct MapCamera {
    float translation[3];
    float rotation[3];
    float scale[3];
    bool hasTranslation;
    bool hasRotation;
    bool hasScale;
};

struct WorldPoint {
    float x;
    float y;
};

class TileMap {
public:
    TileMap(int width, int height, RTileSet *tileset);
    // Frees the grids; physics objects are released by clearPhysics only.
    ~TileMap();
    TileMap(const TileMap &) = delete;
    TileMap &operator=(const TileMap &) = delete;

    // Cells
    uint8_t getCell(int column, int row);
    RTile *tileAt(int column, int row);     // never null: empty cells give emptyTile
    RTile *tileOrNull(int column, int row); // null for empty or invalid cells
    void setCell(int column, int row, int tileIndex);
    bool findCell(int tileIndex, int *column, int *row) const;
    int countTileId(int id) const;
    void copyInto(TileMap *other) const;
    void shift(int dx, int dy);
    // Empties every cell (unique positions stay as recorded).
    void clear();

    // Camera
    void pan(float dx, float dy);
    void zoomBy(float factor);
    void clampZoom(float minZoom, float maxZoom);
    void applyView();
    // World position of a screen position; the no-argument form uses the
    // current pointer and the video mode. Both store into pointerWorld.
    WorldPoint screenToWorld(float screenX, float screenY, int screenWidth, int screenHeight);
    WorldPoint screenToWorld();
    uint8_t cellAtPointer();
    int rowAtPointer();
    int columnAtPointer();
    void setAtPointer(int tileIndex);
    // Cell of a world position, truncated toward zero.
    int columnAtWorld(float x) const;
    int rowAtWorld(float y) const;

    // Drawing
    void drawRange(int column0, int row0, int column1, int row1, bool withView);
    void drawVisible(int screenWidth, int screenHeight, bool withView);
    // The visible cell range drawVisible would draw: [c0, c1) x [r0, r1).
    void visibleRange(int screenWidth, int screenHeight, int *c0, int *r0, int *c1, int *r1);
    void setSpecialDraw(SpecialDrawCallback callback, void *context);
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

    // Physics
    void buildPhysics(GameState *owner);
    // The same into a given space (the owner may be null: objects then join no tree).
    void buildPhysicsIn(cpSpace *space, GameState *owner);
    void clearPhysics();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    RTileSet *getTileSet() const { return tileset; }
    void setTint(int column, int row, float r, float g, float b);

    WorldPoint pointerWorld;              // last result of screenToWorld
    std::vector<cpBody *> staticBodies;   // bodies of solid tiles
    std::vector<cpShape *> staticShapes;  // their shapes
    std::vector<PhysObject2D *> objects;  // movable tile objects
    cpSpace *space;                       // space of the lists; null while none were built
    RTile emptyTile;                      // returned for empty cells (otype 0)
    uint8_t specialDrawUserFlag;          // passed unchanged to the callback
    MapCamera camera;
    int uniqueRow[kUniqueSlots];          // last known cell of each unique tile index
    int uniqueColumn[kUniqueSlots];
    float aspect;                         // horizontal scale factor, set every frame by the owner
    float outsideTint[3];                 // tint outside the tint grid: black

private:
    bool inside(int column, int row) const;
    bool validIndex(int value) const;
    uint8_t *cellRef(int column, int row);
    void allocate(int newWidth, int newHeight);
    // The special tiles of a range through the callback, by a full scan.
    void drawSpecialRange(RTile *const *byValue, int column0, int row0, int column1, int row1);

    std::vector<uint8_t> cells; // cellsWidth x cellsHeight, row-major
    int cellsWidth;
    int cellsHeight;
    uint8_t scratchCell;        // target of reads and writes outside the grid
    std::vector<float> tints;   // tintsWidth x tintsHeight x (r, g, b)
    int tintsWidth;
    int tintsHeight;
    int width;
    int height;
    RTileSet *tileset;          // not owned
    SpecialDrawCallback specialDraw;
    void *specialDrawContext;
};
