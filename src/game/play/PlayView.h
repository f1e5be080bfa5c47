// Drawing of the play screen: background, leaves, the map through the play
// camera with its animated special tiles, the ball, the flick arrows and the
// HUD. Recording only (the renderer executes later), so it runs headless.
#pragma once

#include <cstdint>

class PlayState;
class RTile;

// One frame of the play screen (the overlay widgets are drawn by the GUI).
void drawPlayScreen(PlayState &state);
// The map's special-tile callback; `context` is the PlayState.
void drawPlaySpecialTile(const RTile *tile, int column, int row, float x, float y, float w, float h,
                         uint8_t userFlag, void *context);
