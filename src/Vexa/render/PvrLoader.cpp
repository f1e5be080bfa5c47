/*
 * Reads PVR texture files from memory, either into 8-bit RGBA on the CPU or into a GL texture.
 * Both paths first parse the header, then check the pixel type and PVRTC block layout. Next they
 * confirm that the needed levels fit in the bytes given, using pvrLevelSize as the single measure
 * of a level's size. decodePvrLevel expands one level of surface 0 pixel by pixel or through
 * decodePvrtc. PVRTTextureLoadFromPointer picks a GL upload path per pixel type and uploads every
 * surface and level from loadFromLevel down. Every failure prints one line through say.
 */
#include "render/PvrLoader.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdio>
#include <cstring>

#include "platform/Video.h"

#ifndef GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
#define GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG 0x8C00
#define GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG 0x8C01
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif
#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

namespace {

const char *const kPrefix = "PVRTTextureLoadFromPointer";
// Largest side accepted; keeps every size computation far from overflow.
const uint32_t kMaxSide = 16384;
// Capping mipmapCount at 31 keeps levelCount's + 1 from wrapping and keeps every level shift below
// 32.
const uint32_t kMaxMipmaps = 31;

// The loader's messages go to standard output, one line each.
void say(const char *text)
{
    std::printf("%s %s\n", kPrefix, text);
    std::fflush(stdout);
}

// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more does not
// shift into a signed int's sign bit.
uint32_t readWord(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Bits per pixel the pixel type really occupies (0: not loadable). Sizes are
// computed from this, not from the header's own bit count, so a header that
// understates it cannot make a reader run past the data.
uint32_t typeBits(uint32_t type)
{
    switch (type) {
    case PVR_PVRTC2_LEGACY:
    case PVR_PVRTC2:
        return 2;
    case PVR_PVRTC4_LEGACY:
    case PVR_PVRTC4:
        return 4;
    case PVR_RGBA4444:
    case PVR_RGBA5551:
    case PVR_RGB565:
    case PVR_AI88:
        return 16;
    case PVR_RGBA8888:
    case PVR_BGRA8888:
        return 32;
    case PVR_RGB888:
        return 24;
    case PVR_I8:
    case PVR_A8:
        return 8;
    default:
        return 0;
    }
}

bool isTwoBpp(uint32_t type) { return type == PVR_PVRTC2 || type == PVR_PVRTC2_LEGACY; }

// Halves `size` once per level and never returns less than 1. Example: 100 at level 3 gives 12; 1
// at level 5 gives 0, which becomes 1.
uint32_t levelDim(uint32_t size, uint32_t level)
{
    uint32_t v = level < 32 ? size >> level : 0;
    return v ? v : 1;
}

// Checks the twiddle flag and that the pixel type is one the loader reads;
// prints the failure line.
bool checkPixelType(uint32_t type, uint32_t flags)
{
    // Only the current PVRTC codes may be twiddled. The legacy PVRTC codes and every uncompressed
    // type must be stored untwiddled.
    if ((flags & PVR_FLAG_TWIDDLED) && type != PVR_PVRTC2 && type != PVR_PVRTC4) {
        say("failed: texture should be untwiddled.");
        return false;
    }
    // RGB555 is tested before typeBits so that it gets its own message; typeBits would return 0
    // for it as well.
    if (type == PVR_RGB555) {
        say("failed: pixel type OGL_RGB_555 not supported.");
        return false;
    }
    if (typeBits(type) == 0) {
        say("failed: pixel type not supported.");
        return false;
    }
    return true;
}

bool isPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// PVRTC blocks are laid out in Morton order, which only covers power-of-two
// block grids; other sizes would index past the data.
bool blockLayoutValid(const PvrHeader &h)
{
    // Uncompressed types always pass. PVRTC passes only when both sides are powers of two, e.g. 64
    // x 32 passes and 48 x 32 fails.
    if (!pvrIsCompressed(pvrPixelType(h)) || (isPowerOfTwo(h.width) && isPowerOfTwo(h.height))) return true;
    say("failed: not a valid pvr.");
    return false;
}

// Bytes from the start of surface data to the end of `levels` levels.
bool levelsFit(const PvrHeader &h, uint32_t levels, size_t available)
{
    // Stops at the first level whose running total passes `available`, so later levels are never
    // summed once the data is known to be too short.
    size_t total = 0;
    for (uint32_t level = 0; level < levels; ++level) {
        total += pvrLevelSize(h, level);
        if (total > available) return false;
    }
    return true;
}

// Without the mipmap flag, mipmapCount is ignored and only level 0 counts.
uint32_t levelCount(const PvrHeader &h) { return (h.flags & PVR_FLAG_MIPMAPS) ? h.mipmapCount + 1 : 1; }

// `src` holds exactly the bytes of one pixel of `type`: one byte for I8 and
// A8, so the second byte is read only for the wider types.
void expandPixel(uint32_t type, const uint8_t *src, uint8_t *dst)
{
    const bool wide = type != PVR_I8 && type != PVR_A8;
    // Words are little-endian: the first byte is the low half.
    uint32_t v = src[0] | (wide ? src[1] << 8 : 0);
    switch (type) {
    case PVR_RGBA4444:
        // Multiplying by 17 maps a nibble onto 0..255 exactly: 0xF becomes 255 and 0x8 becomes
        // 136.
        dst[0] = ((v >> 12) & 0xF) * 17;
        dst[1] = ((v >> 8) & 0xF) * 17;
        dst[2] = ((v >> 4) & 0xF) * 17;
        dst[3] = (v & 0xF) * 17;
        break;
    case PVR_RGBA5551:
        // Rounds 5 bits to the nearest 8-bit value: 31 gives (7905 + 15) / 31 = 255, and 16 gives
        // 4095 / 31 = 132.
        dst[0] = (((v >> 11) & 0x1F) * 255 + 15) / 31;
        dst[1] = (((v >> 6) & 0x1F) * 255 + 15) / 31;
        dst[2] = (((v >> 1) & 0x1F) * 255 + 15) / 31;
        dst[3] = (v & 1) ? 255 : 0;
        break;
    case PVR_RGB565:
        dst[0] = (((v >> 11) & 0x1F) * 255 + 15) / 31;
        dst[1] = (((v >> 5) & 0x3F) * 255 + 31) / 63;
        dst[2] = ((v & 0x1F) * 255 + 15) / 31;
        dst[3] = 255;
        break;
    case PVR_RGBA8888:
        // The bytes are already in R, G, B, A order.
        std::memcpy(dst, src, 4);
        break;
    case PVR_BGRA8888:
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = src[3];
        break;
    case PVR_RGB888:
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 255;
        break;
    case PVR_I8:
        dst[0] = dst[1] = dst[2] = src[0];
        dst[3] = 255;
        break;
    case PVR_AI88:
        dst[0] = dst[1] = dst[2] = src[0];
        dst[3] = src[1];
        break;
    case PVR_A8:
        dst[0] = dst[1] = dst[2] = 255;
        dst[3] = src[0];
        break;
    default:
        std::memset(dst, 0, 4);
    }
}

// How chooseUpload sends a level to GL. It is either compressed, decoded, or a plain glTexImage2D
// of the file bytes when both flags are false.
struct GlUpload {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    bool compressed;  // PVRTC through glCompressedTexImage2D
    bool decode;      // PVRTC decoded in software
};

// On false, `up` is partly written and must not be used.
bool chooseUpload(const PvrHeader &h, bool allowDecompress, GlUpload *up)
{
    const uint32_t type = pvrPixelType(h);
    up->compressed = up->decode = false;
    up->type = GL_UNSIGNED_BYTE;
    if (pvrIsCompressed(type)) {
        bool two = isTwoBpp(type);
        // With native PVRTC the blocks go up as they are. The header's alpha mask picks the RGBA
        // or RGB variant.
        if (hasGLExtension("GL_IMG_texture_compression_pvrtc")) {
            up->compressed = true;
            if (two)
                up->internalFormat =
                    h.alphaMask ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
            else
                up->internalFormat =
                    h.alphaMask ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
            // Compressed uploads ignore `format`; it mirrors internalFormat only to keep the
            // struct filled.
            up->format = up->internalFormat;
            return true;
        }
        // Without native PVRTC support, a PVRTC file loads only when the caller allows software
        // decoding.
        if (!allowDecompress) {
            say(two ? "error: PVRTC2 not supported." : "error: PVRTC4 not supported.");
            return false;
        }
        say(two ? "warning: PVRTC2 not supported. Converting to RGBA8888 instead."
                : "warning: PVRTC4 not supported. Converting to RGBA8888 instead.");
        // Decoded levels go up as 8-bit RGBA, whatever the PVRTC variant.
        up->decode = true;
        up->internalFormat = up->format = GL_RGBA;
        return true;
    }
    switch (type) {
    case PVR_RGBA4444:
        up->format = GL_RGBA;
        up->type = GL_UNSIGNED_SHORT_4_4_4_4;
        break;
    case PVR_RGBA5551:
        up->format = GL_RGBA;
        up->type = GL_UNSIGNED_SHORT_5_5_5_1;
        break;
    case PVR_RGBA8888:
        up->format = GL_RGBA;
        break;
    case PVR_RGB565:
        up->format = GL_RGB;
        up->type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case PVR_RGB888:
        up->format = GL_RGB;
        break;
    case PVR_I8:
        up->format = GL_LUMINANCE;
        break;
    case PVR_AI88:
        up->format = GL_LUMINANCE_ALPHA;
        break;
    case PVR_A8:
        up->format = GL_ALPHA;
        break;
    case PVR_BGRA8888:
        // Either the IMG or the EXT extension name is accepted for BGRA uploads.
        if (!hasGLExtension("GL_IMG_texture_format_BGRA8888") && !hasGLExtension("GL_EXT_texture_format_BGRA8888")) {
            say("failed: Unable to load GL_BGRA texture as extension GL_IMG_texture_format_BGRA8888 is unsupported.");
            return false;
        }
        up->format = GL_BGRA_EXT;
        break;
    default:
        say("failed: pixel type not supported.");
        return false;
    }
    // OpenGL ES 1.x requires the internal format to equal the pixel format for glTexImage2D.
    up->internalFormat = up->format;
    return true;
}

}  // namespace

bool pvrIsCompressed(uint32_t type)
{
    return type == PVR_PVRTC2 || type == PVR_PVRTC4 || type == PVR_PVRTC2_LEGACY || type == PVR_PVRTC4_LEGACY;
}

bool parsePvrHeader(const void *data, size_t size, PvrHeader *out)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    // This length check comes before the first readWord, so reading the header-size word stays
    // inside the data.
    if (!bytes || size < PVR_OLD_HEADER_SIZE) {
        say("failed: not a valid pvr.");
        return false;
    }
    uint32_t headerSize = readWord(bytes);
    if ((headerSize != PVR_HEADER_SIZE && headerSize != PVR_OLD_HEADER_SIZE) || size < headerSize) {
        say("failed: not a valid pvr.");
        return false;
    }
    // The array is zero-filled, and a legacy 44-byte header fills only 11 words. magic and
    // surfaceCount therefore start at 0 and are set below.
    uint32_t words[13] = {};
    for (uint32_t i = 0; i < headerSize / 4; ++i) words[i] = readWord(bytes + 4 * i);
    std::memcpy(out, words, sizeof(words));
    // Zero sides and the side and mipmap caps are rejected here, so later size arithmetic stays
    // small.
    if (out->width == 0 || out->height == 0 || out->width > kMaxSide || out->height > kMaxSide ||
        ((out->flags & PVR_FLAG_MIPMAPS) && out->mipmapCount > kMaxMipmaps)) {
        say("failed: not a valid pvr.");
        return false;
    }
    // A legacy header always takes the default surface count. A current header keeps its own count
    // unless it is 0.
    uint32_t defaultSurfaces = (out->flags & PVR_FLAG_CUBEMAP) ? 6 : 1;
    if (headerSize == PVR_OLD_HEADER_SIZE) {
        say("warning: this is an old pvr - you can use PVRTexTool to update its header.");
        out->surfaceCount = defaultSurfaces;
    } else if (out->surfaceCount == 0) {
        out->surfaceCount = defaultSurfaces;
    }
    // Both header forms leave this function with the current magic value.
    out->magic = PVR_MAGIC;
    return true;
}

