// PNG writing: what encodePng produces reads back through libpng unchanged,
// and writePng leaves a whole file.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <vector>

#include "TestUtil.h"
#include "toolkit/PngWriter.h"

namespace {

// Reads through libpng's simplified API and always asks for 8-bit RGBA, whatever the file stores,
// so the result compares byte for byte with the source buffer.
bool readPng(const std::string &bytes, std::vector<uint8_t> *rgba, uint32_t *w, uint32_t *h)
{
    png_image image;
    // The simplified API needs the struct zeroed and its version set before begin_read.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // This has to be set after begin_read, which fills in the file's own format.
    image.format = PNG_FORMAT_RGBA;
    rgba->assign(PNG_IMAGE_SIZE(image), 0);
    *w = image.width;
    *h = image.height;
    return png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr) != 0;
}

}  // namespace

TEST(PngWriter, RoundTripsRgbaIncludingAlphaAndRowOrder)
{
    const uint32_t w = 5, h = 3;
    std::vector<uint8_t> img(w * h * 4);
    // Bytes vary with position and wrap mod 256, so a swapped row or a lost alpha byte fails the
    // comparison.
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 37 + 11);
    ASSERT_TRUE(writePng("out.png", img.data(), w, h));
    std::vector<uint8_t> back;
    uint32_t bw = 0, bh = 0;
    ASSERT_TRUE(readPng(readFile("out.png"), &back, &bw, &bh));
    EXPECT_EQ(bw, w);
    EXPECT_EQ(bh, h);
    EXPECT_EQ(back, img);

    std::vector<uint8_t> encoded;
    // A zero width and a null pixel pointer are both refused.
    EXPECT_FALSE(encodePng(img.data(), 0, h, &encoded));
    EXPECT_FALSE(encodePng(nullptr, w, h, &encoded));
}
