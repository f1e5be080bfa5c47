// Replay files as the game, the tool and the server read them. A file that
// decodes is encoded again, and that must decode to the same replay.
#include <cstdlib>
#include <vector>

#include "play/ReplayFile.h"

static bool same(const Replay &a, const Replay &b)
{
    return a.levelChecksum == b.levelChecksum && a.logicVersion == b.logicVersion && a.frameRate == b.frameRate &&
           a.flags == b.flags && a.sensitivity == b.sensitivity && a.frames == b.frames;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Replay replay;
    if (!decodeReplay(data, size, replay)) return 0;
    std::vector<uint8_t> bytes;
    if (!encodeReplay(replay, bytes)) abort();
    Replay again;
    if (!decodeReplay(bytes.data(), bytes.size(), again) || !same(replay, again)) abort();
    // Runs are merged when written, so the file never grows.
    if (bytes.size() > size) abort();
    return 0;
}
