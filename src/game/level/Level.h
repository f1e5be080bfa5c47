// A level in memory (texts, a few numbers and its tile map) and its binary
// file (".qlv"): magic "ZQ", the header words, three texts, the beaten and
// uploaded words, the tile map block and a checksum over everything before it.
#pragma once

#include <string>

#include "level/TileMap.h"

struct ByteStream;
class RTileSet;

// Texts are at most this many characters in a file (plus the NUL); longer
// texts are cut on writing so every written file reads back.
const int kLevelTextMax = 127;
// Capacity of the stream a level is saved through.
const int kLevelFileCapacity = 4096;
// Seed of the level checksum.
const int kLevelChecksumSeed = 47;
// Id of the star tile, counted on load; at most kMaxStars per level.
const int kStarTileId = 19;
const int kMaxStars = 30;

class Level {
public:
    // Defaults: "Untitled", "(no description)", the current user as author,
    // a 50 x 50 empty map on the current tileset.
    explicit Level(int fieldC = 0);
    ~Level();
    Level(const Level &) = delete;
    Level &operator=(const Level &) = delete;

    // Writes the file through a 4096-byte stream; false when any write or
    // the file itself failed (the old file then stays).
    bool saveLevel(const char *path);
    // Reads and checks a file; logs "No byte stream" when it cannot be read.
    bool loadLevel(const char *path);
    bool writeLevel(ByteStream *stream);
    // Logs "Check 1" .. "Check 17" for the step that failed; fields read
    // before the failing step keep their new values.
    bool readLevel(ByteStream *stream);

    std::string title;
    std::string description;
    std::string author;
    int fieldA;    // carried through files unchanged
    TileMap *map;  // owned, the level's cells
    int levelId;   // key of local scores and votes; server id of downloads
    int authorId;
    int campaignMark;   // set by the editor on save from save/campaign
    int uploaded;       // 1 after a successful upload
    int fieldC;         // carried through files unchanged
    RTileSet *tileset;  // the current tileset at creation; not stored in files
    int starCount;      // cells holding the star tile, computed on load
    int beaten;         // 1 when finished in a play-test; required before upload
    int failedCheck;    // after a read: 0 when it passed, else the failed check's number (-1: no file)
};

Level *createLevel(int fieldC);
