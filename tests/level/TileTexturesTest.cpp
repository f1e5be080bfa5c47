// The tiles' pictures: regions of the atlas along the tileset's walk, kept
// for the tileset that owns the atlas only.
#include <gtest/gtest.h>

#include <string>

#include "core/LevelFixture.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/TileTextures.h"
#include "render/Texture.h"

// Builds a tileset from XML text under the source name "test" and hands it to the caller, who must
// delete it; the result of loadFromText is not checked.
static RTileSet *parse(const std::string &text)
{
    RTileSet *tileset = new RTileSet();
    tileset->loadFromText(text.data(), text.size(), "test");
    return tileset;
}

TEST(TileTextures, AtlasRegionsAreCellsOfTheAtlasAndCropShrinksThem)
{
    RTileSet *t = parse("<tileset orientation=\"rd\">"
                        "<tile id=\"1\" tag=\"a\"/><tile id=\"2\" tag=\"b\"/>"
                        "<tile id=\"3\" tag=\"c\" crop=\"0.05\"/></tileset>");
    // The atlas covers the whole unit square, so each region's u and v come out as plain fractions
    // of the atlas.
    Texture atlas = {};
    atlas.width = 128;
    atlas.height = 128;
    atlas.u[CornerTopLeft] = atlas.u[CornerBottomLeft] = 0;
    atlas.u[CornerTopRight] = atlas.u[CornerBottomRight] = 1;
    atlas.v[CornerTopLeft] = atlas.v[CornerTopRight] = 0;
    atlas.v[CornerBottomLeft] = atlas.v[CornerBottomRight] = 1;
    setTileAtlas(t, &atlas);
    assignTileTextures();
    // Each region spans half the atlas each way: tiles 1 and 2 fill the top row and tile 3 starts
    // the second. Crop 0.05 moves every edge inward by 0.05 × 0.5 = 0.025, so tile 3's left edge
    // is 0.025 and its right edge is 0.475.
    const float expected[3][4] = {// left, top, right, bottom
                                  {0.0f, 0.0f, 0.5f, 0.5f},
                                  {0.5f, 0.0f, 1.0f, 0.5f},
                                  {0.0f + 0.025f, 0.5f + 0.025f, 0.5f - 0.025f, 1.0f - 0.025f}};
    for (int i = 0; i < 3; ++i) {
        // Tile ids start at 1, so loop index i checks tile i + 1.
        Texture *region = tileTexture(t->tileAt(i + 1));
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->parent, &atlas);
        EXPECT_NEAR(region->u[CornerTopLeft], expected[i][0], 1e-5) << i;
        EXPECT_NEAR(region->v[CornerTopLeft], expected[i][1], 1e-5) << i;
        EXPECT_NEAR(region->u[CornerBottomRight], expected[i][2], 1e-5) << i;
        EXPECT_NEAR(region->v[CornerBottomRight], expected[i][3], 1e-5) << i;
    }
    // A tile of another tileset, with the same id, has no picture here.
    RTileSet *other = parse("<tileset><tile id=\"1\" tag=\"a\"/></tileset>");
    // Regions are kept only for the tileset that owns the atlas, so the same id in another tileset
    // finds nothing.
    EXPECT_EQ(tileTexture(other->tileAt(1)), nullptr);
    delete other;
    clearTileTextures();
    // Clearing drops every region, so a tile that had a picture now gets null.
    EXPECT_EQ(tileTexture(t->tileAt(1)), nullptr);
    delete t;
}

// The portal copies show the first portal's picture, as the game draws them.
TEST(TileTextures, PortalCopiesShowTheOriginalsPicture)
{
    RTileSet *t = makeFixtureTileSet();
    Texture atlas = {};
    // The u and v corners stay zero here: only which region each tile points to is compared.
    atlas.width = atlas.height = 512;
    setTileAtlas(t, &atlas);
    assignTileTextures();
    Texture *original = tileTexture(t->tileAt(kPortal1aIndex));
    ASSERT_NE(original, nullptr);
    // Every copy from the second portal through the last points at the very region of the first
    // portal, not at a copy of it.
    for (int index = kPortal2aIndex; index <= kPortal3bIndex; ++index)
        EXPECT_EQ(tileTexture(t->tileAt(index)), original) << index;
    // A tile that is not a portal keeps a region of its own.
    EXPECT_NE(tileTexture(t->tileAt(kStarIndex)), original);
    clearTileTextures();
    setCurrentTileSet(nullptr);
    delete t;
}
