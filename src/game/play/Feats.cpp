/*
 * Keeps the scoring state of a level. Every feat goes through awardFeat, which writes a message
 * into a fading slot and adds capped points, and does nothing once bonusTimer is 0 or below. Star
 * pickups come through collectStars (taken stars then shrink) or takeStarAt (no shrink); both end
 * in takeStar, which raises the charge and the timer and may add ricochet and on-the-fly feats.
 * checkAirFeats judges airtime from airFrames and jumpFrames, and formatPoints lets a feat format
 * act as no more than one integer conversion.
 */
#include "play/Feats.h"

#include <cstdio>
#include <cstring>

#include "play/StarTable.h"

const char *const kFeatTags[kFeatTextCount] = {"F_STAR", "F_RICOCHET", "F_ONTHEFLY",     "F_SPEED",
                                               "F_JUMP", "F_FREEFALL", "LEVEL_COMPLETE", "PERSONAL_BEST"};

void initScoring(Scoring &scoring)
{
    // Until the texts are replaced, each message shows its tag.
    for (int i = 0; i < kFeatTextCount; ++i) scoring.texts[i] = kFeatTags[i];
    resetScoring(scoring);
}

void resetScoring(Scoring &scoring)
{
    scoring.score = 0;
    scoring.bonusTimer = 500;
    scoring.airFrames = 0;
    scoring.jumpFrames = 0;
    scoring.airStars = 0;
    scoring.freefallCooldown = 0;
    for (FeatMessage &message : scoring.messages) {
        message.text[0] = 0;
        message.alpha = 0;
    }
}

// Feat texts come from language files, so they are never handed to printf
// as formats: the first integer conversion (%d or %i, with flags and width)
// takes the points, "%%" is a percent sign, anything else is copied as text.
void formatPoints(const char *format, int points, char *out, size_t size)
{
    if (!out || size == 0) return;
    size_t n = 0;
    bool used = false;
    auto put = [&](char c) {
        // One byte is kept for the terminator; longer output is cut off.
        if (n + 1 < size) out[n++] = c;
    };
    // A null format gives an empty text.
    for (const char *p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        if (p[1] == '%') {
            put('%');
            ++p;
            continue;
        }
        const char *q = p + 1;
        while (*q && std::strchr("-+ 0#", *q)) ++q;
        while (*q >= '0' && *q <= '9') ++q;
        // The spec before d or i is at most 11 characters, so it fits in conversion with the 'd'
        // and terminator; a second or other conversion emits '%' and the characters after it as
        // text, so "%5x" stays "%5x" and "%05i" with 7 gives "00007".
        if (!used && (*q == 'd' || *q == 'i') && q - p < 12) {
            char conversion[16];
            std::memcpy(conversion, p, (size_t)(q - p));
            conversion[q - p] = 'd';
            conversion[q - p + 1] = 0;
            char number[48];
            std::snprintf(number, sizeof number, conversion, points);
            for (const char *d = number; *d; ++d) put(*d);
            used = true;
            p = q;
        } else {
            put('%');
        }
    }
    out[n] = 0;
}

void awardFeat(Scoring &scoring, const char *format, int points)
{
    if (scoring.bonusTimer <= 0) return;
    int slot = 0;
    for (int i = 0; i < kMessageSlots; ++i) {
        // The first slot faded below 0.2 is reused; with none, slot 0 is overwritten.
        if (scoring.messages[i].alpha < 0.2f) {
            slot = i;
            break;
        }
    }
    FeatMessage &message = scoring.messages[slot];
    formatPoints(format, points, message.text, sizeof message.text);
    message.alpha = 1;
    // Summed in long long so the cap applies before any int overflow.
    long long sum = (long long)scoring.score + points;
    scoring.score = sum > kMaxScore ? kMaxScore : (int)sum;
}

