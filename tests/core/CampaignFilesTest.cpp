// Every campaign level of the release data reads with the game's tileset,
// passes validation and writes back to the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "TestUtil.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SlotList.h"
#include "level/SpecialTiles.h"
#include "level/Validation.h"
#include "util/ArchiveFS.h"
#include "util/ByteStream.h"

namespace {

// The tileset the game reads from its archives, with the special tiles.
RTileSet *gameTileSet()
{
    for (const char *archive : {"quillo-data-1.pk7", "quillo-data-2.pk7", "quillo-arm-patch-2.pk7"})
        EXPECT_TRUE(ArchiveFS::mount(dataPath(archive).c_str())) << archive;
    RTileSet *tileset = new RTileSet(nullptr, "media/tileset.xml");
    ArchiveFS::unmountAll();
    EXPECT_TRUE(initSpecialTiles(tileset));
    return tileset;
}

}  // namespace

TEST(CampaignFiles, EveryLevelReadsValidatesAndWritesBackByteForByte)
{
    RTileSet *tileset = gameTileSet();
    ASSERT_EQ(tileset->tileCount(), kFullTileCount);
    setCurrentTileSet(tileset);
    for (int slot = 0; slot < kCampaignSlots; ++slot) {
        const std::string path = dataPath("Levels/campaign" + std::to_string(slot) + ".qlv");
        SCOPED_TRACE(path);
        const std::string file = readFile(path);
        ASSERT_FALSE(file.empty());
        Level level(0);
        ASSERT_TRUE(level.loadLevel(path.c_str())) << "failed check " << level.failedCheck;
        EXPECT_EQ(validateLevel(level.map), kLevelPlayable);
        ByteStream *out = createStream(kLevelFileCapacity);
        ASSERT_TRUE(level.writeLevel(out));
        EXPECT_EQ(std::string((const char *)out->data, out->size), file);
        freeStream(out);
    }
    setCurrentTileSet(nullptr);
    delete tileset;
}
