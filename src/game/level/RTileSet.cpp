/*
 * Builds a tileset from an XML descriptor. The text can come from the archive file system, from a
 * plain file or from an already parsed element, and every path ends in parseDescriptor.
 * parseDescriptor reads the atlas name, tile size, walk orientation and attribute names before it
 * reads the tile elements, because parseTile resolves named attribute children through the slots
 * and defaults registered first. The tileset owns the accepted tiles in a vector, where position p
 * holds tile index p + 1. walkAtlas maps those positions to atlas cells by stepping along
 * primaryStep and moving by lineStep at each edge.
 */
#include "level/RTileSet.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <tinyxml2.h>

#include "util/ArchiveFS.h"
#include "util/Log.h"
#include "util/MemBuffer.h"

// Descriptors larger than this are refused rather than parsed.
static const size_t kMaxDescriptorBytes = 4u * 1024u * 1024u;

// Holds a pointer only: setCurrentTileSet neither takes ownership nor deletes the previous
// tileset.
static RTileSet *gCurrentTileSet = nullptr;

void setCurrentTileSet(RTileSet *tileset) { gCurrentTileSet = tileset; }
RTileSet *currentTileSet() { return gCurrentTileSet; }

// Any nonzero value sets its bit, so a value of 2 counts like 1. For example, (1,0,0,0,0,0,0,2)
// packs to 0x80 | 0x01 = 0x81.
uint8_t packAttributeBits(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7)
{
    const int values[kAttributeCount] = {a0, a1, a2, a3, a4, a5, a6, a7};
    uint8_t packed = 0;
    for (int i = 0; i < kAttributeCount; ++i)
        if (values[i] != 0) packed |= (uint8_t)(0x80 >> i);
    return packed;
}

// Copies text into a fixed field, cutting what does not fit.
static void copyField(char *field, size_t fieldSize, const char *text)
{
    // snprintf always ends the field with a NUL for a nonzero size, and a null text leaves the
    // field empty.
    snprintf(field, fieldSize, "%s", text ? text : "");
}

// These values stand for every attribute a tile element leaves out, because parseTile only
// overwrites the fields whose attribute is present.
RTile::RTile()
    : id(0), pictureId(0), type(0), repr(0), reserved(0), element(nullptr), owner(nullptr), otype(0), unique(false),
      density(0.0005f), friction(0.6f), elasticity(0.1f), object(0), specDraw(0), crop(0.0f)
{
    colour[0] = colour[1] = colour[2] = 1.0f;
    tag[0] = name[0] = fileName[0] = '\0';
}

// The copy points at the same owner and source element as the original, but it is not appended to
// that tileset's list.
RTile::RTile(const RTile &other)
    : id(other.id), pictureId(other.pictureId), type(other.type), repr(other.repr), reserved(0), element(other.element),
      owner(other.owner), otype(other.otype), unique(other.unique), density(other.density), friction(other.friction),
      elasticity(other.elasticity), object(other.object), specDraw(other.specDraw), crop(other.crop)
{
    memcpy(colour, other.colour, sizeof(colour));
    memcpy(tag, other.tag, sizeof(tag));
    memcpy(name, other.name, sizeof(name));
    memcpy(fileName, other.fileName, sizeof(fileName));
}

RTileSet::RTileSet() { reset(); }

RTileSet::RTileSet(GameState *owner, const char *path)
{
    (void)owner;
    // Resetting first means a missing or unreadable file still leaves a usable, empty tileset with
    // 64 x 64 tiles.
    reset();
    if (!path || !ArchiveFS::exists(path)) {
        logError("Tileset XML descriptor not found : %s", path ? path : "(null)");
        return;
    }
    MemBuffer *buffer = ArchiveFS::readFile(path);
    if (!buffer) {
        logError("Tileset XML descriptor not found : %s", path);
        return;
    }
    loadFromText((const char *)buffer->data, buffer->size, path);
    // The buffer can be freed here because parseDescriptor copies out everything it keeps and
    // clears every element pointer before loadFromText returns.
    freeMemBuffer(buffer);
}

RTileSet::RTileSet(const tinyxml2::XMLElement *tilesetElement)
{
    reset();
    if (tilesetElement) parseDescriptor(tilesetElement);
}

