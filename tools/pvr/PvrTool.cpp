// pvr: inspects PVR texture files with the game's own loader.
//   pvr info FILE          prints the header fields
//   pvr decode FILE OUT    writes level 0 as an RGBA PNG (rows in file order)
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/PvrLoader.h"
#include "toolkit/PngWriter.h"

namespace {

// Appends the file's bytes to *out in 64 KiB chunks until fread returns 0, without clearing *out
// first. The result is false only when the file cannot be opened or the stream's error flag is
// set, so an empty file gives true with nothing appended.
bool readWholeFile(const char *path, std::vector<uint8_t> *out)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) out->insert(out->end(), chunk, chunk + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

const char *typeName(uint32_t type)
{
    // The legacy and newer codes of each PVRTC rate share one label, and any pixel type not listed
    // here prints as "unknown".
    switch (type) {
    case PVR_PVRTC2_LEGACY:
    case PVR_PVRTC2:
        return "PVRTC 2bpp";
    case PVR_PVRTC4_LEGACY:
    case PVR_PVRTC4:
        return "PVRTC 4bpp";
    case PVR_RGBA4444:
        return "RGBA 4444";
    case PVR_RGBA5551:
        return "RGBA 5551";
    case PVR_RGBA8888:
        return "RGBA 8888";
    case PVR_RGB565:
        return "RGB 565";
    case PVR_RGB555:
        return "RGB 555";
    case PVR_RGB888:
        return "RGB 888";
    case PVR_I8:
        return "I 8";
    case PVR_AI88:
        return "AI 88";
    case PVR_BGRA8888:
        return "BGRA 8888";
    case PVR_A8:
        return "A 8";
    default:
        return "unknown";
    }
}

// Prints to stdout and returns 1 when parsePvrHeader rejects the bytes; main then reports the file
// as unusable, so nothing more is printed here.
int info(const std::vector<uint8_t> &file)
{
    PvrHeader h;
    if (!parsePvrHeader(file.data(), file.size(), &h)) return 1;
    std::printf("header size   %u\n", h.headerSize);
    std::printf("width         %u\n", h.width);
    std::printf("height        %u\n", h.height);
    std::printf("mipmaps       %u\n", h.mipmapCount);
    // Each flag suffix starts with ", ", so any set flags follow the type name in one list. For
    // example, a file with the mipmap and twiddled bits prints "(type 0x.. NAME, mipmapped,
    // twiddled)".
    std::printf("flags         0x%08X (type 0x%02X %s%s%s%s)\n", h.flags, pvrPixelType(h), typeName(pvrPixelType(h)),
                (h.flags & PVR_FLAG_MIPMAPS) ? ", mipmapped" : "", (h.flags & PVR_FLAG_TWIDDLED) ? ", twiddled" : "",
                (h.flags & PVR_FLAG_CUBEMAP) ? ", cube map" : "");
    std::printf("data size     %u\n", h.dataSize);
    std::printf("bits/pixel    %u\n", h.bitsPerPixel);
    std::printf("masks         r 0x%08X g 0x%08X b 0x%08X a 0x%08X\n", h.redMask, h.greenMask, h.blueMask, h.alphaMask);
    std::printf("surfaces      %u\n", h.surfaceCount);
    std::printf("file size     %zu\n", file.size());
    return 0;
}

int decode(const std::vector<uint8_t> &file, const char *outPath)
{
    PvrPixels pixels;
    // Only mip level 0 is decoded. On failure this returns 1 without a message of its own, and
    // main prints the general one.
    if (!decodePvrLevel(file.data(), file.size(), 0, &pixels)) return 1;
    // The PNG size comes from the decoded pixels, not from the header fields.
    if (!writePng(outPath, pixels.rgba.data(), pixels.width, pixels.height)) {
        std::fprintf(stderr, "pvr: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: pvr info FILE\n       pvr decode FILE OUT.png\n");
    // Status 2 marks a wrong command line, while 1 means a read, parse or write failure.
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return usage();
    // Each command needs an exact argument count, so "info FILE EXTRA" or "decode FILE" falls
    // through to usage.
    const bool isInfo = std::strcmp(argv[1], "info") == 0 && argc == 3;
    const bool isDecode = std::strcmp(argv[1], "decode") == 0 && argc == 4;
    if (!isInfo && !isDecode) return usage();
    std::vector<uint8_t> file;
    if (!readWholeFile(argv[2], &file)) {
        std::fprintf(stderr, "pvr: cannot read %s\n", argv[2]);
        return 1;
    }
    // argv[3] is read only on the decode path, where argc == 4 was required.
    int rc = isInfo ? info(file) : decode(file, argv[3]);
    if (rc != 0) std::fprintf(stderr, "pvr: %s is not a usable PVR file\n", argv[2]);
    return rc;
}
