// Writing PVR files (52-byte header) from 8-bit RGBA images, with a PVRTC
// 2 and 4 bits-per-pixel encoder. Rows are written in the order given: the
// game draws whole PVR textures flipped, so callers that want an upright
// picture pass it bottom row first (see pvrFlipRows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Builds a whole PVR file in memory. `pixelType` is one of PvrPixelType
// except PVR_RGB555 and the legacy PVRTC codes; PVRTC needs a square
// power-of-two image of at least 8 x 8 (16 x 16 at 2 bpp). With `mipmaps`
// every level down to 1 x 1 is added (box filtered). `hasAlpha` sets the
// alpha mask for PVRTC (uncompressed types take it from the type). False on
// bad arguments.
bool encodePvr(const uint8_t *rgba, uint32_t width, uint32_t height, uint32_t pixelType, bool mipmaps, bool hasAlpha,
               std::vector<uint8_t> *outFile);

// encodePvr, then writeFileAtomic to `path`.
bool writePvrFile(const char *path, const uint8_t *rgba, uint32_t width, uint32_t height, uint32_t pixelType,
                  bool mipmaps, bool hasAlpha);

// PVRTC encoder: `out` receives pvrtcDataSize(width, height, twoBpp) bytes of
// twiddled blocks. Width and height are powers of two; levels smaller than a
// block area are padded by repeating the image (mipmap tails).
size_t pvrtcDataSize(uint32_t width, uint32_t height, bool twoBpp);
void encodePvrtc(const uint8_t *rgba, uint32_t width, uint32_t height, bool twoBpp, bool hasAlpha, uint8_t *out);

// Reverses the row order of a width x height RGBA image in place.
void pvrFlipRows(uint8_t *rgba, uint32_t width, uint32_t height);
