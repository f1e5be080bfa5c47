// Tileset descriptors (XML), as the game and the server read them.
#include "level/RTileSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RTileSet tileset;
    if (tileset.loadFromText((const char *)data, size, "fuzz")) {
        tileset.findTile("ball");
        AtlasCell cells[16];
        tileset.walkAtlas(1024, 1024, 16, cells);
    }
    return 0;
}
