// The play screen's drawing, recorded headless on the test room: which
// layers a frame holds, in which order and blend mode, and how the animated
// pieces (stars, title card, clock, flick arrows, tilt gauge) follow the
// play state's values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "PlayFixture.h"
#include "gui/GButton.h"
#include "play/PlayView.h"
#include "play/PlayWidgets.h"
#include "render/Font.h"

namespace {

class PlayViewFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The renderer runs headless here, so each frame's quads are recorded as sprites that the
        // tests read back.
        setRendererHeadless(true);
        state = &enterRoom();
        atlas = tileAtlas();
        // Earlier play may have zoomed in; the room's cells are placed for zoom 1.
        for (float &scale : state->mapView.camera.scale) scale = 1;
    }
    void TearDown() override
    {
        // Unwinds any transforms still pushed and ends the frame that the test's last drawFrame
        // began. Both switches are then set back on, the setting the layer tests assume.
        popTransforms(transformDepth());
        endFrame();
        state->background = state->flyers = true;
    }
    // Begins a frame, lets the play state draw it, and returns the sprites it recorded. Tests that
    // draw several frames must pop transforms and end each frame themselves before calling this
    // again.
    std::vector<Sprite> drawFrame()
    {
        // The blend mode in force before the frame is handed to recordedSprites as the mode the
        // frame starts in.
        const int startBlend = lastBlendMode();
        beginFrame();
        state->draw();
        return recordedSprites(startBlend);
    }
    // The font's texture is resolved to its root, because recorded sprites carry their root
    // texture in `root`.
    const Texture *fontSheet() const { return rootOf(defaultFont()->texture); }

    PlayState *state = nullptr;
    const Texture *atlas = nullptr;
};

// Centre of the sprite's rectangle, used to find sprites by the cell or point they sit on.
float centreX(const Sprite &s) { return (s.x0 + s.x1) / 2; }
float centreY(const Sprite &s) { return (s.y0 + s.y1) / 2; }

// Index of the first sprite matching, or -1.
template <typename Match> int firstIndex(const std::vector<Sprite> &sprites, Match match)
{
    // Returns the position in draw order, so comparing two results tells which layer was drawn
    // first.
    for (size_t i = 0; i < sprites.size(); ++i)
        if (match(sprites[i])) return (int)i;
    return -1;
}

template <typename Match> int countOf(const std::vector<Sprite> &sprites, Match match)
{
    int n = 0;
    for (const Sprite &s : sprites) n += match(s) ? 1 : 0;
    return n;
}

// Quads the default font records for `text` (glyphs without a width or ink draw nothing).
int glyphCount(const char *text)
{
    int n = 0;
    for (const char *p = text; *p; ++p) {
        // Characters map to font table slots offset by kFontFirstChar. A glyph counts only when
        // its width is non-zero and its ink entry [2] is positive.
        const int i = (unsigned char)*p - kFontFirstChar;
        n += defaultFont()->widths[i] != 0 && defaultFont()->ink[i][2] > 0;
    }
    return n;
}

// Centre of a room cell in world pixels.
float cellCentre(int cell) { return cell * 64.0f + 32; }

}  // namespace