void checkAirFeats(Scoring &scoring, float velocityY)
{
    const int air = scoring.airFrames, jump = scoring.jumpFrames;
    // A jump begun within 5 frames of leaving contact and lasting over 100 frames pays its air
    // frames, e.g. 120 points for 120 frames.
    if (air > 100 && air - jump < 5) awardFeat(scoring, scoring.texts[kTextJump].c_str(), air);
    // A freefall of over 60 air frames, whose jump is over 20 frames older than the contact, pays
    // 2 x air on an upward bounce, then freefallCooldown 70 blocks another.
    if (air + 20 < jump && air > 60 && scoring.freefallCooldown == 0 && velocityY < 0) {
        awardFeat(scoring, scoring.texts[kTextFreefall].c_str(), 2 * air);
        scoring.freefallCooldown = 70;
    }
    scoring.airStars = 0;
    scoring.airFrames = 0;
}

static void takeStar(Scoring &scoring, float &jumpCharge)
{
    jumpCharge += 0.2f;
    scoring.bonusTimer += 300;  // before the feat, so a late star still pays
    awardFeat(scoring, scoring.texts[kTextStar].c_str(), 10);
    // Ricochet: over 20 frames in the air and the jump more than 10 frames older than the last
    // contact.
    if (scoring.airFrames + 10 < scoring.jumpFrames && scoring.airFrames > 20)
        awardFeat(scoring, scoring.texts[kTextRicochet].c_str(), 50);
    ++scoring.airStars;
    // Pays from the second star of one flight: 2 stars 60, 3 stars 90.
    if (scoring.airStars > 1) awardFeat(scoring, scoring.texts[kTextOnTheFly].c_str(), scoring.airStars * 30);
}

int collectStars(Scoring &scoring, StarTable &stars, const int cell[2], float &jumpCharge)
{
    int taken = 0;
    if (stars.fading == 0) {
        // Nothing fades: only a star under the ball can change.
        const int c = cell[0], r = cell[1];
        // The bounds check keeps a ball outside the star grid from indexing it.
        if (c < 0 || c >= kStarGridSize || r < 0 || r >= kStarGridSize || stars.starState[c][r] != 1) return 0;
        stars.starState[c][r] = -1;
        ++stars.fading;
        ++stars.collected;
        takeStar(scoring, jumpCharge);
        return 1;
    }
    // State 1 is a star, -1 one shrinking, 0 gone; a taken star loses 0.05 scale per frame, about
    // 20 frames from 1, then leaves fading.
    for (int i = 0; i < stars.starCount; ++i) {
        const int c = stars.stars[i].column, r = stars.stars[i].row;
        int &state = stars.starState[c][r];
        float &scale = stars.starScale[c][r];
        if (state == 1 && c == cell[0] && r == cell[1]) {
            state = -1;
            ++stars.fading;
            ++stars.collected;
            ++taken;
            takeStar(scoring, jumpCharge);
        } else if (state == -1) {
            scale -= 0.05f;
            if (scale < 0) {
                scale = 0;
                state = 0;
                --stars.fading;
            }
        }
    }
    return taken;
}

void takeStarAt(Scoring &scoring, StarTable &stars, int c, int r, float &jumpCharge)
{
    // Set straight to 0 without touching fading, so no shrink follows.
    stars.starState[c][r] = 0;
    ++stars.collected;
    takeStar(scoring, jumpCharge);
}

void completionFeats(Scoring &scoring)
{
    awardFeat(scoring, scoring.texts[kTextComplete].c_str(), 100);
    // e.g. bonusTimer 900 pays 300; both feats need the timer still positive.
    if (scoring.bonusTimer > 2) awardFeat(scoring, scoring.texts[kTextSpeed].c_str(), scoring.bonusTimer / 3);
}

void fadeMessages(Scoring &scoring)
{
    for (FeatMessage &message : scoring.messages) {
        // From 1 a message falls below 0.2, where awardFeat may reuse it, in about 67 frames, and
        // reaches 0 in about 84.
        message.alpha -= 0.012f;
        if (message.alpha < 0) message.alpha = 0;
    }
}

void formatClock(int elapsedMs, char *out, size_t size)
{
    // 125300 ms gives "02:05.3".
    std::snprintf(out, size, "%02d:%02d.%d", elapsedMs / 60000, (elapsedMs / 1000) % 60, (elapsedMs / 100) % 10);
}
