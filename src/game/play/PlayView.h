// The play screen's drawing: one frame of a level in play on the logical
// 800 x 480 screen. Parallax background, back leaves, the tile map through
// the play camera with its animated special tiles (boosters, stars, portals),
// the ball, front leaves, then in screen coordinates the flick arrows, the
// jump gauge, the clock and star icons, the HUD texts, the completion lines,
// the level's title card and the tilt gauge. Recording only (the renderer
// executes later), so it runs headless. The overlay widgets are drawn by
// the GUI afterwards.
#pragma once

#include <cstdint>

class PlayState;
class RTile;
struct Texture;
struct FittedLine;

// Elapsed time from which the clock is drawn red (14 minutes).
enum { kClockWarningMs = 840000 };

// The play screen's own texts. Each has its place, size and room on the
// 800 x 480 screen; a text wider than its room shrinks, and is cut only
// when even the smallest size does not fit.
enum HudText {
    kHudClock,   // elapsed time, top left
    kHudStars,   // stars "collected/total" under it
    kHudScore,   // score, top centre
    kHudBonus,   // speed bonus "+n" right of the score
    kHudFeat,    // feat messages, centred under the score
    kHudTitle,   // the title card: level title,
    kHudBy,      // "by",
    kHudAuthor,  // and the author
    kHudTextCount,
};
// Fits `text` as the play screen draws that text.
void fitHudText(HudText which, const char *text, FittedLine *out);
// The room (width) a text has.
float hudRoom(HudText which);

// One frame of the play screen (called from the play state's draw()).
void drawPlayScreen(PlayState &state);

// The map's special-tile callback; `context` is the PlayState. Draws
// boosters (ids 11-14), stars (19), entry portals (20-22) and exit portals
// (23-25); other ids draw nothing.
void drawPlaySpecialTile(const RTile *tile, int column, int row, float x, float y, float w, float h, uint8_t userFlag,
                         void *context);

// Horizontal scale of the screen shape: (width / height) / 1.6666666 clamped
// into [0.8, 1.06667]; the map's aspect is its inverse (1 on 800 x 480,
// 1.25 on a 4:3 screen).
float playScreenShape(float screenWidth, float screenHeight);

// How far out from its centre the flare has visible ink (alpha above 4 of
// 255), as a fraction of its half size: its sparkles and portal flares draw
// only that part. Read once per load of the texture; 1 when its pixels
// cannot be read.
float flareInkReach(const Texture *flare);