TEST_F(PlayViewFrame, FirstFrameHoldsEveryLayerInOrderWithinTheRendererLimits)
{
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(state->backgroundTexture, nullptr);
    ASSERT_NE(state->flareTexture, nullptr);
    state->stars.slow = 0.25f;  // both entry rings half lit (at 0 the first one is dark)
    const std::vector<Sprite> sprites = drawFrame();

    // The background is found by its texture, opaque blend and 1800-pixel width.
    const int background = firstIndex(sprites, [&](const Sprite &s) {
        return s.root == state->backgroundTexture && s.blend == Opaque && near(s.x1 - s.x0, 1800);
    });
    // The wall is the first opaque atlas quad whose top lies on the floor row, kRoomFloorRow × 64
    // world pixels.
    const int wall = firstIndex(sprites, [&](const Sprite &s) {
        return s.root == atlas && s.blend == Opaque && near(s.y0, kRoomFloorRow * 64.0f);
    });
    const int ball = firstIndex(sprites, [&](const Sprite &s) {
        return s.root == state->ballTexture && s.blend == Alpha && near(centreX(s), state->ball.x) &&
               near(centreY(s), state->ball.y);
    });
    // Clock glyphs are font quads in the clock's light yellow above y 80. The colour and height
    // keep other text out of the match.
    const int clock = firstIndex(
        sprites, [&](const Sprite &s) { return s.root == fontSheet() && hasColour(s, 1, 1, 0.8f) && s.y1 < 80; });
    ASSERT_GE(background, 0);
    ASSERT_GE(wall, 0);
    ASSERT_GE(ball, 0);
    ASSERT_GE(clock, 0);
    // Indices follow draw order, so these checks require background, then wall, then ball, then
    // clock, from back to front.
    EXPECT_LT(background, wall);
    EXPECT_LT(wall, ball);
    EXPECT_LT(ball, clock);

    // Both stars of the room, star yellow, where their cells are.
    for (const RoomCell &cell : kRoomStars)
        EXPECT_EQ(countOf(sprites,
                          [&](const Sprite &s) {
                              // Each star is one alpha-blended atlas quad in star yellow, centred
                              // on its cell, so exactly one match per cell.
                              return s.root == atlas && s.blend == Alpha && hasColour(s, 1, 1, 0.2f) &&
                                     near(centreX(s), cellCentre(cell.column)) &&
                                     near(centreY(s), cellCentre(cell.row));
                          }),
                  1)
            << cell.column;
    // Entry portal: two additive rings and a full flare; exit: one ring and a half flare.
    auto portalSprites = [&](const RoomCell &cell, const Texture *root, float alpha) {
        // Counts additive quads of one texture centred on the cell. A negative alpha skips the
        // alpha check, which is used for the entry rings.
        return countOf(sprites, [&](const Sprite &s) {
            return s.root == root && s.blend == Additive && near(centreX(s), cellCentre(cell.column)) &&
                   near(centreY(s), cellCentre(cell.row)) && (alpha < 0 || near(s.a, alpha));
        });
    };
    EXPECT_EQ(portalSprites(kRoomEntry, atlas, -1), 2);
    EXPECT_EQ(portalSprites(kRoomEntry, state->flareTexture, 1), 1);
    EXPECT_EQ(portalSprites(kRoomExit, atlas, 0.7f), 1);
    EXPECT_EQ(portalSprites(kRoomExit, state->flareTexture, 0.5f), 1);
    // The booster covers exactly its cell, opaque.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Takes the bounding box of opaque atlas quads lying within the booster's cell, with half a
    // pixel of slack. A full 64 × 64 box means the booster's pieces fill the cell.
    for (const Sprite &s : sprites)
        if (s.root == atlas && s.blend == Opaque && s.x0 >= kRoomBooster.column * 64.0f - 0.5f &&
            s.x1 <= (kRoomBooster.column + 1) * 64.0f + 0.5f && s.y0 >= kRoomBooster.row * 64.0f - 0.5f &&
            s.y1 <= (kRoomBooster.row + 1) * 64.0f + 0.5f) {
            x0 = std::min(x0, s.x0), y0 = std::min(y0, s.y0), x1 = std::max(x1, s.x1), y1 = std::max(y1, s.y1);
        }
    EXPECT_FLOAT_EQ(x1 - x0, 64);
    EXPECT_FLOAT_EQ(y1 - y0, 64);
    // Star and clock icons in screen coordinates.
    EXPECT_GE(firstIndex(sprites,
                         [&](const Sprite &s) {
                             // The clock icon at (45, 35) and the star icon at (45, 95) are in
                             // screen coordinates, outside the map view.
                             return s.root == state->clockTexture && near(centreX(s), 45) && near(centreY(s), 35);
                         }),
              0);
    EXPECT_GE(
        firstIndex(sprites,
                   [&](const Sprite &s) { return s.root == atlas && near(centreX(s), 45) && near(centreY(s), 95); }),
        0);

    // The frame must stay under the renderer's limits on raster operations and vertex batches.
    const FrameStats stats = frameStats();
    EXPECT_LT(stats.rops, kMaxRops);
    EXPECT_LT(stats.batches, kMaxVBuffers);
    EXPECT_EQ(transformDepth(), 0);  // the map view was left
    EXPECT_FLOAT_EQ(state->mapView.aspect, 1.0f);
}

