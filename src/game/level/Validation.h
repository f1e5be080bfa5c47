// The check a level must pass before it is played: it fits the 50 x 50 play
// map, has a start and a finish, complete portal pairs and at most 30 stars.
// The editor runs it before a play-test, the game before play and
// `qlv compile` before it writes a level.
#pragma once

class TileMap;

enum ValidationCode {
    kLevelPlayable = 0,
    kNeedStart = 1,
    kNeedFinish = 2,
    kRedPortalNoPair = 3,
    kGreenPortalNoPair = 4,
    kCyanPortalNoPair = 5,
    kLevelTooLarge = 6,
    kTooManyStars = 7,
};

// Side of the play map every level is copied into.
const int kPlayMapSize = 50;

// First failing code, 0 when playable. A too large map is found first, then
// the codes 1 to 5 in order, then too many stars. When `column` and `row`
// are given they receive the cell the problem is seen at (the first cell
// outside the play map, the lone portal, the first star too many), or -1
// when it has no cell (a missing start or finish).
int validateLevel(TileMap *map, int *column = nullptr, int *row = nullptr);
// Language tag of a code's message ("UNKNOWN_ERROR" for codes never produced);
// null for 0.
const char *validationTag(int code);
// The same message in plain English for the command-line tools.
const char *validationProblem(int code);
