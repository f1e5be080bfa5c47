/*
 * Encodes 8-bit RGBA pixel buffers as PNG with libpng, collecting the output in a std::vector
 * through custom write and flush callbacks instead of a FILE. writePng builds on encodePng and
 * passes the finished buffer to writeFileAtomic, so nothing reaches the path unless encoding
 * succeeded.
 */
#include "toolkit/PngWriter.h"

#include <png.h>

#include "util/FileUtil.h"
#include "util/Log.h"

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    // libpng hands back the vector registered by png_set_write_fn, and each chunk of output is
    // appended in order.
    std::vector<uint8_t> *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

}  // namespace

bool encodePng(const uint8_t *rgba, uint32_t width, uint32_t height, std::vector<uint8_t> *out)
{
    if (!rgba || width == 0 || height == 0 || !out) return false;
    out->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by longjmp; nothing here needs unwinding.
    if (setjmp(png_jmpbuf(png))) {
        // Any libpng error longjmps here; out may already hold partial bytes, so only the false
        // return marks failure.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go top first, width * 4 bytes each; the size_t cast keeps the offset from overflowing
    // 32 bits.
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePng(const char *path, const uint8_t *rgba, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes;
    if (!encodePng(rgba, width, height, &bytes)) {
        logError("PNG encoding failed : %s", path);
        return false;
    }
    return writeFileAtomic(path, bytes.data(), bytes.size());
}
