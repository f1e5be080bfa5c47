// Feats and scoring: the score grows only through feats (stars, stunts
// recognised from the ball's airtime, completion and the bonus left on
// completion), and feats pay only while the bonus timer is positive. Every
// awarded feat writes one of three short messages.
#pragma once

#include <cstddef>
#include <string>

#include "play/StarTable.h"

enum { kMaxScore = 999999, kMaxBonusTimer = 99999, kMessageSlots = 3, kMessageLength = 31 };

// Text slots of the feats (printf formats with one integer) and the two
// completion lines; bound to language tags by the play state.
enum FeatText {
    kTextStar,          // F_STAR
    kTextRicochet,      // F_RICOCHET
    kTextOnTheFly,      // F_ONTHEFLY
    kTextSpeed,         // F_SPEED
    kTextJump,          // F_JUMP
    kTextFreefall,      // F_FREEFALL
    kTextComplete,      // LEVEL_COMPLETE
    kTextPersonalBest,  // PERSONAL_BEST
    kFeatTextCount
};

// Language tag of each text slot.
extern const char *const kFeatTags[kFeatTextCount];

struct FeatMessage {
    char text[kMessageLength + 1];  // formatted feat text
    float alpha;                    // 1 when written, fades to 0
};

struct Scoring {
    int score;             // 0..999999
    int bonusTimer;        // frames; feats pay while above 0
    int airFrames;         // live frames since the last contact
    int jumpFrames;        // live frames since the last jump
    int airStars;          // stars collected since the last contact
    int freefallCooldown;  // frames before another freefall may pay
    FeatMessage messages[kMessageSlots];
    std::string texts[kFeatTextCount];  // formats; default: the tags
};

// Texts default to their tags; resetScoring is applied.
void initScoring(Scoring &scoring);
// Start of a level: score, counters and messages 0, bonusTimer 500.
void resetScoring(Scoring &scoring);

// Pays `points` with the message `format` (one integer conversion) into the
// first slot whose alpha is below 0.2 (slot 0 when none is); nothing while
// bonusTimer is 0 or below. The score stops at 999999.
void awardFeat(Scoring &scoring, const char *format, int points);
// After a step whose collision set the ball's contact flag: long jumps and
// falls that end in a bounce (velocityY < 0) pay; the air counters restart.
void checkAirFeats(Scoring &scoring, float velocityY);
// The star collection of one live frame for the ball in `cell`: stars under
// the ball are taken (bonus, charge, feats), stars being taken shrink.
// Returns how many stars were taken this frame.
int collectStars(Scoring &scoring, StarTable &stars, const int cell[2], float &jumpCharge);
// Takes the star at (c, r), which is 1: set to 0 at once (nothing shrinks).
void takeStarAt(Scoring &scoring, StarTable &stars, int c, int r, float &jumpCharge);
// collectStars for a play nobody draws: the star under the ball is taken the
// same way but set to 0 at once, so nothing is left to shrink.
// Inline, as most frames have no star under the ball.
inline int takeStarUnder(Scoring &scoring, StarTable &stars, const int cell[2], float &jumpCharge)
{
    const int c = cell[0], r = cell[1];
    if (c < 0 || c >= kStarGridSize || r < 0 || r >= kStarGridSize || stars.starState[c][r] != 1) return 0;
    takeStarAt(scoring, stars, c, r, jumpCharge);
    return 1;
}
// Completion feats: LEVEL_COMPLETE 100, then F_SPEED bonusTimer / 3 when bonusTimer > 2.
void completionFeats(Scoring &scoring);
// One live frame of message fading (alpha -0.012, not below 0).
void fadeMessages(Scoring &scoring);

// Writes `format` with `points` into out (always terminated): the first %d
// or %i (flags and width allowed) takes the points, "%%" gives '%', other
// conversions are copied as plain text.
void formatPoints(const char *format, int points, char *out, size_t size);

// Live-play time of a frame count: trunc(frames x 1000 / 60).
inline int elapsedMsFor(int frameCount) { return (int)((long long)frameCount * 1000 / 60); }
// "%02d:%02d.%d" minutes, seconds, tenths.
void formatClock(int elapsedMs, char *out, size_t size);
