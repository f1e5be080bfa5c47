// The check a level painted in the editor must pass before it is
// play-tested: a start, a finish and complete portal pairs.
#pragma once

class TileMap;

enum ValidationCode {
    kLevelPlayable = 0,
    kNeedStart = 1,
    kNeedFinish = 2,
    kRedPortalNoPair = 3,
    kGreenPortalNoPair = 4,
    kCyanPortalNoPair = 5,
};

// First failing code in the order above, 0 when playable.
int validateLevel(TileMap *map);
// Language tag of a code's message ("UNKNOWN_ERROR" for codes never produced);
// null for 0.
const char *validationTag(int code);
