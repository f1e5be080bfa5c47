// Level files (".qlv"), as read from the slots, downloads and uploads. A level
// that reads is written back and read again: the writer must accept what the
// reader let in.
#include <cstdlib>

#include "FuzzInput.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "util/ByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sourceTileSet();
    ByteStream *stream = wrapStream(data, (uint32_t)size);
    if (!stream) return 0;
    Level level(0);
    const bool read = level.readLevel(stream);
    freeStream(stream);
    if (!read) return 0;
    ByteStream *copy = createStream((uint32_t)size * 2 + 4096);
    if (copy && level.writeLevel(copy)) {
        seek(copy, 0);
        Level again(0);
        if (!again.readLevel(copy)) abort();
    }
    freeStream(copy);
    return 0;
}