size_t pvrLevelSize(const PvrHeader &h, uint32_t level)
{
    const uint32_t type = pvrPixelType(h);
    const size_t bits = typeBits(type);
    size_t w = levelDim(h.width, level), hgt = levelDim(h.height, level);
    if (pvrIsCompressed(type)) {
        // PVRTC levels cover whole blocks: at least 16 x 8 pixels at 2 bpp
        // (for both 2 bpp codes) and 8 x 8 at 4 bpp.
        size_t minWidth = isTwoBpp(type) ? 16 : 8;
        // Levels smaller than one block grid are padded up. Example: a 4 x 4 PVRTC4 level counts
        // as 8 x 8, so (4 * 64 + 7) / 8 = 32 bytes.
        w = w < minWidth ? minWidth : w;
        hgt = hgt < 8 ? 8 : hgt;
    }
    // Rounds partial bytes up. Example: a 3 x 3 RGB888 level is 216 bits, so (216 + 7) / 8 = 27
    // bytes.
    return (bits * w * hgt + 7) / 8;
}

bool decodePvrLevel(const void *data, size_t size, uint32_t level, PvrPixels *out)
{
    PvrHeader h;
    // The header is parsed again here, so this function works on raw file bytes alone. parse
    // guarantees size >= headerSize, so the subtraction below cannot wrap.
    if (!parsePvrHeader(data, size, &h)) return false;
    const uint32_t type = pvrPixelType(h);
    if (!checkPixelType(type, h.flags) || !blockLayoutValid(h)) return false;
    if (level >= levelCount(h)) {
        say("failed: no such mipmap level.");
        return false;
    }
    // Only levels 0..level are checked, because nothing past the requested level is read.
    if (!levelsFit(h, level + 1, size - h.headerSize)) {
        say("failed: not a valid pvr.");
        return false;
    }
    const uint8_t *src = static_cast<const uint8_t *>(data) + h.headerSize;
    // Skips earlier levels by their padded sizes, the same sizes the fit check summed.
    for (uint32_t l = 0; l < level; ++l) src += pvrLevelSize(h, l);
    out->width = levelDim(h.width, level);
    out->height = levelDim(h.height, level);
    // The buffer is sized to the real level dimensions, not the padded PVRTC ones.
    out->rgba.assign(static_cast<size_t>(out->width) * out->height * 4, 0);
    if (pvrIsCompressed(type)) {
        decodePvrtc(src, out->width, out->height, isTwoBpp(type), out->rgba.data());
        return true;
    }
    // Bytes per source pixel, e.g. 2 for RGB565 and 3 for RGB888.
    const size_t step = typeBits(type) / 8;
    const size_t count = static_cast<size_t>(out->width) * out->height;
    for (size_t i = 0; i < count; ++i) expandPixel(type, src + i * step, &out->rgba[i * 4]);
    return true;
}