RTileSet::~RTileSet()
{
    // Each tile was allocated by parseTile or handed over through addTile, so the tileset deletes
    // every one.
    for (RTile *tile : tiles) delete tile;
}

void RTileSet::reset()
{
    element = nullptr;
    hasTexture = false;
    textureName[0] = '\0';
    primaryStep = {1, 0};
    lineStep = {0, 1};
    tileWidth = tileHeight = 64;
    for (int i = 0; i < kAttributeCount; ++i) {
        // Each slot maps to the bit of the same number, which is what attributeSlot returns.
        attributeBit[i] = i;
        attributeDefault[i] = 0;
        attributeName[i][0] = '\0';
    }
}

bool RTileSet::loadFromText(const char *text, size_t length, const char *path)
{
    if (!path) path = "(memory)";
    // Oversized text is refused before it reaches the parser.
    if (!text || length > kMaxDescriptorBytes) {
        logError("XML parsing failed on file : %s", path);
        return false;
    }
    // The parser takes the length: the text needs no terminating NUL, and a
    // NUL inside it ends the document there.
    tinyxml2::XMLDocument document;
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
        logError("XML parsing failed on file : %s", path);
        return false;
    }
    const tinyxml2::XMLElement *tileset = document.FirstChildElement("tileset");
    if (!tileset) {
        logError("XML file doesn't contain tileset data");
        return false;
    }
    parseDescriptor(tileset);
    return true;
}

bool RTileSet::loadFromFile(const char *path)
{
    FILE *file = path ? fopen(path, "rb") : nullptr;
    if (!file) {
        logError("Tileset XML descriptor not found : %s", path ? path : "(null)");
        return false;
    }
    std::string text;
    char chunk[4096];
    size_t got;
    // Once the text passes the limit, the loop stops appending and loadFromText refuses the whole
    // descriptor. A 5 MiB file therefore stops growing just past 4 MiB and is refused.
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0 && text.size() <= kMaxDescriptorBytes)
        text.append(chunk, got);
    fclose(file);
    return loadFromText(text.data(), text.size(), path);
}

// Turns one orientation letter into a step; `fallback` for unknown letters.
static AtlasStep decodeStep(char letter, bool allowRight, AtlasStep fallback)
{
    // For the primary step, 'r' falls back to {1, 0}, which is the same step. For the line step, a
    // missing second letter (the NUL) falls back to {0, 1}.
    switch (letter) {
    case 'd':
        return {0, 1};
    case 'l':
        return {-1, 0};
    case 'u':
        return {0, -1};
    case 'r':
        return allowRight ? AtlasStep{1, 0} : fallback;
    default:
        return fallback;
    }
}

void RTileSet::parseDescriptor(const tinyxml2::XMLElement *tileset)
{
    element = tileset;
    const char *atlas = tileset->Attribute("textureName");
    if (atlas) {
        hasTexture = true;
        copyField(textureName, sizeof(textureName), atlas);
    }
    // The size is reset before reading, so a reparse without size attributes does not keep the
    // previous size.
    tileWidth = tileHeight = 64;
    int value;
    if (tileset->QueryIntAttribute("tileWidth", &value) == tinyxml2::XML_SUCCESS) tileWidth = value;
    if (tileset->QueryIntAttribute("tileHeight", &value) == tinyxml2::XML_SUCCESS) tileHeight = value;
    // If either side is outside 1..4096, both sides go back to 64.
    if (tileWidth <= 0 || tileHeight <= 0 || tileWidth > 4096 || tileHeight > 4096) {
        logError("Tile size %d x %d refused; using 64 x 64", tileWidth, tileHeight);
        tileWidth = tileHeight = 64;
    }
    const char *orientation = tileset->Attribute("orientation");
    // A missing or empty orientation keeps the current steps. After reset these are "rd". For
    // example, "lu" gives primary {-1, 0} and line {0, -1}.
    if (orientation && orientation[0]) {
        primaryStep = decodeStep(orientation[0], false, AtlasStep{1, 0});
        lineStep = decodeStep(orientation[1], true, AtlasStep{0, 1});
    }
    const tinyxml2::XMLElement *bits = tileset->FirstChildElement("attributeBits");
    // This has to run before the tiles are read, because parseTile looks up child names through
    // these slots.
    if (bits) parseAttributeBits(bits);

    // A reparse replaces the tile list: the old tiles are deleted first.
    for (RTile *tile : tiles) delete tile;
    tiles.clear();
    for (const tinyxml2::XMLElement *e = tileset->FirstChildElement("tile"); e; e = e->NextSiblingElement("tile")) {
        RTile *tile = parseTile(e);
        // Refused tiles leave no gap in the list, so tile indices count only the accepted tiles,
        // in document order.
        if (tile) addTile(tile);
    }
    // The elements belong to the caller's document, which loadFromText destroys on return. Because
    // the pointers are cleared before onLoaded runs, onLoaded cannot reach the source element.
    for (RTile *tile : tiles) tile->element = nullptr;
    element = nullptr;
    onLoaded();
}

