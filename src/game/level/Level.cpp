/*
 * Creates, writes and reads levels in a binary format. writeLevel writes the magic, a placeholder
 * for the map's offset, six header words, three fixed-width texts and the beaten and uploaded
 * words. It then seeks back to fill in the offset, and writes the map block and a checksum over
 * every byte before it. readLevel reads the same layout and stops at the first step that fails,
 * recording that step's number in failedCheck. saveLevel and loadLevel wrap these two with a
 * stream sized for the level and with the file input and output.
 */
#include "level/Level.h"

#include <cstring>

#include "level/GameData.h"
#include "level/RTileSet.h"
#include "util/ByteStream.h"
#include "util/Log.h"

static const char kMagic[] = "ZQ";

Level::Level(int fieldC)
    : title("Untitled"), description("(no description)"), author(userName()), fieldA(0), map(nullptr), levelId(0),
      authorId(userId()), campaignMark(0), uploaded(0), fieldC(fieldC), tileset(currentTileSet()), starCount(0),
      beaten(0), failedCheck(0)
{
    // The map uses the tileset captured in the initializer list. The level owns the map and its
    // destructor deletes it, which is why copying is deleted.
    map = new TileMap(50, 50, tileset);
}

Level::~Level() { delete map; }

Level *createLevel(int fieldC) { return new Level(fieldC); }

// Texts go out cut to kLevelTextMax characters so the reader always meets a NUL.
static bool writeText(ByteStream *stream, const std::string &text)
{
    // strnlen stops at the first NUL or at 127 characters, whichever comes first, so a
    // 200-character title is written as its first 127 characters.
    std::string cut = text.substr(0, strnlen(text.c_str(), kLevelTextMax));
    return writeString(stream, cut.c_str(), kLevelTextMax + 1);
}

bool Level::writeLevel(ByteStream *stream)
{
    if (!stream) return false;
    bool ok = writeString(stream, kMagic, 5);
    // The map's start is known only after the texts are written, so a 0 is written here and
    // replaced once the position is known.
    uint32_t offsetPosition = stream->position;
    ok = ok && writeU32(stream, 0);
    ok = ok && writeI32(stream, fieldC) && writeI32(stream, authorId) && writeI32(stream, levelId) &&
         writeI32(stream, campaignMark) && writeI32(stream, fieldA) && writeI32(stream, 0);
    ok = ok && writeText(stream, title) && writeText(stream, description) && writeText(stream, author);
    ok = ok && writeI32(stream, beaten) && writeI32(stream, uploaded);
    if (!ok) return false;
    uint32_t dataOffset = stream->position;
    seek(stream, offsetPosition);
    writeU32(stream, dataOffset);
    seek(stream, dataOffset);
    if (!map->writeTo(stream)) return false;
    // The checksum covers stream->data from the start up to the end of the map block, the same
    // range readLevel sums before it reads the stored word.
    return writeI32(stream, levelChecksum(kLevelChecksumSeed, stream->data, stream->position));
}

bool Level::saveLevel(const char *path)
{
    // Room for the largest header and the whole map, so big maps are never cut off.
    int64_t needed = 31 + 3 * (kLevelTextMax + 1) + 8 + 8 + (int64_t)map->getWidth() * map->getHeight() + 4;
    ByteStream *stream = createStream(needed > kLevelFileCapacity ? (uint32_t)needed : kLevelFileCapacity);
    if (!stream) return false;
    bool saved = writeLevel(stream) && saveStream(stream, path);
    if (!saved) logError("Level not saved : %s", path ? path : "(null)");
    freeStream(stream);
    return saved;
}

// Logs the numbered check that failed, remembers it and returns false.
static bool failCheck(Level *level, int number)
{
    logError("Check %d", number);
    level->failedCheck = number;
    return false;
}

bool Level::readLevel(ByteStream *stream)
{
    char text[kLevelTextMax + 2];
    // Cleared first, so a successful read leaves 0 even after an earlier failure.
    failedCheck = 0;
    if (!readString(stream, text, 5) || strcmp(text, kMagic) != 0) return failCheck(this, 1);
    uint32_t dataOffset;
    if (!readU32(stream, &dataOffset)) return failCheck(this, 2);
    // Reset before reading, so a file whose map block begins right after the texts reads as not
    // beaten and not uploaded.
    beaten = 0;
    uploaded = 0;
    int32_t reserved;
    if (!readI32(stream, &fieldC)) return failCheck(this, 3);
    if (!readI32(stream, &authorId)) return failCheck(this, 4);
    if (!readI32(stream, &levelId)) return failCheck(this, 5);
    if (!readI32(stream, &campaignMark)) return failCheck(this, 6);
    if (!readI32(stream, &fieldA)) return failCheck(this, 7);
    if (!readI32(stream, &reserved)) return failCheck(this, 8);
    if (!readString(stream, text, kLevelTextMax + 1)) return failCheck(this, 9);
    title = text;
    if (!readString(stream, text, kLevelTextMax + 1)) return failCheck(this, 10);
    description = text;
    if (!readString(stream, text, kLevelTextMax + 1)) return failCheck(this, 11);
    author = text;
    // These words are read only while the position is still before the map block.
    if (stream->position < dataOffset && !readI32(stream, &beaten)) return failCheck(this, 12);
    if (stream->position < dataOffset && !readI32(stream, &uploaded)) return failCheck(this, 13);
    // The seek must land exactly on the recorded offset. A failed seek and a map block that does
    // not fit both report check 14.
    if (seek(stream, dataOffset) != dataOffset) return failCheck(this, 14);
    // A block whose sizes do not fit the data is refused whole: the file is short.
    if (!map->readFrom(stream)) return failCheck(this, 14);
    starCount = map->countTileId(kStarTileId);
    if (starCount > kMaxStars) return failCheck(this, 15);
    // Computed before the stored word is read, so the checksum does not include itself.
    int32_t computed = levelChecksum(kLevelChecksumSeed, stream->data, stream->position);
    int32_t stored;
    if (!readI32(stream, &stored)) return failCheck(this, 16);
    if (computed != stored) return failCheck(this, 17);
    return true;
}

bool Level::loadLevel(const char *path)
{
    ByteStream *stream = loadStream(path);
    if (!stream) {
        logError("No byte stream");
        // -1 tells "no file" apart from the numbered checks.
        failedCheck = -1;
        return false;
    }
    bool ok = readLevel(stream);
    freeStream(stream);
    return ok;
}