TEST_F(PlayViewFrame, StarShrinksWhileASparkleSwellsOverIt)
{
    const RoomCell cell = kRoomStars[0];
    // `sparkleHalf` is the sparkle's half-width before it is cut to the flare's ink.
    struct Case {
        float scale;
        int starState;
        int stars;     // star sprites at the cell
        int sparkles;  // flare sprites in the sparkle colour
        float sparkleHalf;
    };
    // The half-width is 32 × (1 + 2 sin(π(1 − scale))). At 0.95, sin(0.157) ≈ 0.156 gives about 32
    // × 1.31 ≈ 42. State 1 at scale 1 draws a star alone, and scale 0 draws nothing.
    const Case cases[] = {
        {1.0f, 1, 1, 0, 0},
        {0.5f, -1, 1, 1, 32 * 3.0f},  // m = sin(pi / 2) = 1
        {0.95f, -1, 1, 1, 32 * (1 + 2 * std::sin(3.14159265f * 0.05f))},
        {0.0f, 0, 0, 0, 0},  // gone
    };
    // The sparkle's quad is cut down to the flare's ink, which the shipped
    // flare has well inside its square.
    const float reach = flareInkReach(state->flareTexture);
    // The expected widths below depend on the flare's ink reach, so the shipped flare's ink must
    // fall between half and 95% of its square.
    EXPECT_GT(reach, 0.5f);
    EXPECT_LT(reach, 0.95f);
    for (const Case &c : cases) {
        // The angle is reset before every case so each draw starts from the same rotation.
        state->stars.angle = 0;
        state->stars.starScale[cell.column][cell.row] = c.scale;
        state->stars.starState[cell.column][cell.row] = c.starState;
        const std::vector<Sprite> sprites = drawFrame();
        auto at = [&](const Sprite &s) {
            return near(centreX(s), cellCentre(cell.column)) && near(centreY(s), cellCentre(cell.row));
        };
        EXPECT_EQ(countOf(sprites, [&](const Sprite &s) { return at(s) && s.root == atlas; }), c.stars) << c.scale;
        EXPECT_EQ(countOf(sprites,
                          [&](const Sprite &s) {
                              // The sparkle is a flare quad in light yellow whose half-width
                              // equals sparkleHalf × reach within 0.01 px; at scale 0.5 that is 96
                              // × reach.
                              return at(s) && s.root == state->flareTexture && hasColour(s, 1, 1, 0.8f) &&
                                     std::fabs((s.x1 - s.x0) / 2 - c.sparkleHalf * reach) < 0.01f;
                          }),
                  c.sparkles)
            << c.scale;
        // Closes this case's frame before the next drawFrame begins a new one.
        popTransforms(transformDepth());
        endFrame();
    }
}