// An attribute's default: on for a value starting with "true", "yes" or "1"
// in any case; off for anything else, an empty or a missing value included.
static bool flagValue(const char *text)
{
    // The match is on a prefix, so "True", "yes please" and "10" all count as on, while "on"
    // counts as off.
    if (!text) return false;
    static const char *const kOn[] = {"true", "yes", "1"};
    for (const char *word : kOn)
        if (strncasecmp(text, word, strlen(word)) == 0) return true;
    return false;
}

void RTileSet::parseAttributeBits(const tinyxml2::XMLElement *bits)
{
    // A slot is the position of a child, so an empty or already registered name still uses up its
    // slot and sets its default. Children after the eighth are ignored.
    int slot = 0;
    for (const tinyxml2::XMLElement *e = bits->FirstChildElement(); e && slot < kAttributeCount;
         e = e->NextSiblingElement(), ++slot) {
        attributeDefault[slot] = flagValue(e->Attribute("default")) ? 1 : 0;
        const char *name = e->Value();
        // A name registered earlier keeps its first slot.
        if (name && name[0] && attributeSlot(name) < 0)
            copyField(attributeName[slot], sizeof(attributeName[slot]), name);
    }
}

int RTileSet::attributeSlot(const char *name) const
{
    if (!name || !name[0]) return -1;
    // An empty name never reaches this loop, so unregistered slots, whose names are empty, never
    // match.
    for (int i = 0; i < kAttributeCount; ++i)
        if (strcmp(attributeName[i], name) == 0) return attributeBit[i];
    return -1;
}

RTile *RTileSet::parseTile(const tinyxml2::XMLElement *e)
{
    RTile *tile = new RTile();
    tile->element = e;
    tile->owner = this;
    // An element without an id keeps 0 and is refused below. pictureId starts equal to id.
    e->QueryIntAttribute("id", &tile->id);
    tile->pictureId = tile->id;
    const char *repr = e->Attribute("repr");
    // Only the first character is stored, so repr="" gives '\0'.
    if (repr) tile->repr = repr[0];
    e->QueryIntAttribute("otype", &tile->otype);
    e->QueryIntAttribute("object", &tile->object);
    e->QueryIntAttribute("specDraw", &tile->specDraw);
    e->QueryFloatAttribute("elasticity", &tile->elasticity);
    e->QueryFloatAttribute("friction", &tile->friction);
    e->QueryFloatAttribute("density", &tile->density);
    e->QueryFloatAttribute("crop", &tile->crop);
    int unique = 0;
    if (e->QueryIntAttribute("unique", &unique) == tinyxml2::XML_SUCCESS) tile->unique = unique > 0;
    copyField(tile->tag, sizeof(tile->tag), e->Attribute("tag"));
    copyField(tile->name, sizeof(tile->name), e->Attribute("name"));
    copyField(tile->fileName, sizeof(tile->fileName), e->Attribute("fileName"));

    // An explicit type attribute wins. If there is neither a type attribute nor any child element,
    // type stays 0 and the attribute defaults are not applied.
    if (e->QueryIntAttribute("type", &tile->type) != tinyxml2::XML_SUCCESS && e->FirstChildElement()) {
        int values[kAttributeCount];
        memcpy(values, attributeDefault, sizeof(values));
        // The read counter counts unregistered children too, so only the first eight children are
        // examined. A child without a bit attribute sets its slot to 0. For example, with defaults
        // {1,0,0,...} and a child registered at slot 2 with bit="1", the values pack to 0x80 |
        // 0x20 = 0xA0.
        int read = 0;
        for (const tinyxml2::XMLElement *child = e->FirstChildElement(); child && read < kAttributeCount;
             child = child->NextSiblingElement(), ++read) {
            int slot = attributeSlot(child->Value());
            if (slot < 0) continue;
            int bit = 0;
            if (child->QueryIntAttribute("bit", &bit) != tinyxml2::XML_SUCCESS) bit = 0;
            values[slot] = bit;
        }
        tile->type =
            packAttributeBits(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]);
    }
    // Ids outside 1..127 are refused, since 0 marks an empty cell in level files.
    if (tile->id < 1 || tile->id > kTileIdMax) {
        logError("Tile \"%s\" refused: id %d is outside 1..%d", tile->tag, tile->id, kTileIdMax);
        delete tile;
        return nullptr;
    }
    // onLoaded runs while tile->element still points at the source element.
    tile->onLoaded();
    return tile;
}

