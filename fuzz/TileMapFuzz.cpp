// Tile map blocks (width, height, one tile id per cell), as stored in level
// files and by the editor. A block that reads is written and read back to the
// same cells.
#include <cstdlib>

#include "FuzzInput.h"
#include "level/TileMap.h"
#include "util/ByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RTileSet *tileset = sourceTileSet();
    ByteStream *stream = wrapStream(data, (uint32_t)size);
    if (!stream) return 0;
    TileMap map(1, 1, tileset);
    const bool read = map.readFrom(stream);
    freeStream(stream);
    if (!read) return 0;
    ByteStream *copy = createStream((uint32_t)size + 16);
    if (copy && map.writeTo(copy)) {
        seek(copy, 0);
        TileMap again(1, 1, tileset);
        if (!again.readFrom(copy) || again.getWidth() != map.getWidth() || again.getHeight() != map.getHeight())
            abort();
        for (int row = 0; row < map.getHeight(); ++row)
            for (int column = 0; column < map.getWidth(); ++column)
                if (again.getCell(column, row) != map.getCell(column, row)) abort();
    }
    freeStream(copy);
    return 0;
}