// Special tiles are drawn kind by kind after the map (boosters, stars, their
// sparkles, portal rings, portal flares), so each kind's sprites follow one
// another and batch together instead of alternating tile by tile.
TEST_F(PlayViewFrame, SpecialTilesAreDrawnKindByKind)
{
    // Scale 0.5 with state −1 puts both stars mid-pickup, so each draws its star and a sparkle.
    for (const RoomCell &cell : kRoomStars) {
        state->stars.starScale[cell.column][cell.row] = 0.5f;  // both being taken: a sparkle each
        state->stars.starState[cell.column][cell.row] = -1;
    }
    state->stars.slow = 0.25f;
    const std::vector<Sprite> sprites = drawFrame();
    auto atCell = [](const Sprite &s, const RoomCell &cell) {
        return near(centreX(s), cellCentre(cell.column)) && near(centreY(s), cellCentre(cell.row));
    };
    auto atStar = [&](const Sprite &s) { return atCell(s, kRoomStars[0]) || atCell(s, kRoomStars[1]); };
    auto atPortal = [&](const Sprite &s) { return atCell(s, kRoomEntry) || atCell(s, kRoomExit); };
    const Texture *flare = state->flareTexture;
    // The four passes are listed in the order they must appear in the frame: star quads, their
    // sparkles, portal rings, portal flares.
    const std::function<bool(const Sprite &)> passes[] = {
        [&](const Sprite &s) { return s.root == atlas && s.blend == Alpha && atStar(s); },
        [&](const Sprite &s) { return s.root == flare && s.blend == Alpha && atStar(s); },
        [&](const Sprite &s) { return s.root == atlas && s.blend == Additive && atPortal(s); },
        [&](const Sprite &s) { return s.root == flare && s.blend == Additive && atPortal(s); },
    };
    // Portal rings number 3: two at the entry and one at the exit.
    const int expected[] = {2, 2, 3, 2};
    int lastOfPrevious = -1;
    for (int pass = 0; pass < 4; ++pass) {
        int first = -1, last = -1, count = 0;
        for (size_t i = 0; i < sprites.size(); ++i)
            if (passes[pass](sprites[i])) {
                if (first < 0) first = (int)i;
                last = (int)i;
                ++count;
            }
        EXPECT_EQ(count, expected[pass]) << "pass " << pass;
        // A pass whose span from first to last match is longer than its count has some other
        // sprite drawn inside it.
        EXPECT_EQ(last - first + 1, count) << "pass " << pass << " is interrupted";
        // Each pass must begin after the previous pass's last sprite.
        EXPECT_GT(first, lastOfPrevious) << "pass " << pass << " starts before the one before it ends";
        lastOfPrevious = last;
    }
}

TEST_F(PlayViewFrame, BackgroundAndLeavesFollowTheirSettings)
{
    struct Case {
        bool background, flyers;
    };
    // These three settings cover each switch turned off alone.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        state->background = c.background;
        state->flyers = c.flyers;
        const std::vector<Sprite> sprites = drawFrame();
        EXPECT_EQ(countOf(sprites, [&](const Sprite &s) { return s.root == state->backgroundTexture; }) > 0,
                  c.background);
        // With flyers on, the frame holds exactly 10 leaf quads.
        EXPECT_EQ(countOf(sprites, [&](const Sprite &s) { return s.root == state->leafTexture; }), c.flyers ? 10 : 0);
        popTransforms(transformDepth());
        endFrame();
    }
}

