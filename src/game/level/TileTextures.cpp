#include "level/TileTextures.h"

#include <vector>

#include "level/RTileSet.h"
#include "render/ResourceQueue.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

namespace {

struct TileTextureTable {
    const RTileSet *tileset = nullptr;
    Texture *atlas = nullptr;            // filled in by the resource loader
    Texture *byId[kTileIdMax + 1] = {};  // regions, owned
};

TileTextureTable gTable;

void freeRegions()
{
    for (Texture *&region : gTable.byId) {
        if (region) freeTexture(region);
        region = nullptr;
    }
}

}  // namespace

void setTileAtlas(const RTileSet *tileset, Texture *atlas)
{
    freeRegions();
    gTable.tileset = tileset;
    gTable.atlas = atlas;
}

void queueTileAtlas(const RTileSet *tileset)
{
    setTileAtlas(tileset, nullptr);
    if (tileset && tileset->hasTexture) queueTexture(tileset->textureName, &gTable.atlas);
}

Texture *tileAtlas() { return gTable.atlas; }

void assignTileTextures()
{
    const RTileSet *tileset = gTable.tileset;
    Texture *atlas = gTable.atlas;
    if (!tileset || !atlas || tileset->tiles.empty()) return;
    freeRegions();
    const float w = (float)atlas->width;
    const float h = (float)atlas->height;
    const int tileWidth = tileset->getTileWidth(), tileHeight = tileset->getTileHeight();
    std::vector<AtlasCell> cells(tileset->tiles.size());
    const int count = tileset->walkAtlas((int)atlas->width, (int)atlas->height, (int)cells.size(), cells.data());
    for (int i = 0; i < count; ++i) {
        const RTile *tile = tileset->tiles[i];
        // The first tile of a picture id gives it its region.
        const int id = tile->pictureId;
        if (id < 1 || id > kTileIdMax || gTable.byId[id]) continue;
        Texture *region = cloneTexture(atlas);
        if (!region) continue;
        region->parent = atlas;
        const float left = cells[i].x / w;
        const float top = cells[i].y / h;
        setCoordsRegion(region, left, top, left + tileWidth / w, top + tileHeight / h);
        if (tile->crop > 0.0f) cropCoords(region, tile->crop, tile->crop, tile->crop, tile->crop);
        gTable.byId[id] = region;
    }
}

Texture *tileTexture(const RTile *tile)
{
    if (!tile || !gTable.tileset || tile->owner != gTable.tileset) return nullptr;
    if (tile->pictureId < 1 || tile->pictureId > kTileIdMax) return nullptr;
    return gTable.byId[tile->pictureId];
}

void clearTileTextures()
{
    freeRegions();
    gTable.tileset = nullptr;
    gTable.atlas = nullptr;
}
