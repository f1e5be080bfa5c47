/*
 * Exercises RTileSet loading from descriptor text: packing attribute bits and applying their
 * defaults, reading per-tile attributes with their fallbacks, and enforcing limits on text length
 * and tile id. Further tests check the logged failure messages and survival of truncated, random
 * and cut UTF-8 input. The last tests follow the atlas walk for each orientation and the special
 * tiles appended by initSpecialTiles. The parse helper returns a heap tileset that the caller
 * deletes, and a failed load leaves tileCount at 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/LevelFixture.h"
#include "level/RTileSet.h"

static RTileSet *parse(const std::string &text)
{
    // The load result is not returned; callers check tileCount and the log instead.
    RTileSet *tileset = new RTileSet();
    tileset->loadFromText(text.data(), text.size(), "test");
    return tileset;
}

TEST(TileSet, PackAttributeBitsPutsSlotZeroHighest)
{
    // There are eight slots with slot 0 as the high bit, and any non-zero argument sets its bit.
    // For example, (1, 1, 0, 0, 0, 0, 1, -1) gives 0x80 | 0x40 | 0x02 | 0x01 = 0xC3.
    EXPECT_EQ(packAttributeBits(1, 0, 0, 0, 0, 0, 0, 0), 0x80);
    EXPECT_EQ(packAttributeBits(0, 0, 0, 0, 0, 0, 0, 5), 0x01);
    EXPECT_EQ(packAttributeBits(1, 1, 0, 0, 0, 0, 1, -1), 0xC3);
}

TEST(TileSet, TileAttributesAndAttributeBits)
{
    RTileSet *t = parse("<tileset>"
                        "<attributeBits><A default=\"0\"/><B default=\"yes\"/><C/><A default=\"1\"/></attributeBits>"
                        "<tile id=\"1\" tag=\"bits\"><A bit=\"1\"/></tile>"
                        "<tile id=\"2\" tag=\"typed\" type=\"5\"><A bit=\"1\"/></tile>"
                        "<tile id=\"3\" tag=\"unknown\"><Z bit=\"1\"/><C bit=\"1\"/></tile>"
                        "<tile id=\"4\" tag=\"plain\" otype=\"1\" object=\"2\" friction=\"0.25\" crop=\"0.05\" "
                        "unique=\"3\" repr=\"xyz\" density=\"oops\"/>"
                        "<tile id=\"5\" tag=\"typed\"/>"
                        "</tileset>");
    ASSERT_EQ(t->tileCount(), 5);
    // A set by its child, B and the second A slot (3) by their defaults.
    EXPECT_EQ(t->tileAt(1)->type, 0xC0 | 0x10);
    // An explicit type attribute replaces the bits entirely, so the A child is ignored.
    EXPECT_EQ(t->tileAt(2)->type, 5);
    // Z is not registered; C is bit 5; the repeated A keeps slot 0, slot 3 default 1.
    EXPECT_EQ(t->tileAt(3)->type, 0x40 | 0x20 | 0x10);
    RTile *plain = t->findTile("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->otype, 1);
    EXPECT_EQ(plain->object, 2);
    EXPECT_FLOAT_EQ(plain->friction, 0.25f);
    EXPECT_FLOAT_EQ(plain->crop, 0.05f);
    EXPECT_FLOAT_EQ(plain->density, 0.0005f);  // unreadable value keeps the default
    EXPECT_FLOAT_EQ(plain->elasticity, 0.1f);
    EXPECT_TRUE(plain->unique);
    // Only the first character of repr is kept.
    EXPECT_EQ(plain->repr, 'x');
    EXPECT_EQ(plain->type, 0);  // neither type nor children: the defaults are not applied
    // Two tiles with one tag: both listed, the first found.
    EXPECT_EQ(t->findTile("typed"), t->tileAt(2));
    EXPECT_EQ(t->findTile(""), nullptr);
    EXPECT_EQ(t->findTile("none"), nullptr);
    delete t;
}

TEST(TileSet, LongTextsAreCutAndBadIdsRefused)
{
    LogCapture log("tileset-ids.log");
    std::string longTag(40, 'g'), longName(80, 'n'), longFile(100, 'f');
    RTileSet *t = parse("<tileset>"
                        "<tile id=\"0\" tag=\"zero\"/>"
                        "<tile id=\"128\" tag=\"big\"/>"
                        "<tile tag=\"noid\"/>"
                        "<tile id=\"127\" tag=\"" +
                        longTag + "\" name=\"" + longName + "\" fileName=\"" + longFile +
                        "\"/>"
                        "</tileset>");
    // Ids 0 and 128 are refused with a log line, and the tile without an id is dropped. The one
    // tile left, id 127, becomes index 1, since indices start at 1.
    ASSERT_EQ(t->tileCount(), 1);
    RTile *tile = t->tileAt(1);
    EXPECT_EQ(tile->id, 127);
    // The texts are cut to 15, 31 and 63 characters, matching the tag, name and fileName limits.
    EXPECT_EQ(std::string(tile->tag), std::string(15, 'g'));
    EXPECT_EQ(std::string(tile->name), std::string(31, 'n'));
    EXPECT_EQ(std::string(tile->fileName), std::string(63, 'f'));
    std::string text = log.text();
    EXPECT_NE(text.find("\"zero\" refused"), std::string::npos);
    EXPECT_NE(text.find("\"big\" refused"), std::string::npos);
    delete t;
}

TEST(TileSet, FailuresLogTheirMessages)
{
    struct Case {
        std::string text;
        const char *message;
    };
    // Unterminated XML and empty text both report a parse failure naming the source "test".
    // Well-formed XML with another root reports missing tileset data.
    const Case cases[] = {
        {"<tileset><tile id=\"1\"", "XML parsing failed on file : test"},
        {"<other/>", "XML file doesn't contain tileset data"},
        {"", "XML parsing failed on file : test"},
    };
    for (const Case &c : cases) {
        LogCapture log("tileset-fail.log");
        RTileSet *t = parse(c.text);
        EXPECT_EQ(t->tileCount(), 0);
        EXPECT_TRUE(log.has(c.message)) << c.text;
        delete t;
    }
    LogCapture log("tileset-missing.log");
    // A null text with a path makes the constructor look for the file, and it logs the path it
    // could not find.
    RTileSet missing(nullptr, "media/no-such-tileset.xml");
    EXPECT_EQ(missing.tileCount(), 0);
    EXPECT_TRUE(log.has("Tileset XML descriptor not found : media/no-such-tileset.xml"));
}

TEST(TileSet, RandomAndTruncatedDescriptorsAreSurvived)
{
    const std::string good = fixtureDescriptor();
    for (size_t n = 0; n < good.size(); n += 7) {
        RTileSet *t = parse(good.substr(0, n));
        // No prefix of the fixture can yield more than its 14 tiles.
        EXPECT_LE(t->tileCount(), 14);
        delete t;
    }
    std::mt19937 random(99);
    for (int round = 0; round < 100; ++round) {
        std::string bytes = "<tileset>";
        size_t n = random() % 2000;
        for (size_t i = 0; i < n; ++i) bytes += (char)random();
        RTileSet *t = parse(bytes);
        // Whatever survives random bytes must still respect the id range 1 to 127.
        for (int i = 1; i <= t->tileCount(); ++i) {
            EXPECT_GE(t->tileAt(i)->id, 1);
            EXPECT_LE(t->tileAt(i)->id, 127);
        }
        delete t;
    }
}

// Inputs that once crashed the XML reader: an empty `default` value, and a
// UTF-8 text that ends inside a multi-byte character. The text is handed over
// in a block of exactly its length so the sanitizer build sees any read past it.
TEST(TileSet, EmptyDefaultsAndCutCharactersAreSurvived)
{
    RTileSet *t = parse("<tileset><attributeBits><a default=\"\"/><b default=\"TRUE\"/></attributeBits>"
                        "<tile id=\"1\" tag=\"x\"><a bit=\"0\"/></tile></tileset>");
    // An empty default reads as 0 and "TRUE" as 1; tile x clears slot 0 explicitly, leaving b's
    // default bit, 0x40.
    EXPECT_EQ(t->attributeDefault[0], 0);
    EXPECT_EQ(t->attributeDefault[1], 1);
    ASSERT_EQ(t->tileCount(), 1);
    EXPECT_EQ(t->tileAt(1)->type, 0x40);
    delete t;

    const std::string bom = "\xEF\xBB\xBF";
    const std::string cut[] = {bom + "<tileset>\xF0", bom + "<tileset>\xF0\x9F\x98", "<tileset>\xE2\x82",
                               bom + "<tileset name=\"\xC3", bom + "<tileset><tile id=\"1\"/>\xF0"};
    for (const std::string &text : cut) {
        std::unique_ptr<char[]> exact(new char[text.size()]);
        memcpy(exact.get(), text.data(), text.size());
        RTileSet tileset;
        // Even the text with a complete tile before the cut character fails, and the count is 0: a
        // failed load keeps no tiles.
        EXPECT_FALSE(tileset.loadFromText(exact.get(), text.size(), "cut")) << text;
        EXPECT_EQ(tileset.tileCount(), 0);
    }
}

// Walks for each orientation: the first cells visited, in order.
TEST(TileSet, AtlasWalkFollowsOrientation)
{
    struct Case {
        const char *orientation;
        int atlasW, atlasH;
        std::vector<AtlasCell> cells;
    };
    // Cells are 64 pixels. "ld" on a 300-wide atlas fits four columns, so it starts at 300 - 64 =
    // 236 and steps left; the 44 pixels left over are unused. "dr" fills a 192-high column of
    // three cells before moving right. "ul" starts bottom-right and wraps after four cells.
    const Case cases[] = {
        {"rd", 256, 256, {{0, 0}, {64, 0}, {128, 0}, {192, 0}, {0, 64}}},
        {"ld", 300, 128, {{236, 0}, {172, 0}, {108, 0}, {44, 0}, {236, 64}}},
        {"dr", 128, 192, {{0, 0}, {0, 64}, {0, 128}, {64, 0}, {64, 64}}},
        {"ul", 128, 128, {{64, 64}, {64, 0}, {0, 64}, {0, 0}, {64, 64}}},
    };
    for (const Case &c : cases) {
        RTileSet *t = parse(std::string("<tileset orientation=\"") + c.orientation + "\"/>");
        std::vector<AtlasCell> out(c.cells.size());
        ASSERT_EQ(t->walkAtlas(c.atlasW, c.atlasH, (int)out.size(), out.data()), (int)out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].x, c.cells[i].x) << c.orientation << " cell " << i;
            EXPECT_EQ(out[i].y, c.cells[i].y) << c.orientation << " cell " << i;
        }
        delete t;
    }

    // 17 tiles on a 4 x 4 atlas: the 17th wraps back to the top-left cell.
    RTileSet *rd = parse("<tileset orientation=\"rd\"/>");
    AtlasCell cells[17];
    ASSERT_EQ(rd->walkAtlas(256, 256, 17, cells), 17);
    EXPECT_EQ(cells[15].x, 192);
    EXPECT_EQ(cells[15].y, 192);
    EXPECT_EQ(cells[16].x, 0);
    EXPECT_EQ(cells[16].y, 0);
    // A 32-pixel-wide atlas cannot hold one 64-pixel cell, so nothing is walked.
    EXPECT_EQ(rd->walkAtlas(32, 256, 3, cells), 0);  // no whole cell
    delete rd;
}

TEST(TileSet, SpecialTilesCompleteTheFixture)
{
    RTileSet *t = makeFixtureTileSet();
    // The 14 loaded tiles plus the 5 appended portals give kFullTileCount.
    ASSERT_EQ(t->tileCount(), kFullTileCount);
    RTile *exit3 = t->findTile("portal3b");
    ASSERT_NE(exit3, nullptr);
    EXPECT_EQ(exit3, t->tileAt(19));
    EXPECT_EQ(exit3->id, 25);
    EXPECT_STREQ(exit3->name, "Portal C-out");
    EXPECT_EQ(exit3->repr, '>');
    EXPECT_TRUE(exit3->unique);
    EXPECT_EQ(exit3->specDraw, 1);
    const char *order[] = {"portal2a", "portal3a", "portal1b", "portal2b", "portal3b"};
    // The appended portals take indices 15 to 19 and ids 21 to 25, in this fixed order.
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(t->tileAt(15 + i)->tag, order[i]);
        EXPECT_EQ(t->tileAt(15 + i)->id, 21 + i);
    }
    EXPECT_TRUE(t->tileAt(kStartIndex)->unique);
    EXPECT_FLOAT_EQ(t->tileAt(kStartIndex)->colour[1], 0.0f);
    EXPECT_FLOAT_EQ(t->tileAt(kStarIndex)->colour[2], 0.2f);
    // makeFixtureTileSet made this tileset current, so the pointer is cleared before the delete.
    setCurrentTileSet(nullptr);
    delete t;

    for (const char *missing : {"star", "start", "portal1a"}) {
        std::string text = fixtureDescriptor();
        std::string tag = std::string("tag=\"") + missing + "\"";
        text.replace(text.find(tag), tag.size(), "tag=\"gone\"");
        RTileSet *broken = parse(text);
        // The capture starts after parse, so only messages from initSpecialTiles are checked.
        LogCapture log(std::string("special-") + missing + ".log");
        EXPECT_FALSE(initSpecialTiles(broken)) << missing;
        EXPECT_TRUE(log.has(std::string("\"") + missing + "\"")) << missing;
        // When a required tag is missing, initSpecialTiles fails before appending anything, and
        // the count stays at 14.
        EXPECT_EQ(broken->tileCount(), 14);
        delete broken;
    }
}
