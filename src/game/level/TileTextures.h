// The pictures of the tiles: the tileset's texture atlas and each tile's
// region of it, kept by picture id (a tile's own id; copies of a tile show
// the original's picture). The tileset itself holds only data; the
// screens that draw tiles look their pictures up here. One tileset at a time
// has pictures: the one last given to queueTileAtlas or setTileAtlas.
#pragma once

class RTile;
class RTileSet;
struct Texture;

// Queues the atlas the tileset names for the next loadPendingResources; the
// table now belongs to that tileset and its old regions are freed.
void queueTileAtlas(const RTileSet *tileset);
// The same with an atlas made elsewhere (tests, benches); null for none.
void setTileAtlas(const RTileSet *tileset, Texture *atlas);
// The atlas of the table's tileset, or null.
Texture *tileAtlas();
// Cuts each tile's region out of the atlas along the tileset's walk; does
// nothing without an atlas.
void assignTileTextures();
// The tile's region, or null (no atlas, no region, a tile of another tileset).
Texture *tileTexture(const RTile *tile);
// Frees the regions and forgets the tileset (the atlas belongs to the
// texture manager).
void clearTileTextures();

// ---- The pictures at their size on the screen ----
// A copy of the atlas whose pictures are scaled on the CPU to the tiles' size
// in window pixels, sampled 1:1 with GL_NEAREST. The software renderer fills
// a screen of such tiles far faster than it filters the full-size atlas, and
// they look the same. Only a PVR atlas (the game's) can be read back.
const int kMaxScaledTile = 256;  // larger tiles draw from the atlas itself
// Makes (or keeps) the copy for tiles of width x height pixels; false when
// there is none to draw with (no GL, an atlas that cannot be read, a size
// outside 1..kMaxScaledTile). The copy is remade when the atlas is reloaded,
// and when the size moves by more than 1/64 of the one it was made for.
bool prepareScaledTiles(int width, int height);
// The tile's picture in the copy of the last prepareScaledTiles that
// succeeded, or null (no copy, no picture).
Texture *scaledTileTexture(const RTile *tile);