TEST_F(PlayViewFrame, BackgroundIsDrawnExactlyWhereNoOpaqueTileCoversIt)
{
    // Every point of the background's square lies either in one piece of the
    // background or under an opaque tile (plain tiles and boosters), never both.
    state->mapView.camera.translation[0] = -300;
    state->mapView.camera.translation[1] = -200;
    const std::vector<Sprite> sprites = drawFrame();
    // The background's square starts at −0.7 × translation − (400, 300). For translation (−300,
    // −200) that is (210 − 400, 140 − 300) = (−190, −160), with sides of 1800.
    const float bx = -0.7f * -300 - 400, by = -0.7f * -200 - 300;
    auto inside = [](const Sprite &s, float x, float y) { return x > s.x0 && x < s.x1 && y > s.y0 && y < s.y1; };
    int tilePoints = 0, backgroundPoints = 0;
    // A 17-pixel grid with fractional offsets keeps the sample points off quad edges, which
    // `inside` excludes by its strict comparisons.
    for (float y = by + 3.31f; y < by + 1800; y += 17)
        for (float x = bx + 5.17f; x < bx + 1800; x += 17) {
            int pieces = 0, tiles = 0;
            for (const Sprite &s : sprites) {
                if (!inside(s, x, y)) continue;
                pieces += s.root == state->backgroundTexture;
                tiles += s.root == atlas && s.blend == Opaque;
            }
            // Overlapping tiles count once (tiles > 0), but a point under two background pieces,
            // or under both a piece and a tile, fails.
            ASSERT_EQ(pieces + (tiles > 0), 1) << "at " << x << ", " << y;
            tilePoints += tiles > 0;
            backgroundPoints += pieces;
        }
    EXPECT_GT(tilePoints, 0);
    EXPECT_GT(backgroundPoints, 0);
    // Every background piece must stay within the 1800-pixel square, allowing 0.01 px.
    for (const Sprite &s : sprites)
        if (s.root == state->backgroundTexture) {
            EXPECT_GE(s.x0, bx - 0.01f);
            EXPECT_LE(s.x1, bx + 1800.01f);
            EXPECT_GE(s.y0, by - 0.01f);
            EXPECT_LE(s.y1, by + 1800.01f);
        }
}

TEST_F(PlayViewFrame, WhatTheMapLeavesOpenIsPaintedOnceSoTheClearCanBeLeftOut)
{
    // Zoomed out, the screen reaches past the room and the background's
    // square: every point of it lies under exactly one opaque piece, a tile,
    // the background or a quad of the clear colour (all of the gaps with the
    // background off).
    Viewport viewport;
    // An 800 × 480 viewport with a dark green clear colour is made current, so the gap-filling
    // quads come out in that colour.
    initViewport(&viewport);
    setLogicalSize(&viewport, 800, 480);
    setClearColour(&viewport, 0, 0.2f, 0);
    setCurrentViewport(&viewport);
    // At scale 0.25 the 800 × 480 screen spans 3200 × 1920 world pixels. Around (300, 200) that is
    // x ± 1600 and y ± 960, the range sampled below.
    state->mapView.camera.scale[0] = state->mapView.camera.scale[1] = 0.25f;
    state->mapView.camera.translation[0] = -300;
    state->mapView.camera.translation[1] = -200;
    auto inside = [](const Sprite &s, float x, float y) { return x > s.x0 && x < s.x1 && y > s.y0 && y < s.y1; };
    for (bool background : {true, false}) {
        state->background = background;
        const std::vector<Sprite> sprites = drawFrame();
        int clearPoints = 0, backgroundPoints = 0;
        for (float y = 200 - 960 + 3.31f; y < 200 + 960; y += 23)
            for (float x = 300 - 1600 + 5.17f; x < 300 + 1600; x += 23) {
                int pieces = 0;
                for (const Sprite &s : sprites) {
                    if (s.blend != Opaque || !inside(s, x, y)) continue;
                    // A clear-colour quad is untextured and carries exactly the viewport's clear
                    // colour.
                    const bool clear = !s.root && s.r == 0 && s.g == 0.2f && s.b == 0;
                    // Each point must lie under exactly one opaque piece of the three kinds
                    // counted here: atlas tile, background, or clear quad.
                    pieces += s.root == atlas || s.root == state->backgroundTexture || clear;
                    clearPoints += clear;
                    backgroundPoints += s.root == state->backgroundTexture;
                }
                ASSERT_EQ(pieces, 1) << "at " << x << ", " << y << (background ? " with" : " without") << " background";
            }
        EXPECT_GT(clearPoints, 0);
        // Background pieces appear only while the background is on.
        EXPECT_EQ(backgroundPoints > 0, background);
        popTransforms(transformDepth());
        endFrame();
    }
    // Drops the test viewport, then opens a frame for TearDown to end.
    setCurrentViewport(nullptr);
    beginFrame();  // TearDown ends a frame
}