bool PVRTTextureLoadFromPointer(const void *data, size_t size, unsigned int *outTextureName, PvrHeader *outHeader,
                                bool allowDecompress, uint32_t loadFromLevel, const void *dataPointer, size_t dataSize)
{
    // Cleared first, so the caller sees 0 after any failure.
    if (outTextureName) *outTextureName = 0;
    PvrHeader h;
    if (!parsePvrHeader(data, size, &h)) return false;
    const uint32_t type = pvrPixelType(h);
    if (!checkPixelType(type, h.flags) || !blockLayoutValid(h)) return false;
    GlUpload up;
    if (!chooseUpload(h, allowDecompress, &up)) return false;
    // Cube maps are refused even though the header parsed and the type is supported.
    if (h.flags & PVR_FLAG_CUBEMAP) {
        say("failed: cube map textures are not available in OGLES1.x.");
        return false;
    }
    // Surfaces are read from dataPointer when it is given; otherwise they are read from just after
    // the header in `data`.
    const uint8_t *base =
        dataPointer ? static_cast<const uint8_t *>(dataPointer) : static_cast<const uint8_t *>(data) + h.headerSize;
    const size_t available = dataPointer ? dataSize : size - h.headerSize;
    const uint32_t levels = levelCount(h);
    if (loadFromLevel >= levels) {
        say("failed: no such mipmap level.");
        return false;
    }
    // Every surface must hold all its levels inside the data given, and
    // surfaces after the first must not overlap the one before.
    size_t levelsTotal = 0;
    // Sums every level of one surface, including levels below loadFromLevel, because those are
    // still stored in the data.
    for (uint32_t level = 0; level < levels; ++level) levelsTotal += pvrLevelSize(h, level);
    // With several surfaces, each starts dataSize bytes after the one before. A dataSize below one
    // surface's levels would make surfaces overlap.
    if (h.surfaceCount > 1 && h.dataSize < levelsTotal) {
        say("failed: not a valid pvr.");
        return false;
    }
    for (uint32_t s = 0; s < h.surfaceCount; ++s) {
        size_t start = static_cast<size_t>(s) * h.dataSize;
        // The division catches overflow in s * dataSize. Testing start > available before
        // subtracting keeps available - start from wrapping.
        if ((s > 0 && start / s != h.dataSize) || start > available || !levelsFit(h, levels, available - start)) {
            say("failed: not a valid pvr.");
            return false;
        }
    }

    // Errors left by earlier, unrelated GL calls must not fail this load.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Rows are tightly packed in the file. A 3-pixel RGB888 row is 9 bytes, which the default
    // 4-byte alignment would read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // This reads only errors from glGenTextures and glBindTexture, because earlier errors were
    // drained.
    if (glGetError() != GL_NO_ERROR) {
        say("failed: glBindTexture() failed.");
        glDeleteTextures(1, &name);
        return false;
    }
    // Reused across levels, so software decoding allocates at most once per size change.
    std::vector<uint8_t> decoded;
    for (uint32_t s = 0; s < h.surfaceCount; ++s) {
        const uint8_t *p = base + static_cast<size_t>(s) * h.dataSize;
        for (uint32_t level = 0; level < levels; ++level) {
            const size_t levelSize = pvrLevelSize(h, level);
            const GLsizei w = static_cast<GLsizei>(levelDim(h.width, level));
            const GLsizei ht = static_cast<GLsizei>(levelDim(h.height, level));
            // Levels above loadFromLevel are not uploaded, but p still advances past them, so
            // later levels are read from the right offset.
            if (level >= loadFromLevel) {
                const GLint target = static_cast<GLint>(level - loadFromLevel);
                if (up.compressed) {
                    glCompressedTexImage2D(GL_TEXTURE_2D, target, up.internalFormat, w, ht, 0,
                                           static_cast<GLsizei>(levelSize), p);
                } else if (up.decode) {
                    // Sized to the real level dimensions; decodePvrtc reads the padded blocks from
                    // p.
                    decoded.assign(static_cast<size_t>(w) * ht * 4, 0);
                    decodePvrtc(p, w, ht, isTwoBpp(type), decoded.data());
                    glTexImage2D(GL_TEXTURE_2D, target, GL_RGBA, w, ht, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded.data());
                } else {
                    glTexImage2D(GL_TEXTURE_2D, target, up.internalFormat, w, ht, 0, up.format, up.type, p);
                }
                // Checked after each level, so the first rejected upload deletes the texture and
                // stops.
                if (glGetError() != GL_NO_ERROR) {
                    say("failed: glTexImage2D() failed.");
                    glDeleteTextures(1, &name);
                    return false;
                }
            }
            // Advances by the padded size, matching the layout that levelsFit checked.
            p += levelSize;
        }
    }
    // The name is handed out only once every level has uploaded.
    if (outTextureName) *outTextureName = name;
    if (outHeader) *outHeader = h;
    // Mipmap filtering only when more than one level went up; otherwise the
    // texture would be incomplete and sample as black.
    const bool mipmapped = levels > loadFromLevel + 1;
    // Example: 5 levels with loadFromLevel 4 upload a single level, so plain GL_LINEAR is used.
    // The parameters apply to the texture still bound at glBindTexture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}
