// How a tile map is seen: the camera through which it is drawn and through
// which screen positions become cells, the drawing of a cell range, and the
// callback that draws the special tiles. The map itself is not owned.
#pragma once

#include <cstdint>

class RTile;
class TileMap;

// Draws a cell whose tile has specDraw > 0: the tile, its cell, its square
// in world pixels, the view's user flag and the context given with the callback.
typedef void (*SpecialDrawCallback)(const RTile *tile, int column, int row, float x, float y, float w, float h,
                                    uint8_t userFlag, void *context);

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

class MapView {
public:
    explicit MapView(TileMap *map = nullptr);

    void setMap(TileMap *newMap) { map = newMap; }
    TileMap *getMap() const { return map; }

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

    // Drawing
    void drawRange(int column0, int row0, int column1, int row1, bool withView);
    void drawVisible(int screenWidth, int screenHeight, bool withView);
    // The visible cell range drawVisible would draw: [c0, c1) x [r0, r1).
    void visibleRange(int screenWidth, int screenHeight, int *c0, int *r0, int *c1, int *r1);
    void setSpecialDraw(SpecialDrawCallback callback, void *context);

    MapCamera camera;
    WorldPoint pointerWorld;      // last result of screenToWorld
    uint8_t specialDrawUserFlag;  // passed unchanged to the callback
    float aspect;                 // horizontal scale factor, set every frame by the owner
    float outsideTint[3];         // tint outside the tint grid: black
    // Plain tiles draw from the atlas copy scaled to their size in window
    // pixels (prepareScaledTiles) when one can be made. Only for a view whose
    // camera is the only scaling between the map and the window.
    bool screenSizedTiles;
    bool drewScreenSized;  // the last drawRange drew its plain tiles from that copy

private:
    // Readies the scaled atlas copy for the camera's tile size; false when
    // the tiles draw from the atlas itself.
    bool useScreenSizedTiles() const;
    // The special tiles of a range through the callback, by a full scan.
    void drawSpecialRange(RTile *const *byValue, int column0, int row0, int column1, int row1);

    TileMap *map;
    SpecialDrawCallback specialDraw;
    void *specialDrawContext;
};