TEST_F(PlayViewFrame, ClockTurnsRedAtFourteenMinutes)
{
    // 839999 ms is 13:59.999 and shows as 13:59.9 in yellow. 840000 ms, exactly 14 minutes, is the
    // first red value.
    for (int ms : {839999, 840000, 899999}) {
        state->elapsedMs = ms;
        const std::vector<Sprite> sprites = drawFrame();
        // Red glyphs are the clock turning red. Yellow ones are limited to y1 < 80 so only the
        // clock line is counted.
        const int red =
            countOf(sprites, [&](const Sprite &s) { return s.root == fontSheet() && hasColour(s, 1, 0, 0); });
        const int yellow = countOf(
            sprites, [&](const Sprite &s) { return s.root == fontSheet() && hasColour(s, 1, 1, 0.8f) && s.y1 < 80; });
        if (ms < 840000) {
            EXPECT_EQ(red, 0) << ms;
            EXPECT_EQ(yellow, glyphCount("13:59.9")) << ms;
        } else {
            // The red count is taken from "14:00.0" for 899999 ms too, so the clock at 14:59.9
            // must draw as many glyphs.
            EXPECT_EQ(red, glyphCount("14:00.0")) << ms;
            EXPECT_EQ(yellow, 0) << ms;
        }
        popTransforms(transformDepth());
        endFrame();
    }
}

TEST_F(PlayViewFrame, TitleCardStaysThenLeavesDownward)
{
    // Draws one frame at the given frame count and finished flag. Returns the topmost y of the
    // title's light-yellow glyphs, or 1e9 when there are none, and reports how many there are.
    auto titleTop = [&](int frameCount, bool finished, int *glyphs) {
        state->frameCount = frameCount;
        state->finished = finished;
        const std::vector<Sprite> sprites = drawFrame();
        float top = 1e9f;
        *glyphs = 0;
        for (const Sprite &s : sprites)
            if (s.root == fontSheet() && hasColour(s, 1, 1, 0.5f)) {
                top = std::min(top, s.y0);
                ++*glyphs;
            }
        popTransforms(transformDepth());
        endFrame();
        return top;
    };
    int glyphs = 0;
    const float resting = titleTop(0, false, &glyphs);
    EXPECT_EQ(glyphs, glyphCount("Green Room"));
    struct Case {
        int frame;
        float drop;  // below the resting place; < 0: not drawn
    };
    // The card rests through frame 140 and then falls 4 px a frame: frame 169 is 29 × 4 = 116
    // below rest, and at frame 170 it is gone.
    const Case cases[] = {{140, 0}, {141, 4}, {169, 116}, {170, -1}};
    for (const Case &c : cases) {
        const float top = titleTop(c.frame, false, &glyphs);
        if (c.drop < 0) {
            EXPECT_EQ(glyphs, 0) << c.frame;
        } else {
            EXPECT_NEAR(top - resting, c.drop, 1e-3) << c.frame;
        }
    }
    titleTop(10, true, &glyphs);
    EXPECT_EQ(glyphs, 0);  // not once finished
    // With paused set, the card stays hidden even at frame 10.
    state->paused = true;
    titleTop(10, false, &glyphs);
    EXPECT_EQ(glyphs, 0);  // not under the pause menu
    state->paused = false;
    state->finished = false;
}

