// CPU resampling of RGBA pictures: area averages when shrinking, bilinear
// between pixel centres when growing, edges clamped to the source rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "render/ImageScale.h"

namespace {

// One row of grey pixels (every channel the same value).
std::vector<uint8_t> greyRow(const std::vector<int> &values)
{
    std::vector<uint8_t> row;
    for (int v : values)
        for (int c = 0; c < 4; ++c) row.push_back((uint8_t)v);
    return row;
}

std::vector<int> scaledRow(const std::vector<int> &values, int width)
{
    std::vector<uint8_t> src = greyRow(values), dst(width * 4, 7);
    const RgbaRect from = {src.data(), (int)src.size(), (int)values.size(), 1};
    const RgbaRect to = {dst.data(), width * 4, width, 1};
    EXPECT_TRUE(scaleRgba(from, to));
    std::vector<int> out;
    for (int x = 0; x < width; ++x) out.push_back(dst[x * 4 + 1]);
    return out;
}

TEST(ImageScale, RowsShrinkByAreaAndGrowBetweenCentres)
{
    struct Case {
        std::vector<int> source;
        int width;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{0, 100, 200, 50}, 2, {50, 125}},             // halves: pairs averaged
        {{30, 90, 150}, 2, {50, 130}},                 // 1.5 : 1, the middle pixel split
        {{0, 200}, 4, {0, 50, 150, 200}},              // doubled, ends clamped
        {{10, 20, 30}, 3, {10, 20, 30}},               // 1:1 copies
        {{0, 0, 0, 0, 255, 255, 255, 255}, 1, {128}},  // a whole row into one pixel
    };
    for (const Case &c : cases) EXPECT_EQ(scaledRow(c.source, c.width), c.expected) << c.width;
}

// A column of a wider picture scales alone: its neighbours never bleed in,
// and the target's stride leaves the pixels beside the target untouched.
TEST(ImageScale, StridesKeepRectanglesApart)
{
    // 2 x 2 source: left column 200, right column 0 (the part not scaled).
    std::vector<uint8_t> src = greyRow({200, 0, 200, 0});
    std::vector<uint8_t> dst(3 * 4 * 4, 9);  // 3 wide, 4 high; only column 0 is the target
    const RgbaRect from = {src.data(), 8, 1, 2};
    const RgbaRect to = {dst.data(), 12, 1, 4};
    ASSERT_TRUE(scaleRgba(from, to));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(dst[y * 12], 200) << y;
        EXPECT_EQ(dst[y * 12 + 4], 9) << y;
    }
}

TEST(ImageScale, EmptyRectanglesAreRefused)
{
    uint8_t pixel[4] = {1, 2, 3, 4};
    const RgbaRect good = {pixel, 4, 1, 1};
    const RgbaRect bad[] = {{nullptr, 4, 1, 1}, {pixel, 4, 0, 1}, {pixel, 4, 1, 0}, {pixel, 4, -2, 1}};
    for (const RgbaRect &r : bad) {
        EXPECT_FALSE(scaleRgba(r, good));
        EXPECT_FALSE(scaleRgba(good, r));
    }
    EXPECT_EQ(pixel[0], 1);
}

}  // namespace
