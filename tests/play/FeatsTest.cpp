// Feats, score, bonus timer, messages and the clock.
#include <cstring>

#include "PlayFixture.h"
#include "play/Feats.h"
#include "play/StarTable.h"

namespace {

// Every test starts from this state, so messages can be checked against known text: the four feat
// texts get fixed formats with one %d each.
Scoring freshScoring()
{
    Scoring s;
    initScoring(s);
    s.texts[kTextStar] = "Star %d";
    s.texts[kTextOnTheFly] = "On the fly %d";
    s.texts[kTextFreefall] = "Free fall %d";
    s.texts[kTextJump] = "Jump %d";
    return s;
}

}  // namespace

TEST(Feats, StarsInOneFlightPayOnTheFlyForTheSecondAndThird)
{
    Scoring s = freshScoring();
    StarTable stars;
    clearStars(stars);
    addStar(stars, 3, 3);
    addStar(stars, 4, 3);
    addStar(stars, 5, 3);
    // The three stars raise the charge by 0.6 in all, so 0.5 ends at 1.1, above 1.
    float charge = 0.5f;
    // These are running totals. Each star pays 10, and the second and third taken in the same
    // flight add an on-the-fly award of 60 and then 90: 10, 80, 180.
    int expected[] = {10, 10 + 10 + 60, 80 + 10 + 90};
    for (int i = 0; i < 3; ++i) {
        int cell[2] = {3 + i, 3};
        EXPECT_EQ(1, collectStars(s, stars, cell, charge));
        EXPECT_EQ(expected[i], s.score) << i;
        EXPECT_EQ(i + 1, stars.collected);
        // A star just taken reads -1 while it shrinks; 0 means it is gone.
        EXPECT_EQ(-1, starStateAt(stars, 3 + i, 3));
    }
    // Each star adds 300 to the timer's starting 500, so three stars give 1400.
    EXPECT_EQ(500 + 900, s.bonusTimer);
    EXPECT_STREQ("On the fly 90", s.messages[0].text);  // every slot was bright: slot 0
    EXPECT_FLOAT_EQ(1.1f, charge);                      // the jump-charge step clamps it later

    // A contact in between starts a new flight.
    checkAirFeats(s, 0);
    EXPECT_EQ(0, s.airStars);
}

TEST(Feats, CollectedStarShrinksAwayInTwentyFrames)
{
    Scoring s = freshScoring();
    StarTable stars;
    clearStars(stars);
    addStar(stars, 7, 8);
    float charge = 1;
    int cell[2] = {7, 8};
    collectStars(s, stars, cell, charge);
    int away[2] = {0, 0};
    int frames = 0;
    // The ball stays on cell (0, 0), which has no star, so each call only moves the shrinking on
    // by a frame.
    while (starStateAt(stars, 7, 8) != 0 && frames < 100) {
        collectStars(s, stars, away, charge);
        ++frames;
    }
    EXPECT_NEAR(20, frames, 1);
    EXPECT_FLOAT_EQ(0, starScaleAt(stars, 7, 8));
    collectStars(s, stars, cell, charge);  // a gone star is not taken again
    EXPECT_EQ(1, stars.collected);
}

// The undrawn play's collection pays exactly as the drawn one, frame by
// frame, over stars taken in one flight, one while another still shrinks,
// and cells off the grid; only the taken star's state differs (0, not -1).
TEST(Feats, StarTakenUndrawnPaysAsTheDrawnCollection)
{
    Scoring drawn = freshScoring(), undrawn = freshScoring();
    StarTable shown, bare;
    clearStars(shown);
    for (int c = 3; c < 6; ++c) addStar(shown, c, 3);
    addStar(shown, 49, 49);
    bare = shown;
    float chargeShown = 0, chargeBare = 0;
    // The path repeats cells, leaves the grid on both sides (-1 and 50) and comes back to a star
    // that was already taken, so no cell may pay twice.
    const int path[][2] = {{3, 3}, {4, 3}, {4, 3}, {-1, 3}, {5, 3}, {50, 3}, {3, 3}, {49, 49}, {49, 49}};
    for (const auto &cell : path) {
        EXPECT_EQ(collectStars(drawn, shown, cell, chargeShown), takeStarUnder(undrawn, bare, cell, chargeBare))
            << cell[0] << "," << cell[1];
        EXPECT_EQ(drawn.score, undrawn.score);
        EXPECT_EQ(drawn.bonusTimer, undrawn.bonusTimer);
        EXPECT_EQ(drawn.airStars, undrawn.airStars);
        EXPECT_EQ(chargeShown, chargeBare);
        EXPECT_EQ(shown.collected, bare.collected);
        // Only "still there" (state 1) is compared, because a taken star reads -1 in the drawn
        // table and 0 in the bare one.
        for (int i = 0; i < shown.starCount; ++i)
            EXPECT_EQ(starStateAt(shown, shown.stars[i].column, shown.stars[i].row) == 1,
                      starStateAt(bare, bare.stars[i].column, bare.stars[i].row) == 1);
    }
    EXPECT_EQ(4, bare.collected);
    // The undrawn taking starts no shrinking, so nothing is left fading.
    EXPECT_EQ(0, bare.fading);
    EXPECT_EQ(0, starStateAt(bare, 5, 3));
}

