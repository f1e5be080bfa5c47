// The tileset: every tile type a level can be painted with, read from the
// XML descriptor "media/tileset.xml". Its pictures (one texture atlas) are
// the game's business (level/TileTextures.h); this holds only data.
// Tile maps store a tile's 1-based position in the list (its tile index);
// level files store the tile's id instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GameState;
namespace tinyxml2 {
class XMLElement;
}
class RTileSet;

// Limits of the fixed text fields (characters, without the NUL).
const int kTileTagMax = 15;
const int kTileNameMax = 31;
const int kTileFileNameMax = 63;
// Tile ids live in 1..127 (0 stands for an empty cell in files).
const int kTileIdMax = 127;
const int kAttributeCount = 8;

// One tile type.
class RTile {
public:
    RTile();
    // Copies every field of another tile; the copy's reserved field is zeroed.
    RTile(const RTile &other);
    RTile &operator=(const RTile &) = delete;

    // Called once when the tile's attributes have been read.
    virtual void onLoaded() {}
    virtual ~RTile() {}

    float colour[3];  // tint where drawn with a colour (r, g, b)
    int id;           // number stored for this tile in level files, 1..127
    int pictureId;    // id of the tile whose picture this one shows: its own, the original's for a copy
    int type;         // eight attribute bits packed into one byte
    char repr;        // one-character representation (text level format)
    int reserved;     // zeroed, unused
    const tinyxml2::XMLElement *element;  // source element; valid only while the tileset is built
    RTileSet *owner;                      // tileset the tile belongs to
    char tag[kTileTagMax + 1];            // lookup key in the tileset
    char name[kTileNameMax + 1];          // display name
    char fileName[kTileFileNameMax + 1];  // stored only
    int otype;                            // 1: solid (static box in physics); other: no static shape
    bool unique;                          // at most one cell of a map may hold this tile
    float density;                        // mass per square pixel of movable objects
    float friction;
    float elasticity;
    int object;    // 0 static level, 1 movable box, 2 movable round object
    int specDraw;  // > 0: drawn by the map owner's special-draw callback
    float crop;    // fraction of the atlas region cut away on each side
};

// One step of the atlas walk in cells.
struct AtlasStep {
    int dx;
    int dy;
};

// Top-left pixel of an atlas cell.
struct AtlasCell {
    int x;
    int y;
};

class RTileSet {
public:
    // Empty tileset (no tiles, 64 x 64, orientation "rd").
    RTileSet();
    // Reads `path` through the archive file system. Failures only log; the
    // object is usable with whatever was read. The owner is not used.
    RTileSet(GameState *owner, const char *path);
    // Parses an already parsed `tileset` element.
    explicit RTileSet(const tinyxml2::XMLElement *tilesetElement);
    RTileSet(const RTileSet &) = delete;
    RTileSet &operator=(const RTileSet &) = delete;

    virtual void onLoaded() {}
    virtual ~RTileSet();  // tiles are owned

    // Parses descriptor text (used by the constructors and by tools that
    // read a descriptor from a plain file). `path` only names it in logs.
    // False on a parse failure or a missing `tileset` element.
    bool loadFromText(const char *text, size_t length, const char *path);
    // Reads a descriptor from the real file system.
    bool loadFromFile(const char *path);

    // The walk through the atlas that gives each tile its region: writes
    // the top-left pixel of the cell of each of the first `count` tiles for
    // an atlas of atlasWidth x atlasHeight; returns how many were written (0
    // when the walk has no start or the atlas holds no whole cell).
    int walkAtlas(int atlasWidth, int atlasHeight, int count, AtlasCell *out) const;

    // The tile registered under the tag (the first with that tag), or null.
    RTile *findTile(const char *tag) const;
    int tileCount() const { return (int)tiles.size(); }
    // Tile at a tile index 1..count, or null.
    RTile *tileAt(int tileIndex) const;
    // Appends the tile (ownership passes to the tileset) and registers it by tag.
    void addTile(RTile *tile);

    int getTileWidth() const { return tileWidth; }
    int getTileHeight() const { return tileHeight; }

    // Attribute slot of a registered name, or -1.
    int attributeSlot(const char *name) const;

    std::vector<RTile *> tiles;               // tile at position p (from 1) has tile index p
    const tinyxml2::XMLElement *element;      // the `tileset` element while building
    bool hasTexture;                          // textureName was given
    char textureName[kTileFileNameMax + 1];   // the atlas picture; empty when none
    AtlasStep primaryStep;                    // first step of the atlas walk
    AtlasStep lineStep;                       // step to the next line of the walk
    int tileHeight;                           // pixels, default 64
    int tileWidth;                            // pixels, default 64
    int attributeBit[kAttributeCount];        // slot i holds i
    int attributeDefault[kAttributeCount];    // default value (0 or 1) of slot i
    char attributeName[kAttributeCount][32];  // registered name of slot i; empty when none

private:
    void reset();
    void parseDescriptor(const tinyxml2::XMLElement *tileset);
    void parseAttributeBits(const tinyxml2::XMLElement *bits);
    RTile *parseTile(const tinyxml2::XMLElement *tileElement);
};

// Eight attribute values to one byte: a0 becomes bit 7, a7 bit 0.
uint8_t packAttributeBits(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7);

// The game-wide current tileset (every new Level takes it).
void setCurrentTileSet(RTileSet *tileset);
RTileSet *currentTileSet();
