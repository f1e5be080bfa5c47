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