TEST_F(PlayViewFrame, FlickArrowDotsRunAlongTheDragBeyondFiftyPixels)
{
    struct Case {
        float length;
        int dots;     // phase 0 has alpha 0 and records nothing
        float reach;  // distance the phases are spread over
    };
    // A drag of 50 px draws no dots. The dots spread over the drag's length, capped at 200, so 300
    // px spreads like 200.
    const Case cases[] = {{50, 0, 0}, {100, 4, 100}, {300, 4, 200}};
    // The dragPhases array receives these five phases.
    const float phases[5] = {0.2f, 0.4f, 0.6f, 0.8f, 0};
    for (const Case &c : cases) {
        std::copy(phases, phases + 5, state->dragPhases);
        state->controls.dragActive = true;
        state->dragAlpha = 0.7f;
        state->controls.dragOrigin[0] = 400;
        state->controls.dragOrigin[1] = 240;
        state->controls.dragPoint[0] = 400 + c.length;
        state->controls.dragPoint[1] = 240;
        const std::vector<Sprite> sprites = drawFrame();
        std::vector<float> xs;
        for (const Sprite &s : sprites)
            if (s.root == state->ballTexture && near(centreY(s), 240)) xs.push_back(centreX(s));
        ASSERT_EQ((int)xs.size(), c.dots) << c.length;
        std::sort(xs.begin(), xs.end());
        // Sorted, dot i sits at 400 + reach × 0.2(i + 1). For a 300-px drag the phase-0.8 dot is
        // at 400 + 200 × 0.8 = 560.
        for (int i = 0; i < c.dots; ++i) EXPECT_NEAR(xs[i], 400 + c.reach * 0.2f * (i + 1), 1e-3) << c.length;
        popTransforms(transformDepth());
        endFrame();
    }
    state->controls.dragActive = false;
}

TEST_F(PlayViewFrame, TiltGaugeShowsKeySteeringUntilTheNextButtonAppears)
{
    // Draws a frame and finds the gauge marker: untextured, additive, cyan quads. Returns the last
    // one's left edge and their count.
    auto marker = [&](int *count) {
        const std::vector<Sprite> sprites = drawFrame();
        float x = -1;
        *count = 0;
        for (const Sprite &s : sprites)
            if (!s.root && s.blend == Additive && hasColour(s, 0, 1, 1)) {
                x = s.x0;
                ++*count;
            }
        popTransforms(transformDepth());
        endFrame();
        return x;
    };
    int count = 0;
    state->controls.keySteer = 0.1f;
    EXPECT_NEAR(marker(&count), 440, 1e-3);  // 400 + 100 x 0.5 - 10
    EXPECT_EQ(count, 1);
    state->controls.keySteer = -0.2f;
    // −0.2 gives 400 + 500 × (−0.2) − 10 = 290, the same mapping as the 0.1 case above.
    EXPECT_NEAR(marker(&count), 290, 1e-3);
    // Once the Next button is shown, the marker is no longer drawn. The button is hidden again and
    // steering zeroed afterwards.
    showNow(state->widgets.btnNext);
    marker(&count);
    EXPECT_EQ(count, 0);
    hideNow(state->widgets.btnNext);
    state->controls.keySteer = 0;
}

TEST_F(PlayViewFrame, BallDrawsLitPlainOrAsABox)
{
    struct Case {
        const char *name;
        bool boxMode, lighting;
        float belowShade;  // shade of the side facing the floor
        int ballSprites;   // textured with the ball texture, around the ball
        int flatSprites;   // untextured, around the ball
    };
    const Case cases[] = {
        {"plain", false, false, 0.5f, 2, 0},  // body and highlight
        {"lit", false, true, 0.5f, 4, 0},     // + the lower shade and its contact shadow
        {"lit, no shade", false, true, 0, 2, 0},
        {"box", true, true, 0.5f, 2, 7},  // two pupils; body, two eyes, four border strips
    };
    for (const Case &c : cases) {
        state->ballSprite.boxMode = c.boxMode;
        state->ballSprite.lighting = c.lighting;
        // All shading slots start at 0, slots 4–7 are set to 1, and slot 0 takes the case's shade
        // for the side facing the floor.
        for (float &shade : state->ballSprite.shading) shade = 0;
        for (int i = 4; i < 8; ++i) state->ballSprite.shading[i] = 1;
        state->ballSprite.shading[0] = c.belowShade;
        const std::vector<Sprite> sprites = drawFrame();
        // Counts alpha-blended quads within 32 px horizontally and 64 px vertically of the ball's
        // centre.
        auto nearBall = [&](const Sprite &s) {
            return s.blend == Alpha && std::fabs(centreX(s) - state->ball.x) <= 32 &&
                   std::fabs(centreY(s) - state->ball.y) <= 64;
        };
        EXPECT_EQ(countOf(sprites, [&](const Sprite &s) { return nearBall(s) && s.root == state->ballTexture; }),
                  c.ballSprites)
            << c.name;
        EXPECT_EQ(countOf(sprites, [&](const Sprite &s) { return nearBall(s) && !s.root; }), c.flatSprites) << c.name;
        popTransforms(transformDepth());
        endFrame();
    }
    // Restores box mode off and lighting on.
    state->ballSprite.boxMode = 0;
    state->ballSprite.lighting = 1;
}

