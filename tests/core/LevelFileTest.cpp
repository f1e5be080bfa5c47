/*
 * Tests the level file format through Level's save, load and read calls, against a fixture tileset
 * set up for each test. Several tests read or edit the raw bytes with the little-endian helpers.
 * The layout is the "ZQ" magic, a data offset at byte 3, header integers and texts, then width,
 * height and cells at that offset, and a trailing checksum over everything before it. resign
 * recomputes that checksum after an edit, so a file fails only at the check under test. A damaged
 * file must name its numbered check in the log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/LevelFixture.h"
#include "level/Level.h"
#include "util/ByteStream.h"

class LevelFile : public ::testing::Test {
protected:
    void SetUp() override { tileset = makeFixtureTileSet(); }
    void TearDown() override
    {
        // The current tileset is cleared before the delete, so it never points at a freed set
        // between tests.
        setCurrentTileSet(nullptr);
        delete tileset;
    }
    RTileSet *tileset = nullptr;
};

static uint32_t le32(const std::string &b, size_t at)
{
    // Each byte goes through uint8_t first, so a byte like 0xFF adds 255 instead of sign-extending
    // into the higher bytes.
    return (uint32_t)(uint8_t)b[at] | ((uint32_t)(uint8_t)b[at + 1] << 8) | ((uint32_t)(uint8_t)b[at + 2] << 16) |
           ((uint32_t)(uint8_t)b[at + 3] << 24);
}

static void putLe32(std::string &b, size_t at, uint32_t v)
{
    // Writes the low byte first, in place. The string must already hold at + 4 bytes.
    for (int i = 0; i < 4; ++i) b[at + i] = (char)(v >> (8 * i));
}

// Recomputes the trailing checksum of a file image after an edit.
static void resign(std::string &b)
{
    // The checksum starts from 47 and covers every byte but the last four, where it is stored.
    putLe32(b, b.size() - 4, (uint32_t)levelChecksum(47, (const uint8_t *)b.data(), (uint32_t)b.size() - 4));
}

TEST_F(LevelFile, EmptyFiftyByFiftyWithEmptyTextsIs2554Bytes)
{
    Level level(0);
    level.title = level.description = level.author = "";
    ASSERT_TRUE(level.saveLevel("empty.qlv"));
    // 31 header bytes, 3 text NULs, 8 bytes for beaten and uploaded, 8 for width and height, 2500
    // cells and a 4-byte checksum give 2554.
    EXPECT_EQ(readFile("empty.qlv").size(), 2554u);
}

// Reads the file with its own knowledge of the layout and compares every field.
TEST_F(LevelFile, IndependentReaderAgreesOnEveryField)
{
    Level level(7);
    level.title = "Garden";
    level.description = "Roll to the gate";
    level.author = "mira";
    level.fieldA = -3;
    level.levelId = 1042;
    level.authorId = 99;
    level.campaignMark = 5;
    level.uploaded = 1;
    level.beaten = 1;
    level.map->setCell(0, 0, 1);               // finish, id 1
    level.map->setCell(49, 49, kStartIndex);   // id 4
    level.map->setCell(3, 2, kPortal2bIndex);  // id 24
    level.map->setCell(10, 20, kStarIndex);    // id 19
    ASSERT_TRUE(level.saveLevel("fields.qlv"));

    std::string b = readFile("fields.qlv");
    ASSERT_GE(b.size(), 31u);
    EXPECT_EQ(b.substr(0, 3), std::string("ZQ\0", 3));
    uint32_t dataOffset = le32(b, 3);
    // The header integers follow the magic and offset in this order: constructor value, authorId,
    // levelId, campaignMark, fieldA, then a zero word at 27.
    EXPECT_EQ((int32_t)le32(b, 7), 7);
    EXPECT_EQ((int32_t)le32(b, 11), 99);
    EXPECT_EQ((int32_t)le32(b, 15), 1042);
    EXPECT_EQ((int32_t)le32(b, 19), 5);
    EXPECT_EQ((int32_t)le32(b, 23), -3);
    EXPECT_EQ(le32(b, 27), 0u);
    size_t p = 31;
    const char *expectedTexts[] = {"Garden", "Roll to the gate", "mira"};
    for (const char *text : expectedTexts) {
        std::string got(b.c_str() + p);
        EXPECT_EQ(got, text);
        p += got.size() + 1;
    }
    EXPECT_EQ(le32(b, p), 1u);      // beaten
    EXPECT_EQ(le32(b, p + 4), 1u);  // uploaded
    // The data offset points just past the beaten and uploaded words.
    EXPECT_EQ(dataOffset, p + 8);
    EXPECT_EQ(le32(b, dataOffset), 50u);
    EXPECT_EQ(le32(b, dataOffset + 4), 50u);
    const size_t cells = dataOffset + 8;
    // Cells are row-major, index x + 50 * y, so (3, 2) sits at 2 * 50 + 3.
    EXPECT_EQ((uint8_t)b[cells + 0], 1);
    EXPECT_EQ((uint8_t)b[cells + 49 * 50 + 49], 4);
    EXPECT_EQ((uint8_t)b[cells + 2 * 50 + 3], 24);
    EXPECT_EQ((uint8_t)b[cells + 20 * 50 + 10], 19);
    int nonEmpty = 0;
    for (size_t i = 0; i < 2500; ++i) nonEmpty += b[cells + i] != 0;
    EXPECT_EQ(nonEmpty, 4);
    ASSERT_EQ(b.size(), cells + 2500 + 4);
    EXPECT_EQ((int32_t)le32(b, cells + 2500), levelChecksum(47, (const uint8_t *)b.data(), (uint32_t)(cells + 2500)));

    Level back(0);
    ASSERT_TRUE(back.loadLevel("fields.qlv"));
    EXPECT_EQ(back.title, "Garden");
    EXPECT_EQ(back.author, "mira");
    EXPECT_EQ(back.levelId, 1042);
    // The value given to the constructor reads back as fieldC.
    EXPECT_EQ(back.fieldC, 7);
    EXPECT_EQ(back.beaten, 1);
    EXPECT_EQ(back.uploaded, 1);
    // starCount is derived on load from the one star cell.
    EXPECT_EQ(back.starCount, 1);
    EXPECT_EQ(back.map->getCell(3, 2), kPortal2bIndex);  // id 24 is the green exit
}

TEST_F(LevelFile, LongTextsAreCutTo127AndReadBack)
{
    struct Case {
        size_t length;
        size_t stored;
    };
    for (Case c : {Case{127, 127}, Case{128, 127}, Case{400, 127}, Case{0, 0}}) {
        Level level(0);
        level.title = std::string(c.length, 't');
        level.description = level.author = "";
        ASSERT_TRUE(level.saveLevel("long.qlv"));
        // Only the title's stored bytes add to the size. 400 't's give 2554 + 127 = 2681 bytes.
        EXPECT_EQ(readFile("long.qlv").size(), 2554u + c.stored) << c.length;
        Level back(0);
        EXPECT_TRUE(back.loadLevel("long.qlv")) << c.length;
        EXPECT_EQ(back.title, std::string(c.stored, 't'));
    }
}

TEST_F(LevelFile, StarLimitIsThirty)
{
    for (int stars : {30, 31}) {
        Level level(0);
        // At most 31 stars, all placed on row 0.
        for (int i = 0; i < stars; ++i) level.map->setCell(i % 50, i / 50, kStarIndex);
        ASSERT_TRUE(level.saveLevel("stars.qlv"));
        LogCapture log("stars" + std::to_string(stars) + ".log");
        Level back(0);
        // 30 stars load. The 31st makes the load fail and log Check 15.
        EXPECT_EQ(back.loadLevel("stars.qlv"), stars <= 30);
        EXPECT_EQ(log.has("Check 15"), stars > 30);
    }
}

TEST_F(LevelFile, ChangedTileFailsChecksumAfterTextsWereRead)
{
    Level level(0);
    level.title = "Before";
    ASSERT_TRUE(level.saveLevel("tamper.qlv"));
    std::string b = readFile("tamper.qlv");
    // Offset + 8 skips width and height, so this changes cell 100 (x 0, y 2). The checksum is left
    // stale on purpose.
    b[le32(b, 3) + 8 + 100] = 2;  // one wall where the map was empty
    writeFile("tamper.qlv", b);

    LogCapture log("tamper.log");
    Level back(0);
    back.title = "Other";
    EXPECT_FALSE(back.loadLevel("tamper.qlv"));
    EXPECT_TRUE(log.has("Check 17"));
    // The texts were read into the record before the checksum failed, so the title is already
    // replaced.
    EXPECT_EQ(back.title, "Before");
}

TEST_F(LevelFile, HeaderWithoutBeatenAndUploadedLoadsWithZeros)
{
    Level level(0);
    level.beaten = level.uploaded = 1;
    level.title = "Old";
    ASSERT_TRUE(level.saveLevel("old.qlv"));
    std::string b = readFile("old.qlv");
    uint32_t dataOffset = le32(b, 3);
    // Removes the 8 bytes of beaten and uploaded just before the map data, moves the offset back
    // by 8 and re-signs. This leaves a valid file without those fields.
    b.erase(dataOffset - 8, 8);
    putLe32(b, 3, dataOffset - 8);
    resign(b);
    writeFile("old.qlv", b);

    Level back(0);
    back.beaten = back.uploaded = 1;
    ASSERT_TRUE(back.loadLevel("old.qlv"));
    // Absent fields are read as 0, overwriting the 1s set above.
    EXPECT_EQ(back.beaten, 0);
    EXPECT_EQ(back.uploaded, 0);
    EXPECT_EQ(back.title, "Old");
}

// Each damaged file fails at its numbered check.
TEST_F(LevelFile, DamagedFilesFailAtTheirCheck)
{
    Level level(0);
    ASSERT_TRUE(level.saveLevel("good.qlv"));
    const std::string good = readFile("good.qlv");
    const uint32_t dataOffset = le32(good, 3);

    struct Case {
        const char *name;
        std::string bytes;
        const char *check;
    };
    std::string badMagic = good;
    badMagic[1] = 'X';
    std::string farOffset = good;
    // The offset points 10 bytes past the end of the file.
    putLe32(farOffset, 3, (uint32_t)good.size() + 10);
    std::string hugeMap = good;
    putLe32(hugeMap, dataOffset, 1000000);
    std::string negativeMap = good;
    // -50 is stored as its 32-bit two's-complement pattern.
    putLe32(negativeMap, dataOffset + 4, (uint32_t)-50);
    std::string overflowMap = good;
    putLe32(overflowMap, dataOffset, 0x10000);
    // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits. The size must be refused rather than
    // wrapped.
    putLe32(overflowMap, dataOffset + 4, 0x10000);
    // Truncations: 5 bytes cut the offset, 9 cut the word at 7, 29 cut the zero word at 27, and 31
    // end before any title byte.
    const Case cases[] = {
        {"magic", badMagic, "Check 1"},
        {"no offset", good.substr(0, 5), "Check 2"},
        {"no fieldC", good.substr(0, 9), "Check 3"},
        {"no reserved", good.substr(0, 29), "Check 8"},
        {"no title end", good.substr(0, 31), "Check 9"},
        {"offset past end", farOffset, "Check 14"},
        {"map larger than data", hugeMap, "Check 14"},
        {"negative height", negativeMap, "Check 14"},
        {"overflowing size", overflowMap, "Check 14"},
        {"no checksum", good.substr(0, good.size() - 2), "Check 16"},
    };
    for (const Case &c : cases) {
        writeFile("bad.qlv", c.bytes);
        LogCapture log(std::string("bad-") + c.name + ".log");
        Level back(0);
        EXPECT_FALSE(back.loadLevel("bad.qlv")) << c.name;
        EXPECT_TRUE(log.has(c.check)) << c.name << ": " << log.text();
        // A failed load leaves the map at its default 50 width.
        EXPECT_EQ(back.map->getWidth(), 50) << c.name;
    }

    // A file that does not start with the magic leaves the record untouched.
    writeFile("bad.qlv", badMagic);
    Level untouched(0);
    untouched.title = "Mine";
    untouched.levelId = 12;
    EXPECT_FALSE(untouched.loadLevel("bad.qlv"));
    EXPECT_EQ(untouched.title, "Mine");
    EXPECT_EQ(untouched.levelId, 12);

    LogCapture log("missing.log");
    EXPECT_FALSE(untouched.loadLevel("no-such.qlv"));
    EXPECT_TRUE(log.has("No byte stream"));
}

// Every prefix of a valid file and random bytes are refused without reading
// outside the buffer (the sanitizer build checks the reads).
TEST_F(LevelFile, TruncatedAndRandomFilesAreRefused)
{
    Level level(0);
    level.map->setCell(5, 5, kStarIndex);
    ASSERT_TRUE(level.saveLevel("whole.qlv"));
    const std::string good = readFile("whole.qlv");
    // Every proper prefix of a valid file, down to empty, must be refused.
    for (size_t n = 0; n < good.size(); ++n) {
        ByteStream *s = wrapStream(good.data(), (uint32_t)n);
        Level back(0);
        EXPECT_FALSE(back.readLevel(s)) << n;
        freeStream(s);
    }
    // A fixed seed makes the bytes repeat on every run. Even rounds start with the magic so they
    // get past the first check.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 3000, '\0');
        for (char &c : bytes) c = (char)random();
        if (round % 2 == 0 && bytes.size() >= 3) bytes.replace(0, 3, std::string("ZQ\0", 3));
        ByteStream *s = wrapStream(bytes.data(), (uint32_t)bytes.size());
        Level back(0);
        EXPECT_FALSE(back.readLevel(s));
        freeStream(s);
    }
}

TEST_F(LevelFile, LargeMapsAreSavedWhole)
{
    Level level(0);
    // A raw 80 x 80 block of id 2 is read straight into the map with readFrom, giving a map larger
    // than the default 50 x 50.
    std::string block(8, '\0');
    putLe32(block, 0, 80);
    putLe32(block, 4, 80);
    block += std::string(6400, '\x02');
    ByteStream *s = wrapStream(block.data(), (uint32_t)block.size());
    ASSERT_TRUE(level.map->readFrom(s));
    freeStream(s);
    ASSERT_TRUE(level.saveLevel("big.qlv"));
    Level back(0);
    ASSERT_TRUE(back.loadLevel("big.qlv"));
    EXPECT_EQ(back.map->getWidth(), 80);
    // All 6400 cells survive the round trip.
    EXPECT_EQ(back.map->countTileId(2), 6400);
}
