// Replay files as the game, the tool and the server read them. A file that
// decodes is encoded again, and that must decode to the same replay. Each
// input is read as it is and once more with its checksum made right, so
// that the runs behind the checksum are explored too.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "play/ReplayFile.h"

static bool same(const Replay &a, const Replay &b)
{
    return a.levelChecksum == b.levelChecksum && a.logicVersion == b.logicVersion && a.frameRate == b.frameRate &&
           a.flags == b.flags && a.sensitivity == b.sensitivity && a.frames == b.frames;
}

static void decodeAndAgain(const uint8_t *data, size_t size)
{
    Replay replay;
    if (!decodeReplay(data, size, replay)) return;
    std::vector<uint8_t> bytes;
    if (!encodeReplay(replay, bytes)) abort();
    Replay again;
    if (!decodeReplay(bytes.data(), bytes.size(), again) || !same(replay, again)) abort();
    // Runs are merged and empty parts left out when written: never longer.
    if (bytes.size() > size) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    decodeAndAgain(data, size);
    if (size < 4) return 0;
    std::vector<uint8_t> sealed(data, data + size);
    const uint32_t sum = replayChecksum(sealed.data(), size - 4);
    for (int i = 0; i < 4; ++i) sealed[size - 4 + i] = (uint8_t)(sum >> (8 * i));
    decodeAndAgain(sealed.data(), sealed.size());
    return 0;
}
