/*
 * Prepares the rule-carrying tiles of a loaded tileset before play. It looks up the "star",
 * "start" and "portal1a" tiles, gives them their colours, and marks start and the portal as
 * unique. Then it clones the finished portal five times, giving each clone its own tag, name, id,
 * mark and colour, and appends the clones in table order. A false result means start-up cannot go
 * on.
 */
#include "level/SpecialTiles.h"

#include <cstdio>

#include "level/RTileSet.h"
#include "util/Log.h"

// The five portal copies, appended in this order after the descriptor's tiles.
struct PortalCopy {
    const char *tag;
    const char *name;
    int id;
    char repr;
    float colour[3];
};

// Each row becomes one appended tile, so the row order fixes the clones' positions in the tileset.
static const PortalCopy kPortalCopies[] = {
    {"portal2a", "Portal B-in", 21, '{', {0.1f, 0.8f, 0.1f}},
    {"portal3a", "Portal C-in", 22, '<', {0.1f, 0.8f, 0.8f}},
    {"portal1b", "Portal A-out", 23, ']', {1.0f, 0.1f, 0.1f}},
    {"portal2b", "Portal B-out", 24, '}', {0.1f, 0.8f, 0.1f}},
    {"portal3b", "Portal C-out", 25, '>', {0.1f, 0.8f, 0.8f}},
};

static void setColour(RTile *tile, float r, float g, float b)
{
    tile->colour[0] = r;
    tile->colour[1] = g;
    tile->colour[2] = b;
}

// Finds a tile the game cannot run without; logs the missing tag.
static RTile *requireTile(RTileSet *tileset, const char *tag)
{
    RTile *tile = tileset->findTile(tag);
    if (!tile) logError("The tileset has no tile tagged \"%s\"; the game cannot start without it", tag);
    return tile;
}

bool initSpecialTiles(RTileSet *tileset)
{
    if (!tileset) {
        logError("No tileset for the special tiles");
        return false;
    }
    RTile *star = requireTile(tileset, "star");
    RTile *start = requireTile(tileset, "start");
    RTile *portal = requireTile(tileset, "portal1a");
    // All three lookups run before this check, so every missing tag gets its own log line, not
    // just the first.
    if (!star || !start || !portal) return false;
    setColour(star, 1.0f, 1.0f, 0.2f);
    setColour(start, 1.0f, 0.0f, 0.0f);
    start->unique = true;
    setColour(portal, 1.0f, 0.1f, 0.1f);
    portal->repr = '[';
    portal->unique = true;
    for (const PortalCopy &row : kPortalCopies) {
        // The portal has already been coloured and marked, so any field not overwritten below
        // comes from it. specDraw 1 makes TileMap::openRuns treat a clone as covering only when
        // its id is set in coveringIds.
        RTile *copy = new RTile(*portal);
        snprintf(copy->tag, sizeof(copy->tag), "%s", row.tag);
        snprintf(copy->name, sizeof(copy->name), "%s", row.name);
        copy->id = row.id;
        copy->repr = row.repr;
        setColour(copy, row.colour[0], row.colour[1], row.colour[2]);
        copy->unique = true;
        copy->specDraw = 1;
        tileset->addTile(copy);
    }
    return true;
}
