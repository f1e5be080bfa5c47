#include "level/TileTextures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "level/RTileSet.h"
#include "render/ImageScale.h"
#include "render/PvrLoader.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "util/ArchiveFS.h"
#include "util/MemBuffer.h"

namespace {

// The atlas copy with every picture at one size on the screen.
struct ScaledTiles {
    Texture sheet = {};                  // its GL texture is ours
    Texture *byId[kTileIdMax + 1] = {};  // regions of the sheet, owned
    int width = 0, height = 0;           // tile size in pixels it was made for
    uint32_t atlasSerial = 0;            // the atlas load it was made from
    bool ready = false;
    // While it is being made: the sheet's pixels, its grid and the next
    // picture id to scale.
    std::vector<uint8_t> pixels;
    int columns = 0, cell = 0, nextId = 0;
};

// Two copies: the one drawn and, while the tiles' size drifts (the camera
// zooms), the next one made a few pictures per frame so that no frame pays
// for a whole copy.
struct ScaledPair {
    ScaledTiles copies[2];
    int shown = 0;
    ScaledTiles &drawn() { return copies[shown]; }
    ScaledTiles &next() { return copies[1 - shown]; }
};

struct TileTextureTable {
    const RTileSet *tileset = nullptr;
    Texture *atlas = nullptr;            // filled in by the resource loader
    Texture *byId[kTileIdMax + 1] = {};  // regions, owned
    PvrPixels pixels;                    // the atlas's level 0, rows as uploaded
    bool pixelsRead = false;             // tried to read them
    ScaledPair scaled;
};

TileTextureTable gTable;

// Pictures scaled per frame while the next copy is made in steps.
const int kPicturesPerStep = 4;
// The drawn copy stands in for tiles up to this fraction of its size away
// while the next one is made (one texel in 16 drawn twice or skipped).
const int kStandInFraction = 16;

void freeScaledCopy(ScaledTiles &s)
{
    for (Texture *&region : s.byId) {
        if (region) freeTexture(region);
        region = nullptr;
    }
    releaseTexturePixels(&s.sheet);
    s.ready = false;
    s.width = s.height = 0;  // the next prepare makes a new copy
    s.pixels = std::vector<uint8_t>();
    s.nextId = 0;
}

void freeScaled()
{
    for (ScaledTiles &s : gTable.scaled.copies) freeScaledCopy(s);
}

void freeRegions()
{
    for (Texture *&region : gTable.byId) {
        if (region) freeTexture(region);
        region = nullptr;
    }
    freeScaled();
    gTable.pixels = PvrPixels();
    gTable.pixelsRead = false;
}

// The atlas's pixels, read once from its file; false when it is not a PVR
// file of the atlas's size.
bool readAtlasPixels()
{
    const Texture *atlas = gTable.atlas;
    if (gTable.pixelsRead) return !gTable.pixels.rgba.empty();
    gTable.pixelsRead = true;
    const size_t length = strlen(atlas->name);
    if (length < 4 || strcmp(atlas->name + length - 4, ".pvr") != 0) return false;
    MemBuffer *file = ArchiveFS::readFile(atlas->name);
    const bool ok = file && decodePvrLevel(file->data, file->size, 0, &gTable.pixels) &&
                    gTable.pixels.width == atlas->width && gTable.pixels.height == atlas->height;
    freeMemBuffer(file);
    if (!ok) gTable.pixels = PvrPixels();
    return ok;
}

int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// Scales the region's part of the atlas into the sheet cell at (x, y) and
// points `out` at that cell, turned as the region is; false for a region
// with no pixels.
bool scaleRegion(const ScaledTiles &s, const Texture *region, int x, int y, std::vector<uint8_t> &sheet, Texture *out)
{
    const PvrPixels &atlas = gTable.pixels;
    const float uL = region->u[CornerTopLeft], uR = region->u[CornerTopRight];
    const float vT = region->v[CornerTopLeft], vB = region->v[CornerBottomLeft];
    const int x0 = (int)lroundf(std::fmin(uL, uR) * atlas.width), x1 = (int)lroundf(std::fmax(uL, uR) * atlas.width);
    const int y0 = (int)lroundf(std::fmin(vT, vB) * atlas.height), y1 = (int)lroundf(std::fmax(vT, vB) * atlas.height);
    if (x0 < 0 || y0 < 0 || x1 > (int)atlas.width || y1 > (int)atlas.height || x1 <= x0 || y1 <= y0) return false;
    const int sheetWidth = (int)s.sheet.width;
    RgbaRect from = {const_cast<uint8_t *>(&atlas.rgba[((size_t)y0 * atlas.width + x0) * 4]), (int)atlas.width * 4,
                     x1 - x0, y1 - y0};
    RgbaRect to = {&sheet[((size_t)y * sheetWidth + x) * 4], sheetWidth * 4, s.width, s.height};
    if (!scaleRgba(from, to)) return false;
    const float a = (float)x / sheetWidth, b = (float)(x + s.width) / sheetWidth;
    const float c = (float)y / s.sheet.height, d = (float)(y + s.height) / s.sheet.height;
    out->u[CornerTopLeft] = out->u[CornerBottomLeft] = uL <= uR ? a : b;
    out->u[CornerTopRight] = out->u[CornerBottomRight] = uL <= uR ? b : a;
    out->v[CornerTopLeft] = out->v[CornerTopRight] = vT <= vB ? c : d;
    out->v[CornerBottomLeft] = out->v[CornerBottomRight] = vT <= vB ? d : c;
    return true;
}

// Starts a copy for tiles of width x height pixels: its grid and blank pixels.
bool beginScaled(ScaledTiles &s, int width, int height)
{
    int count = 0;
    for (const Texture *region : gTable.byId) count += region != nullptr;
    if (count == 0) return false;
    s.columns = (int)std::ceil(std::sqrt((double)count));
    const int rows = (count + s.columns - 1) / s.columns;
    s.width = width;
    s.height = height;
    s.ready = false;
    s.atlasSerial = gTable.atlas->serial;
    s.sheet.width = (uint32_t)nextPowerOfTwo(s.columns * width);
    s.sheet.height = (uint32_t)nextPowerOfTwo(rows * height);
    s.pixels.assign((size_t)s.sheet.width * s.sheet.height * 4, 0);
    s.cell = 0;
    s.nextId = 0;
    return true;
}

// Scales up to `count` more pictures into the copy; true once all are in.
bool scaleSome(ScaledTiles &s, int count)
{
    for (; s.nextId <= kTileIdMax && count > 0; ++s.nextId) {
        const int id = s.nextId;
        if (!gTable.byId[id]) continue;
        --count;
        if (!s.byId[id]) s.byId[id] = cloneTexture(&s.sheet);
        Texture *out = s.byId[id];
        if (!out) continue;
        out->parent = &s.sheet;
        const int x = (s.cell % s.columns) * s.width, y = (s.cell / s.columns) * s.height;
        if (scaleRegion(s, gTable.byId[id], x, y, s.pixels, out)) {
            ++s.cell;
        } else {
            freeTexture(out);
            s.byId[id] = nullptr;
        }
    }
    return s.nextId > kTileIdMax;
}

// Uploads the finished copy; its pixels are not kept.
bool finishScaled(ScaledTiles &s)
{
    s.ready = setTexturePixels(&s.sheet, (int)s.sheet.width, (int)s.sheet.height, s.pixels.data());
    s.pixels = std::vector<uint8_t>();
    return s.ready;
}

// Makes the sheet and its regions for tiles of width x height pixels at once.
bool buildScaled(ScaledTiles &s, int width, int height)
{
    return beginScaled(s, width, height) && scaleSome(s, kTileIdMax + 1) && finishScaled(s);
}

bool near(int have, int want, int fraction) { return std::abs(have - want) <= have / fraction; }

// The drawn copy stands in while the next one for width x height is made a
// few pictures per call; false when it is too far off to stand in.
bool stepTowards(int width, int height)
{
    ScaledPair &pair = gTable.scaled;
    ScaledTiles &drawn = pair.drawn(), &next = pair.next();
    if (!drawn.ready || drawn.atlasSerial != gTable.atlas->serial || !near(drawn.width, width, kStandInFraction) ||
        !near(drawn.height, height, kStandInFraction))
        return false;
    // A copy under way is finished while it is near enough, even when the
    // size moved on meanwhile: the round after it starts from the new size.
    const bool current = next.atlasSerial == gTable.atlas->serial && !next.pixels.empty() &&
                         near(next.width, width, kStandInFraction) && near(next.height, height, kStandInFraction);
    if (!current && !beginScaled(next, width, height)) return false;
    if (scaleSome(next, kPicturesPerStep) && finishScaled(next)) pair.shown = 1 - pair.shown;
    return true;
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

bool prepareScaledTiles(int width, int height)
{
    const Texture *atlas = gTable.atlas;
    if (!atlas || !gTable.tileset || width < 1 || height < 1 || width > kMaxScaledTile || height > kMaxScaledTile)
        return false;
    ScaledTiles &s = gTable.scaled.drawn();
    // One try per size and atlas load: a copy that cannot be made is not
    // tried again every frame. A copy made for large tiles is kept while the
    // size stays within 1/64 of it (one texel in 64 drawn twice or skipped),
    // so a slow zoom does not remake it every few frames; a little further
    // off it stands in while the next copy is made over several frames.
    if (s.atlasSerial == atlas->serial) {
        if (s.width == width && s.height == height) return s.ready;
        if (s.ready && near(s.width, width, 64) && near(s.height, height, 64)) return true;
        if (stepTowards(width, height)) return true;
    }
    s.ready = !rendererHeadless() && readAtlasPixels() && buildScaled(s, width, height);
    s.atlasSerial = atlas->serial;
    s.width = width;
    s.height = height;
    return s.ready;
}

Texture *scaledTileTexture(const RTile *tile)
{
    const ScaledTiles &s = gTable.scaled.drawn();
    if (!s.ready || !tileTexture(tile)) return nullptr;
    return s.byId[tile->pictureId];
}

void clearTileTextures()
{
    freeRegions();
    gTable.tileset = nullptr;
    gTable.atlas = nullptr;
}