RTile *RTileSet::findTile(const char *tag) const
{
    if (!tag || !tag[0]) return nullptr;
    // The scan is linear and the earlier of two tiles with the same tag wins. An empty tag never
    // matches.
    for (RTile *tile : tiles)
        if (strcmp(tile->tag, tag) == 0) return tile;
    return nullptr;
}

RTile *RTileSet::tileAt(int tileIndex) const
{
    // Index 0, which is an empty cell, and any index past the end give null.
    if (tileIndex < 1 || tileIndex > (int)tiles.size()) return nullptr;
    return tiles[tileIndex - 1];
}

void RTileSet::addTile(RTile *tile)
{
    // The tile's id and tag are not checked against the existing tiles here.
    if (!tile) return;
    tile->owner = this;
    tiles.push_back(tile);
}

// Start of the walk along one axis: 0 for a forward step, the last cell for
// a backward one, undecided (-1) for no movement along that axis.
static int startCell(int primary, int line, int cells)
{
    // The primary step takes precedence on its axis. For "lu", the x axis starts at the last
    // column (primary dx = -1), and the y axis starts at the last row (line dy = -1).
    int step = primary != 0 ? primary : line;
    if (step > 0) return 0;
    if (step < 0) return cells - 1;
    return -1;
}

int RTileSet::walkAtlas(int atlasWidth, int atlasHeight, int count, AtlasCell *out) const
{
    if (tileWidth <= 0 || tileHeight <= 0 || count <= 0 || !out) return 0;
    int columns = atlasWidth / tileWidth;
    int rows = atlasHeight / tileHeight;
    if (columns <= 0 || rows <= 0) return 0;
    int row = startCell(primaryStep.dy, lineStep.dy, rows);
    int column = startCell(primaryStep.dx, lineStep.dx, columns);
    // A walk with no movement on one axis, such as "dd" which never moves along x, writes nothing.
    if (row < 0 || column < 0) return 0;
    // A walk that starts at the far edge keeps its cells flush with that edge.
    int offsetX = column == columns - 1 && (primaryStep.dx < 0 || (primaryStep.dx == 0 && lineStep.dx < 0))
                      ? atlasWidth - columns * tileWidth
                      : 0;
    int offsetY = row == rows - 1 && (primaryStep.dy < 0 || (primaryStep.dy == 0 && lineStep.dy < 0))
                      ? atlasHeight - rows * tileHeight
                      : 0;
    for (int i = 0; i < count; ++i) {
        out[i].x = offsetX + column * tileWidth;
        out[i].y = offsetY + row * tileHeight;
        column += primaryStep.dx;
        row += primaryStep.dy;
        // At an edge, the walk steps back one full line along the primary axis, then takes
        // lineStep. With "rd" and 3 columns, column 3 becomes 3 + 0 - 3 = 0 and row 0 becomes 1,
        // so the walk runs (0,0), (64,0), (128,0), (0,64).
        if (column < 0 || column >= columns || row < 0 || row >= rows) {
            column += lineStep.dx - primaryStep.dx * columns;
            row += lineStep.dy - primaryStep.dy * rows;
        }
        // Past the last line the walk starts over from its first cell.
        column = ((column % columns) + columns) % columns;
        row = ((row % rows) + rows) % rows;
    }
    return count;
}
