// Where a picture has ink: the box around the pixels above an alpha
// threshold, and how far from the centre they reach.
#include <gtest/gtest.h>

#include <vector>

#include "render/InkBox.h"

namespace {

// A width x height picture, transparent but for the listed pixels (x, y, alpha).
struct Dot {
    int x, y, alpha;
};
std::vector<uint8_t> picture(int width, int height, const std::vector<Dot> &dots)
{
    std::vector<uint8_t> rgba((size_t)width * height * 4, 0);
    for (const Dot &d : dots) rgba[((size_t)d.y * width + d.x) * 4 + 3] = (uint8_t)d.alpha;
    return rgba;
}

TEST(InkBoxTest, BoxHoldsEveryPixelAboveTheThreshold)
{
    struct Case {
        const char *name;
        std::vector<Dot> dots;
        int threshold, margin;
        InkRect want;
    };
    const Case cases[] = {
        {"no ink", {}, 0, 1, {0, 0, 0, 0}},
        {"one pixel", {{3, 4, 255}}, 0, 0, {3, 4, 4, 5}},
        {"margin kept inside", {{0, 7, 9}, {5, 2, 1}}, 0, 2, {0, 0, 8, 8}},
        {"faint pixels left out", {{1, 1, 4}, {6, 5, 5}}, 4, 1, {5, 4, 8, 7}},
        {"all faint", {{1, 1, 4}}, 4, 1, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> rgba = picture(8, 8, c.dots);
        const InkRect box = inkBox(rgba.data(), 8 * 4, 8, 8, c.threshold, c.margin);
        EXPECT_EQ(box.x0, c.want.x0) << c.name;
        EXPECT_EQ(box.y0, c.want.y0) << c.name;
        EXPECT_EQ(box.x1, c.want.x1) << c.name;
        EXPECT_EQ(box.y1, c.want.y1) << c.name;
    }
}

TEST(InkBoxTest, BoxOfAPartOfALargerPicture)
{
    // Only the 4 x 4 part at (4, 0) of a 8 x 8 picture is looked at.
    const std::vector<uint8_t> rgba = picture(8, 8, {{1, 1, 255}, {6, 2, 255}});
    const InkRect box = inkBox(&rgba[4 * 4], 8 * 4, 4, 4, 0, 0);
    EXPECT_EQ(box.x0, 2);
    EXPECT_EQ(box.y0, 2);
    EXPECT_EQ(box.x1, 3);
    EXPECT_EQ(box.y1, 3);
}

TEST(InkBoxTest, ReachIsTheFarthestInkedEdgeFromTheCentre)
{
    // 16 x 16: ink from 4 to 10 across reaches 8 - 4 = 4 of 8 to the left;
    // from 7 to 13 down reaches 13 - 8 = 5 of 8 below.
    const std::vector<uint8_t> rgba = picture(16, 16, {{4, 8, 200}, {9, 7, 200}, {8, 12, 200}});
    EXPECT_FLOAT_EQ(inkReach(rgba.data(), 16, 16, 0, 0), 5.0f / 8);
    EXPECT_FLOAT_EQ(inkReach(rgba.data(), 16, 16, 0, 1), 6.0f / 8);
    EXPECT_FLOAT_EQ(inkReach(rgba.data(), 16, 16, 0, 8), 1.0f);
    EXPECT_EQ(inkReach(rgba.data(), 16, 16, 200, 0), 0.0f);
    EXPECT_EQ(inkReach(nullptr, 16, 16, 0, 0), 0.0f);
}

}  // namespace
