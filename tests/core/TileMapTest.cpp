/*
 * Exercises TileMap, the grid of tileset indices a level is built from, together with level
 * validation. The tests cover unique tiles such as the start, whose recorded
 * uniqueColumn/uniqueRow position lets a new placement empty the old cell. They also cover
 * out-of-grid access, wrapping shifts, search and count by tile id, and copying between sizes.
 * Further tests round-trip the binary block through ByteStream and map files, refuse malformed
 * headers, and check validateLevel's result codes together with the cell it reports. Every test
 * runs with the 19-tile fixture tileset.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/LevelFixture.h"
#include "level/Level.h"
#include "level/TileMap.h"
#include "level/Validation.h"
#include "util/ByteStream.h"

class TileMapTest : public ::testing::Test {
protected:
    // Each test builds a fresh fixture tileset; TearDown clears the current pointer before
    // deleting it.
    void SetUp() override { tileset = makeFixtureTileSet(); }
    void TearDown() override
    {
        setCurrentTileSet(nullptr);
        delete tileset;
    }
    RTileSet *tileset = nullptr;
};

TEST_F(TileMapTest, UniqueTilesStandInOneCell)
{
    // setCell takes tileset indices, not tile ids; kStartIndex is the start tile's position in the
    // fixture.
    TileMap map(50, 50, tileset);
    map.setCell(3, 7, kStartIndex);
    map.setCell(10, 10, kStartIndex);  // moves the start
    EXPECT_EQ(map.getCell(3, 7), 0);
    EXPECT_EQ(map.getCell(10, 10), kStartIndex);
    map.setCell(10, 10, kStartIndex);  // in place: stays
    EXPECT_EQ(map.getCell(10, 10), kStartIndex);

    // Painted over, the recorded cell is not emptied by a later placement.
    map.setCell(10, 10, 2);
    map.setCell(20, 20, kStartIndex);
    EXPECT_EQ(map.getCell(10, 10), 2);

    // Plain tiles may repeat.
    map.setCell(0, 0, 2);
    map.setCell(1, 0, 2);
    EXPECT_EQ(map.getCell(0, 0), 2);

    // Outside the grid: writes and reads go to the scratch cell and read as empty.
    map.setCell(-1, 0, 2);
    map.setCell(50, 0, 2);
    EXPECT_EQ(map.getCell(-1, 0), 0);
    // tileAt gives the map's own emptyTile for outside cells, while tileOrNull gives nullptr, so
    // callers choose between a sentinel and a null check.
    EXPECT_EQ(map.tileAt(50, 0), &map.emptyTile);
    EXPECT_EQ(map.tileOrNull(0, 50), nullptr);
    EXPECT_EQ(map.tileAt(0, 0), tileset->tileAt(2));
}

// The unique position must also be recorded by readFrom, not only by setCell: after reading a map
// with the start at (3, 7), a placement at (30, 30) empties (3, 7).
TEST_F(TileMapTest, LoadedUniquePositionIsEmptiedOnPlacement)
{
    TileMap source(50, 50, tileset);
    source.setCell(3, 7, kStartIndex);
    ByteStream *s = createStream(4096);
    ASSERT_TRUE(source.writeTo(s));
    // Writing leaves the position at the end of the stream, so it is rewound before reading.
    seek(s, 0);
    TileMap map(50, 50, tileset);
    ASSERT_TRUE(map.readFrom(s));
    freeStream(s);
    map.setCell(30, 30, kStartIndex);
    EXPECT_EQ(map.getCell(3, 7), 0);
}

TEST_F(TileMapTest, ShiftWrapsContentsAndUniquePositions)
{
    struct Case {
        int dx, dy;
        int column, row;  // where the tile from (0, 0) ends up
    };
    const Case cases[] = {{1, 0, 49, 0}, {-1, 0, 1, 0}, {0, 1, 0, 49}, {0, -1, 0, 1}, {1, 1, 49, 49}};
    for (const Case &c : cases) {
        TileMap map(50, 50, tileset);
        map.setCell(0, 0, kStartIndex);
        map.setCell(5, 5, 2);
        // Contents move by (-dx, -dy) and wrap. For dx = 1, the tile at (0, 0) goes to (49, 0) and
        // the tile at (5, 5) goes to (4, 5), which is (5 - 1 + 50) % 50.
        map.shift(c.dx, c.dy);
        EXPECT_EQ(map.getCell(c.column, c.row), kStartIndex) << c.dx << "," << c.dy;
        EXPECT_EQ(map.getCell((5 - c.dx + 50) % 50, (5 - c.dy + 50) % 50), 2);
        EXPECT_EQ(map.uniqueColumn[kStartIndex], c.column);
        EXPECT_EQ(map.uniqueRow[kStartIndex], c.row);
        // The recorded position follows: a new placement empties the moved cell.
        map.setCell(25, 25, kStartIndex);
        EXPECT_EQ(map.getCell(c.column, c.row), 0);
    }
}

TEST_F(TileMapTest, FindAndCount)
{
    TileMap map(50, 50, tileset);
    // countTileId takes a tile id (19, the star's id), whereas setCell takes an index
    // (kStarIndex).
    EXPECT_EQ(map.countTileId(19), 0);
    map.setCell(4, 9, kStarIndex);
    map.setCell(2, 30, kStarIndex);
    map.setCell(7, 1, 200);  // beyond the tileset: behaves as empty
    EXPECT_EQ(map.countTileId(19), 2);
    int column = -1, row = -1;
    // (2, 30) is found before (4, 9) because the scan goes by column before row.
    ASSERT_TRUE(map.findCell(kStarIndex, &column, &row));
    EXPECT_EQ(column, 2);  // columns first, then rows
    EXPECT_EQ(row, 30);
    EXPECT_FALSE(map.findCell(kFinishIndex, &column, &row));
    EXPECT_EQ(map.tileOrNull(7, 1), nullptr);
}

TEST_F(TileMapTest, CopyIntoCopiesTheCommonArea)
{
    TileMap big(50, 50, tileset);
    big.setCell(1, 1, 2);
    big.setCell(45, 45, 3);
    big.setTint(1, 1, 0.5f, 0.25f, 0.0f);
    TileMap small(10, 10, tileset);
    // Only the overlapping 10 × 10 area is copied: (1, 1) arrives, while (45, 45) lies outside the
    // small map.
    big.copyInto(&small);
    EXPECT_EQ(small.getCell(1, 1), 2);
    EXPECT_EQ(small.countTileId(3), 0);
}

TEST_F(TileMapTest, MapFilesRoundTripAndBadBlocksAreRefused)
{
    TileMap map(50, 50, tileset);
    map.setCell(0, 0, kPortal2bIndex);
    map.setCell(49, 0, 2);
    ASSERT_TRUE(map.save("quick.map"));
    std::string bytes = readFile("quick.map");
    // The file is an 8-byte header followed by one byte per cell: 8 + 50 × 50 = 2508.
    ASSERT_EQ(bytes.size(), 2508u);
    // Cells hold tile ids, not indices: portal2b sits at index 18 but is written as its id, 24.
    // Row-major order puts cell (49, 0) at offset 8 + 49.
    EXPECT_EQ((uint8_t)bytes[8], 24);
    EXPECT_EQ((uint8_t)bytes[8 + 49], 2);

    TileMap back(50, 50, tileset);
    ASSERT_TRUE(back.load("quick.map"));
    EXPECT_EQ(back.getCell(0, 0), kPortal2bIndex);

    // Unknown ids load as empty cells.
    bytes[9] = 100;
    bytes[10] = (char)200;
    writeFile("unknown.map", bytes);
    ASSERT_TRUE(back.load("unknown.map"));
    EXPECT_EQ(back.getCell(1, 0), 0);
    EXPECT_EQ(back.getCell(2, 0), 0);

    // Builds a header with width and height as little-endian 32-bit values, followed by `cells`
    // bytes of 0x01.
    auto block = [](int32_t w, int32_t h, size_t cells) {
        std::string b(8 + cells, '\x01');
        for (int i = 0; i < 4; ++i) {
            b[i] = (char)((uint32_t)w >> (8 * i));
            b[4 + i] = (char)((uint32_t)h >> (8 * i));
        }
        return b;
    };
    struct Case {
        const char *name;
        std::string bytes;
        bool ok;
    };
    // Only "small" is consistent: 3 × 2 = 6 cells. "short" supplies 99 of 100 cells, and
    // "overflow" multiplies to 2^32. "huge" asks for 4,000,000 cells but carries 16 bytes, and "no
    // size" does not even hold a full header.
    const Case cases[] = {
        {"small", block(3, 2, 6), true},
        {"short", block(10, 10, 99), false},
        {"negative", block(-10, 10, 100), false},
        {"zero", block(0, 5, 10), false},
        {"overflow", block(65536, 65536, 16), false},
        {"huge", block(2000, 2000, 16), false},
        {"no size", std::string("\x05\x00", 2), false},
    };
    for (const Case &c : cases) {
        ByteStream *s = wrapStream(c.bytes.data(), (uint32_t)c.bytes.size());
        TileMap m(50, 50, tileset);
        m.setCell(0, 0, 2);
        EXPECT_EQ(m.readFrom(s), c.ok) << c.name;
        // A refused block must leave the map as it was, so readFrom has to check the header before
        // changing anything.
        if (!c.ok) {
            EXPECT_EQ(m.getWidth(), 50) << c.name;
            EXPECT_EQ(m.getCell(0, 0), 2) << c.name;  // unchanged
        }
        freeStream(s);
    }
    LogCapture log("map-missing.log");
    EXPECT_FALSE(back.load("Levels/none.map"));
    EXPECT_TRUE(log.has("Error loading tilemap from : Levels/none.map"));
}

TEST_F(TileMapTest, ValidationCodes)
{
    // Tiles go on row 3 from column 0; `stars` more stars follow on row 5.
    // The cell is where the problem is seen (-1 when it has none).
    const int kStar = 13;  // the fixture's star tile index
    struct Case {
        const char *name;
        std::vector<int> tiles;
        int code;
        int width = 50, height = 50, stars = 0, column = -1, row = -1;
    };
    const int S = kStartIndex, F = kFinishIndex;
    // Traces: "red pair, green exit only" reports code 4 at the green exit's cell (4, 3). "31
    // stars" reports the 31st star at (30, 5). "31 stars, no finish" shows a missing finish
    // outranks the star count. "51 high, nothing else" shows size outranks a missing start. In the
    // "60 wide" case size outranks the 52 stars, and the first star past the edge, (50, 5), is
    // reported. With nothing past the edge, (50, 0) is reported.
    const Case cases[] = {
        {"empty", {}, 1},
        {"start only", {S}, 2},
        {"no portals", {S, F}, 0},
        {"red in only, green broken too", {S, F, kPortal1aIndex, kPortal2aIndex}, 3, 50, 50, 0, 2, 3},
        {"red out only", {S, F, kPortal1bIndex}, 3, 50, 50, 0, 2, 3},
        {"red pair, green exit only", {S, F, kPortal1aIndex, kPortal1bIndex, kPortal2bIndex}, 4, 50, 50, 0, 4, 3},
        {"cyan in only", {S, F, kPortal3aIndex}, 5, 50, 50, 0, 2, 3},
        {"all pairs", {S, F, 14, 15, 16, 17, 18, 19}, 0},
        {"30 stars", {S, F}, 0, 50, 50, 30},
        {"31 stars", {S, F}, kTooManyStars, 50, 50, 31, 30, 5},
        {"31 stars, no finish", {S}, 2, 50, 50, 31},
        {"51 wide, empty past the edge", {S, F}, kLevelTooLarge, 51, 50, 0, 50, 0},
        {"60 wide, a star past the edge", {S, F}, kLevelTooLarge, 60, 50, 52, 50, 5},
        {"51 high, nothing else", {}, kLevelTooLarge, 10, 51, 0, 0, 50},
    };
    ASSERT_EQ(tileset->tileAt(kStar)->id, kStarTileId);
    for (const Case &c : cases) {
        TileMap map(c.width, c.height, tileset);
        int column = 0;
        for (int tile : c.tiles) map.setCell(column++, 3, tile);
        for (int i = 0; i < c.stars; ++i) map.setCell(i, 5, kStar);
        // Preset to 7 so the test can see validateLevel write -1 when there is no cell to report.
        int cell[2] = {7, 7};
        EXPECT_EQ(validateLevel(&map, &cell[0], &cell[1]), c.code) << c.name;
        EXPECT_EQ(cell[0], c.column) << c.name;
        EXPECT_EQ(cell[1], c.row) << c.name;
    }
    EXPECT_STREQ(validationTag(1), "NEED_STARTING_POINT");
    EXPECT_STREQ(validationTag(5), "CYAN_PORTAL_NO_PAIR");
    EXPECT_STREQ(validationTag(kTooManyStars), "TOO_MANY_STARS");
    // Non-zero codes without a tag map to "UNKNOWN_ERROR", while 0 (no problem) has no tag at all.
    EXPECT_STREQ(validationTag(9), "UNKNOWN_ERROR");
    EXPECT_EQ(validationTag(0), nullptr);
}
