// Leaf layers: seeding within the parameters, moving both ways, and the
// wrap that keeps every leaf within one screen around the camera centre.
#include <gtest/gtest.h>

#include "play/LeafLayer.h"

TEST(LeafLayer, SeedingStaysWithinTheParameters)
{
    LeafLayer layer(40);
    EXPECT_EQ(layer.count, kMaxLeaves);
    layer.setColour(Colour{0.95f, 0.5f, 0.02f}, 0.1f);
    layer.setSize(13, 3);
    layer.setVelocity(0.7f, 2.5f, 0.5f, 1);
    layer.seed();
    bool clampedHigh = false;
    for (int i = 0; i < layer.count; ++i) {
        const Leaf &leaf = layer.leaves[i];
        EXPECT_GE(leaf.position[0], 0);
        EXPECT_LE(leaf.position[0], 800);
        EXPECT_GE(leaf.position[1], 0);
        EXPECT_LE(leaf.position[1], 480);
        EXPECT_LE(leaf.colour.r, 1.0f);  // 0.95 + spread is clamped
        EXPECT_GE(leaf.colour.r, 0.85f - 1e-6f);
        EXPECT_GE(leaf.colour.b, 0.0f);  // 0.02 - spread is clamped
        clampedHigh |= leaf.colour.r == 1.0f;
        EXPECT_GE(leaf.halfSize, 10);
        EXPECT_LE(leaf.halfSize, 16);
        EXPECT_GE(leaf.velocity[0], 0.2f - 1e-6f);
        EXPECT_LE(leaf.velocity[0], 1.2f + 1e-6f);
        EXPECT_GE(leaf.velocity[1], 1.5f - 1e-6f);
        EXPECT_LE(leaf.velocity[1], 3.5f + 1e-6f);
        EXPECT_GE(leaf.spin, -5);
        EXPECT_LE(leaf.spin, 5);
    }
    EXPECT_TRUE(clampedHigh);  // about half of 32 leaves land above 1 before the clamp
    // The same parameters give the same layer.
    LeafLayer again(40);
    again.setColour(Colour{0.95f, 0.5f, 0.02f}, 0.1f);
    again.setSize(13, 3);
    again.setVelocity(0.7f, 2.5f, 0.5f, 1);
    again.seed();
    EXPECT_FLOAT_EQ(again.leaves[31].position[0], layer.leaves[31].position[0]);
}

TEST(LeafLayer, StepsForwardAndBackwardUndoEachOther)
{
    LeafLayer layer(1);
    Leaf &leaf = layer.leaves[0];
    leaf.position[0] = 100;
    leaf.position[1] = 100;
    leaf.velocity[0] = 1;
    leaf.velocity[1] = 3;
    leaf.angle = 10;
    leaf.spin = 5;
    layer.update(400, 240, 1);
    EXPECT_FLOAT_EQ(leaf.position[0], 101);
    EXPECT_FLOAT_EQ(leaf.position[1], 103);
    EXPECT_FLOAT_EQ(leaf.angle, 15);
    layer.update(400, 240, -1);
    layer.update(400, 240, -1);
    EXPECT_FLOAT_EQ(leaf.position[0], 99);
    EXPECT_FLOAT_EQ(leaf.position[1], 97);
    EXPECT_FLOAT_EQ(leaf.angle, 5);
}

TEST(LeafLayer, LeavesWrapIntoTheScreenAroundTheCameraCentre)
{
    struct Case {
        float x, y, cx, cy;
        float wrappedX, wrappedY;
    };
    const Case cases[] = {
        {0, 0, 400, 240, 0, 0},             // inside: unchanged
        {-1, 0, 400, 240, 799, 0},          // left of the window
        {801, 481, 400, 240, 1, 1},         // right of and below it
        {100, -300, 1000, 2000, 900, 180},  // camera far away: one wrap per frame
    };
    for (const Case &c : cases) {
        LeafLayer layer(1);
        Leaf &leaf = layer.leaves[0];
        leaf.position[0] = c.x;
        leaf.position[1] = c.y;
        leaf.velocity[0] = leaf.velocity[1] = 0;
        layer.update(c.cx, c.cy, 1);
        EXPECT_FLOAT_EQ(leaf.position[0], c.wrappedX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(leaf.position[1], c.wrappedY) << c.x << "," << c.y;
    }
}
