/*
 * Checks a level's tile map for playability and reports the first failing check as a code, in a
 * fixed order: size, start, finish, the three portal pairs, then the star count. Optional
 * out-parameters receive the cell where the problem shows. The two switch functions turn a code
 * into a language tag or a plain English message.
 */
#include "level/Validation.h"

#include "level/Level.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"

// findCell with null out-parameters serves only as a presence test.
static bool present(TileMap *map, int tileIndex) { return map->findCell(tileIndex, nullptr, nullptr); }

static void setCell(int *column, int *row, int c, int r)
{
    if (column) *column = c;
    if (row) *row = r;
}

// A pair is complete when both or neither of its tiles stand on the map; a
// broken pair reports the cell of the tile that stands alone.
static bool pairBroken(TileMap *map, int in, int out, int *column, int *row)
{
    // Two present or two absent tiles make a complete pair; if only `in` stands on the map, its
    // cell is reported.
    if (present(map, in) == present(map, out)) return false;
    map->findCell(present(map, in) ? in : out, column, row);
    return true;
}

// The first non-empty cell outside the play map, row by row; without one the
// first cell past the edge.
static void firstCellOutside(TileMap *map, int *column, int *row)
{
    // Scans the whole map, but only cells at column or row 50 or beyond count.
    for (int r = 0; r < map->getHeight(); ++r)
        for (int c = 0; c < map->getWidth(); ++c)
            if ((c >= kPlayMapSize || r >= kPlayMapSize) && map->getCell(c, r) != 0) {
                setCell(column, row, c, r);
                return;
            }
    // Without such a cell, the fallback points just past the oversized side: a 50 x 60 map gives
    // (0, 50), a 60 x 50 map gives (50, 0).
    if (map->getWidth() > kPlayMapSize)
        setCell(column, row, kPlayMapSize, 0);
    else
        setCell(column, row, 0, kPlayMapSize);
}

// The cell of the first star beyond the limit, row by row; false when the
// level keeps to it.
static bool starBeyondLimit(TileMap *map, int *column, int *row)
{
    int count = 0;
    for (int r = 0; r < map->getHeight(); ++r)
        for (int c = 0; c < map->getWidth(); ++c)
            if (map->tileAt(c, r)->id == kStarTileId && ++count > kMaxStars) {
                setCell(column, row, c, r);
                return true;
            }
    return false;
}

int validateLevel(TileMap *map, int *column, int *row)
{
    // Set first so that codes that have no cell leave -1 in both outputs.
    setCell(column, row, -1, -1);
    // A null map skips the size check and falls through to kNeedStart.
    if (map && (map->getWidth() > kPlayMapSize || map->getHeight() > kPlayMapSize)) {
        firstCellOutside(map, column, row);
        return kLevelTooLarge;
    }
    if (!map || !present(map, kStartIndex)) return kNeedStart;
    if (!present(map, kFinishIndex)) return kNeedFinish;
    if (pairBroken(map, kPortal1aIndex, kPortal1bIndex, column, row)) return kRedPortalNoPair;
    if (pairBroken(map, kPortal2aIndex, kPortal2bIndex, column, row)) return kGreenPortalNoPair;
    if (pairBroken(map, kPortal3aIndex, kPortal3bIndex, column, row)) return kCyanPortalNoPair;
    if (starBeyondLimit(map, column, row)) return kTooManyStars;
    return kLevelPlayable;
}

const char *validationTag(int code)
{
    switch (code) {
    case kLevelPlayable:
        return nullptr;
    case kNeedStart:
        return "NEED_STARTING_POINT";
    case kNeedFinish:
        return "NEED_FINISH";
    case kRedPortalNoPair:
        return "RED_PORTAL_NO_PAIR";
    case kGreenPortalNoPair:
        return "GREEN_PORTAL_NO_PAIR";
    case kCyanPortalNoPair:
        return "CYAN_PORTAL_NO_PAIR";
    case kLevelTooLarge:
        return "LEVEL_TOO_LARGE";
    case kTooManyStars:
        return "TOO_MANY_STARS";
    default:
        return "UNKNOWN_ERROR";
    }
}

const char *validationProblem(int code)
{
    switch (code) {
    case kLevelPlayable:
        return "playable";
    case kNeedStart:
        return "the level has no start";
    case kNeedFinish:
        return "the level has no finish";
    case kRedPortalNoPair:
        return "the red portal has no partner";
    case kGreenPortalNoPair:
        return "the green portal has no partner";
    case kCyanPortalNoPair:
        return "the cyan portal has no partner";
    case kLevelTooLarge:
        return "the level is larger than the 50 x 50 play map";
    case kTooManyStars:
        return "the level has more than 30 stars";
    default:
        return "unknown problem";
    }
}
