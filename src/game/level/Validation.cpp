#include "level/Validation.h"

#include "level/SpecialTiles.h"
#include "level/TileMap.h"

static bool present(TileMap *map, int tileIndex) { return map->findCell(tileIndex, nullptr, nullptr); }

// A pair is complete when both or neither of its tiles stand on the map.
static bool pairBroken(TileMap *map, int in, int out) { return present(map, in) != present(map, out); }

int validateLevel(TileMap *map)
{
    if (!map || !present(map, kStartIndex)) return kNeedStart;
    if (!present(map, kFinishIndex)) return kNeedFinish;
    if (pairBroken(map, kPortal1aIndex, kPortal1bIndex)) return kRedPortalNoPair;
    if (pairBroken(map, kPortal2aIndex, kPortal2bIndex)) return kGreenPortalNoPair;
    if (pairBroken(map, kPortal3aIndex, kPortal3bIndex)) return kCyanPortalNoPair;
    return kLevelPlayable;
}

const char *validationTag(int code)
{
    switch (code) {
    case kLevelPlayable: return nullptr;
    case kNeedStart: return "NEED_STARTING_POINT";
    case kNeedFinish: return "NEED_FINISH";
    case kRedPortalNoPair: return "RED_PORTAL_NO_PAIR";
    case kGreenPortalNoPair: return "GREEN_PORTAL_NO_PAIR";
    case kCyanPortalNoPair: return "CYAN_PORTAL_NO_PAIR";
    default: return "UNKNOWN_ERROR";
    }
}
