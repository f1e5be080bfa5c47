// PVR texture files: the header, the software decoder of every level and the
// loader that hands the levels to GL (through the stand-ins of GlStub.cpp).
#include "render/PvrLoader.h"

// Levels decoded per input; a header may claim up to 32.
static const uint32_t kLevelsDecoded = 12;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PvrHeader header;
    if (!parsePvrHeader(data, size, &header)) return 0;
    uint32_t levels = (header.flags & PVR_FLAG_MIPMAPS) ? header.mipmapCount + 1 : 1;
    for (uint32_t level = 0; level < levels && level < kLevelsDecoded; ++level) {
        PvrPixels pixels;
        if (!decodePvrLevel(data, size, level, &pixels)) break;
    }
    unsigned name = 0;
    PVRTTextureLoadFromPointer(data, size, &name, &header, true, 0);
    PVRTTextureLoadFromPointer(data, size, &name, nullptr, true, 1);
    return 0;
}
