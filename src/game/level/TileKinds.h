// The tiles that carry a rule of the play, by their tile id (the number a
// level file stores for a cell). Other ids are plain scenery: solid or not,
// with their own friction and elasticity, and no rule of their own.
#pragma once

enum TileKind {
    kTileEmpty = 0,
    kTileFinish = 1,  // ends the level once every star is taken
    kTileWall = 2,
    kTileRubber = 3,
    kTileStart = 4,         // where the ball starts
    kTileOneWayDown = 7,    // turns back a ball moving down
    kTileOneWayLeft = 8,    // turns back a ball moving left
    kTileOneWayUp = 9,      // turns back a ball moving up
    kTileOneWayRight = 10,  // turns back a ball moving right
    kTileBoostUp = 11,      // pushes the ball up every frame it is there
    kTileBoostRight = 12,
    kTileBoostDown = 13,
    kTileBoostLeft = 14,
    kTileStar = 19,
    kTilePortalIn1 = 20,  // entrances of the three portal pairs
    kTilePortalIn2 = 21,
    kTilePortalIn3 = 22,
    kTilePortalOut1 = 23,  // their exits: the exit of entrance k is k + 3
    kTilePortalOut2 = 24,
    kTilePortalOut3 = 25,
};

// The portal pairs.
const int kPortalPairs = 3;