TEST(Feats, ContactFeatsFollowAirtimeJumpTimeAndCooldown)
{
    struct Case {
        const char *what;
        int air, jump, cooldown, bonus;
        float vy;
        int points, cooldownAfter;
    } cases[] = {
        {"freefall bounce", 70, 200, 0, 100, -1, 140, 70},
        {"freefall within cooldown", 70, 200, 30, 100, -1, 0, 30},
        {"freefall landing without bounce", 70, 200, 0, 100, 0, 0, 0},
        {"freefall too short", 60, 200, 0, 100, -1, 0, 0},
        {"fall soon after a jump", 70, 85, 0, 100, -1, 0, 0},
        {"long jump", 120, 120, 0, 100, 0, 120, 0},
        {"jump too short", 100, 100, 0, 100, 0, 0, 0},
        {"long jump without bonus", 120, 120, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Scoring s = freshScoring();
        s.airFrames = c.air;
        s.jumpFrames = c.jump;
        s.freefallCooldown = c.cooldown;
        s.bonusTimer = c.bonus;
        // Two stars are set up in the flight so the test can check that every contact resets the
        // count, paid or not.
        s.airStars = 2;
        checkAirFeats(s, c.vy);
        EXPECT_EQ(c.points, s.score) << c.what;
        EXPECT_EQ(c.cooldownAfter, s.freefallCooldown) << c.what;
        EXPECT_EQ(0, s.airFrames) << c.what;
        EXPECT_EQ(0, s.airStars) << c.what;
        // A message is lit at full alpha only when a feat paid something.
        EXPECT_FLOAT_EQ(c.points ? 1.0f : 0.0f, s.messages[0].alpha) << c.what;
    }
}

TEST(Feats, ScoreStopsAt999999AndMessagesTakeTheFirstFadedSlot)
{
    Scoring s = freshScoring();
    // 999990 plus 50 would pass the cap, so the score stops at 999999.
    s.score = 999990;
    awardFeat(s, "A %d", 50);
    EXPECT_EQ(999999, s.score);
    awardFeat(s, "B %d", 1);
    awardFeat(s, "C %d", 1);
    EXPECT_STREQ("A 50", s.messages[0].text);
    EXPECT_STREQ("C 1", s.messages[2].text);
    // With slots 0 to 2 all bright, D would go to slot 0, so slot 1 is faded by hand to make it
    // the first faded one.
    s.messages[1].alpha = 0.1f;  // faded far enough to be reused
    awardFeat(s, "D %d", 1);
    EXPECT_STREQ("D 1", s.messages[1].text);
    awardFeat(s, "E %d", 1);  // all bright: slot 0
    EXPECT_STREQ("E 1", s.messages[0].text);
}

TEST(Feats, CompletionPaysSpeedOnlyAboveTwoAndNothingWithoutBonus)
{
    struct Case {
        int bonus, score;
    } cases[] = {{500, 100 + 166}, {3, 101}, {2, 100}, {0, 0}};
    for (const Case &c : cases) {
        Scoring s = freshScoring();
        s.bonusTimer = c.bonus;
        completionFeats(s);
        EXPECT_EQ(c.score, s.score) << c.bonus;
    }
}

TEST(Feats, TextsFromLanguageFilesAreNeverUsedAsFormats)
{
    char out[32];
    // Only the first %d is filled in. %s, %n and a second %d stay as they are, and %% becomes %.
    formatPoints("%s got %n %d and %d %%", 42, out, sizeof out);
    EXPECT_STREQ("%s got %n 42 and %d %", out);
    formatPoints("Speed %05d", 7, out, sizeof out);
    EXPECT_STREQ("Speed 00007", out);
    formatPoints("a very long feat text that does not fit %d", 9, out, sizeof out);
    EXPECT_EQ(31u, std::strlen(out));
    formatPoints(nullptr, 1, out, sizeof out);
    EXPECT_STREQ("", out);
}

TEST(Feats, ClockTextAndElapsedTime)
{
    char text[16];
    // The clock counts 60 frames a second: 3630 frames are 60.5 s, shown as minutes, seconds and
    // tenths.
    formatClock(elapsedMsFor(60 * 60 + 30), text, sizeof text);
    EXPECT_STREQ("01:00.5", text);
    formatClock(elapsedMsFor(14 * 3600), text, sizeof text);
    EXPECT_STREQ("14:00.0", text);
    // One frame is 1000/60 ms, cut down to 16.
    EXPECT_EQ(16, elapsedMsFor(1));  // truncated
}

TEST_F(PlayStateTest, FirstStarTenFramesInScoresTenWithBonus790)
{
    start(10, 10, {"S*", "##"});
    state->ball.gravity[1] = 0;  // stands still on the start
    frames(9);
    EXPECT_EQ(0, state->stars.collected);
    state->ball.x = centreOf(11);  // onto the star for the tenth frame
    frames(1);
    EXPECT_EQ(1, state->stars.collected);
    EXPECT_EQ(10, state->scoring.score);
    // The timer starts at 500, loses one per frame and gains 300 for the star: 500 - 10 + 300 =
    // 790.
    EXPECT_EQ(790, state->scoring.bonusTimer);
    EXPECT_FLOAT_EQ(1, state->scoring.messages[0].alpha);
}

TEST_F(PlayStateTest, BonusTimerStandsStillWithTheCrimsunCheat)
{
    setInt(params(), "cheat", "crimsun", 1);
    start(10, 10, {"S", "#"});
    frames(30);
    EXPECT_EQ(500, state->scoring.bonusTimer);
    // The cheat is turned off before the reset, so the timer starts over at 500 and runs down to
    // 470 in 30 frames.
    setInt(params(), "cheat", "crimsun", 0);
    state->resetLevel();
    frames(30);
    EXPECT_EQ(470, state->scoring.bonusTimer);
}