TEST_F(PlayViewFrame, BonusAndFeatMessagesShowOnlyWhileTheyCount)
{
    struct Case {
        int bonusTimer;
        bool finished;
        float messageAlpha;  // of slot 1
        bool bonusShown;
    };
    // Bonus timer 3 shows the bonus and 2 does not. The finished case checks that feat lines are
    // hidden under the results panel.
    const Case cases[] = {{3, false, 0.5f, true}, {2, false, 0, false}, {300, true, 0.25f, false}};
    for (const Case &c : cases) {
        state->scoring.bonusTimer = c.bonusTimer;
        state->finished = c.finished;
        // Slot 1 gets a known text so its glyphs can be counted.
        std::strcpy(state->scoring.messages[1].text, "Star! +10");
        state->scoring.messages[1].alpha = c.messageAlpha;
        const std::vector<Sprite> sprites = drawFrame();
        // The bonus: star-yellow text starting at x 480 on the top line.
        const int bonus = countOf(sprites, [&](const Sprite &s) {
            return s.root == fontSheet() && hasColour(s, 1, 1, 0.2f) && s.x0 >= 480 - 1e-3f && s.y1 < 100;
        });
        EXPECT_EQ(bonus > 0, c.bonusShown) << c.bonusTimer;
        // The message in slot 1, cyan, on its line at y 110 with the slot's alpha.
        const int message = countOf(sprites, [&](const Sprite &s) {
            // A message glyph is light cyan at the slot's alpha and overlaps the band from y 110
            // to y 155.
            return s.root == fontSheet() && hasColour(s, 0.5f, 1, 1) && near(s.a, c.messageAlpha) && s.y0 < 110 + 45 &&
                   s.y1 > 110;
        });
        // Once finished the results panel tells the score: no feat lines under it.
        EXPECT_EQ(message, c.messageAlpha > 0 && !c.finished ? glyphCount("Star! +10") : 0) << c.bonusTimer;
        popTransforms(transformDepth());
        endFrame();
    }
    // Resets finished and slot 1's alpha so no message lingers.
    state->finished = false;
    state->scoring.messages[1].alpha = 0;
}

TEST(PlayScreenShape, WideScreensClampAndFourToThreeStretchesTheMap)
{
    struct Case {
        float w, h, shape;
    };
    // 5:3 (800 × 480) gives 1, and 4:3 gives 1.333 / 1.667 = 0.8. The wide 1280 × 480 is held at
    // 1.06667, and a zero size falls back to 1.
    const Case cases[] = {{800, 480, 1}, {640, 480, 0.8f}, {1024, 768, 0.8f}, {1280, 480, 1.06667f}, {0, 0, 1}};
    for (const Case &c : cases) EXPECT_NEAR(playScreenShape(c.w, c.h), c.shape, 1e-5) << c.w << "x" << c.h;
    // The reciprocal, 1.25 at 4:3, is the map's stretch.
    EXPECT_NEAR(1 / playScreenShape(640, 480), 1.25f, 1e-5);
}
