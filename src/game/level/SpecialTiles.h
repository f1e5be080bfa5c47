// The tiles that carry the rules of a level: finish, start, stars and three
// pairs of portals, with the tile indices and ids the rest of the game uses.
#pragma once

class RTileSet;

// Tile indices (positions in the tileset, from 1).
const int kFinishIndex = 1;
const int kWallIndex = 2;  // the stone wall, the editor's border for a new level
const int kStartIndex = 4;
const int kStarIndex = 13;
const int kPortal1aIndex = 14;  // red in
const int kPortal2aIndex = 15;  // green in
const int kPortal3aIndex = 16;  // cyan in
const int kPortal1bIndex = 17;  // red out
const int kPortal2bIndex = 18;  // green out
const int kPortal3bIndex = 19;  // cyan out
// Tile count once the portal copies are added.
const int kFullTileCount = 19;

// Tile ids (as stored in level files).
const int kStarId = 19;
const int kFirstPortalInId = 20;   // 20..22 are entrances
const int kFirstPortalOutId = 23;  // 23..25 are exits; the exit of in id k is k + 3

// Colours and marks the star, start and first portal tiles and appends the
// five portal copies. False (with a log line naming the missing tag) when the
// descriptor lacks "star", "start" or "portal1a": start-up cannot go on then.
bool initSpecialTiles(RTileSet *tileset);
