// PVR texture files: header parsing, software decoding of every level to
// 8-bit RGBA (including PVRTC 2 and 4 bits per pixel), and the GL upload.
//
// The pure part (parsePvrHeader, pvrLevelSize, decodePvrLevel, decodePvrtc)
// needs no GL context. PVRTTextureLoadFromPointer creates a GL texture and
// needs a current context. Every function takes the length of the data it
// reads and refuses headers or levels that would run past the end.
// Messages of the loader are printed to standard output, one line each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixel type codes (low 8 bits of the header flags).
enum PvrPixelType : uint32_t {
    PVR_PVRTC2_LEGACY = 0x0C,  // PVRTC 2 bpp, old code
    PVR_PVRTC4_LEGACY = 0x0D,  // PVRTC 4 bpp, old code
    PVR_RGBA4444 = 0x10,
    PVR_RGBA5551 = 0x11,
    PVR_RGBA8888 = 0x12,
    PVR_RGB565 = 0x13,
    PVR_RGB555 = 0x14,  // never loaded
    PVR_RGB888 = 0x15,
    PVR_I8 = 0x16,    // intensity
    PVR_AI88 = 0x17,  // intensity + alpha
    PVR_PVRTC2 = 0x18,
    PVR_PVRTC4 = 0x19,
    PVR_BGRA8888 = 0x1A,
    PVR_A8 = 0x1B,
};

// Header flag bits above the pixel type.
enum : uint32_t {
    PVR_FLAG_MIPMAPS = 0x100,   // mipmap levels follow level 0
    PVR_FLAG_TWIDDLED = 0x200,  // data in Morton order (PVRTC only)
    PVR_FLAG_CUBEMAP = 0x1000,  // six surfaces
};

const uint32_t PVR_MAGIC = 0x21525650;    // "PVR!" read as a little-endian word
const uint32_t PVR_HEADER_SIZE = 52;      // current header
const uint32_t PVR_OLD_HEADER_SIZE = 44;  // legacy header without magic and surface count

// The thirteen little-endian header words, in file order.
struct PvrHeader {
    uint32_t headerSize;    // 52, or 44 for a legacy header
    uint32_t height;        // level 0, pixels
    uint32_t width;         // level 0, pixels
    uint32_t mipmapCount;   // levels below level 0
    uint32_t flags;         // pixel type in bits 0-7, PVR_FLAG_* above
    uint32_t dataSize;      // bytes of one surface (all its levels)
    uint32_t bitsPerPixel;  // 2, 4, 8, 16, 24 or 32
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;     // non-zero: the image has alpha
    uint32_t magic;         // PVR_MAGIC
    uint32_t surfaceCount;  // surfaces in the file
};

// Decoded pixels of one level: width x height RGBA bytes, rows in file order.
struct PvrPixels {
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> rgba;
};

// Reads and checks the header of a file of `size` bytes. On success `out`
// holds the header in its current form: magic set, surface count the one used
// (6 for a cube map, else 1 when the file gives none). A legacy header prints
// the "old pvr" warning; a bad or truncated one prints "not a valid pvr".
bool parsePvrHeader(const void *data, size_t size, PvrHeader *out);

inline uint32_t pvrPixelType(const PvrHeader &h) { return h.flags & 0xFF; }
bool pvrIsCompressed(uint32_t pixelType);

// Bytes of mipmap level `level` (0 = full size); PVRTC levels are padded to
// whole blocks (at least 16 x 8 pixels for 2 bpp, 8 x 8 for 4 bpp).
size_t pvrLevelSize(const PvrHeader &h, uint32_t level);

// Decodes level `level` of surface 0 to RGBA (intensity and alpha-only types
// expand to grey / white). False, with a printed line, for unsupported types
// and for data that ends too early.
bool decodePvrLevel(const void *data, size_t size, uint32_t level, PvrPixels *out);

// PVRTC (version 1) to RGBA: `blocks` holds the twiddled 64-bit blocks of a
// width x height image (powers of two) padded as pvrLevelSize says; `out`
// receives width x height x 4 bytes. Rectangular grids use Morton order over
// the smaller side with the longer side's remaining bits above it.
void decodePvrtc(const uint8_t *blocks, uint32_t width, uint32_t height, bool twoBpp, uint8_t *out);

// Creates a GL texture from a PVR file in memory (needs a current context).
//   data, size: the whole file; dataPointer/dataSize: optional separate pixel
//   data (null: the data follows the header).
//   outTextureName: set to 0 first, receives the texture name on success.
//   outHeader: optional, receives the header in its current form.
//   allowDecompress: decode PVRTC in software when the GL lacks PVRTC.
//   loadFromLevel: levels above it are skipped; level n goes to GL level
//   n - loadFromLevel.
// Returns false after one printed line on any failure.
bool PVRTTextureLoadFromPointer(const void *data, size_t size, unsigned int *outTextureName, PvrHeader *outHeader,
                                bool allowDecompress, uint32_t loadFromLevel, const void *dataPointer = nullptr,
                                size_t dataSize = 0);
