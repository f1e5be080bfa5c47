// campaignindex: writes the campaign's slot index "Levels/campaign.dat" for
// the level files shipped in a game data folder.
//
//   campaignindex --tileset PATH/tileset.xml DIR
//
// Every file "Levels/campaign<n>.qlv" under DIR (n = 0 .. 29) must load and
// carry the level id n + 100; its title becomes line n of the index, and
// slots without a file get an empty line. The index is written by the same
// code the game uses, so the game finds it clean and keeps it as it is.
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SlotList.h"
#include "level/SpecialTiles.h"

static int usage()
{
    fprintf(stderr, "usage: campaignindex --tileset PATH/tileset.xml DIR\n");
    return 2;
}

static bool fileExists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

static RTileSet *loadTileSet(const char *path)
{
    RTileSet *tileset = new RTileSet();
    if (!tileset->loadFromFile(path) || tileset->tileCount() == 0) {
        fprintf(stderr, "campaignindex: cannot read the tileset %s\n", path);
        return nullptr;
    }
    if (!initSpecialTiles(tileset)) {
        fprintf(stderr, "campaignindex: the tileset lacks the star, start or portal1a tile\n");
        return nullptr;
    }
    setCurrentTileSet(tileset);
    return tileset;
}

// Fills the entry of slot n from its file; false when the file is there but
// is no valid campaign level for that slot.
static bool readSlot(int n, SlotEntry *entry)
{
    entry->slot = n;
    entry->empty = true;
    entry->title[0] = '\0';
    char path[64];
    slotPath("campaign", n, path, sizeof(path));
    if (!fileExists(path)) return true;
    Level level(0);
    if (!level.loadLevel(path)) {
        fprintf(stderr, "campaignindex: %s does not load (check %d)\n", path, level.failedCheck);
        return false;
    }
    if (level.levelId != n + kCampaignIdOffset) {
        fprintf(stderr, "campaignindex: %s has level id %d, slot %d needs %d\n", path, level.levelId, n,
                n + kCampaignIdOffset);
        return false;
    }
    entry->empty = false;
    snprintf(entry->title, sizeof(entry->title), "%s", level.title.c_str());
    return true;
}

int main(int argc, char **argv)
{
    if (argc != 4 || strcmp(argv[1], "--tileset") != 0) return usage();
    // The tileset path may be relative to where the tool was started.
    if (!loadTileSet(argv[2])) return 1;
    if (chdir(argv[3]) != 0) {
        fprintf(stderr, "campaignindex: no folder %s\n", argv[3]);
        return 1;
    }
    SlotEntry entries[kCampaignSlots];
    int filled = 0;
    for (int n = 0; n < kCampaignSlots; ++n) {
        if (!readSlot(n, &entries[n])) return 1;
        if (!entries[n].empty) ++filled;
    }
    if (!writeIndex("campaign", entries, kCampaignSlots)) return 1;
    printf("Levels/campaign.dat: %d of %d slots filled\n", filled, kCampaignSlots);
    return 0;
}
