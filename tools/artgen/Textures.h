// Every texture of the game, painted procedurally (fixed seeds, so each run
// gives the same pixels). Images are returned upright (first row on top);
// ArtGen decides the row order each file needs.
#pragma once

#include "Canvas.h"

// Tile atlas, 256 x 256: 64 x 64 tiles left to right, top to bottom in the
// tileset's order (finish, stone wall, rubber wall, start, one-way walls
// letting the ball through up / right / down / left, boosters up / right /
// down / left, star, portal), two spare stone tiles.
Canvas paintTileAtlas();

Canvas paintBall();  // 64 x 64: 2 x 2 frames ball, highlight, side shade, contact shadow
Canvas paintStar(int size);
Canvas paintLeaf();      // 32 x 32, light grey so the play tint colours it
Canvas paintClock();     // 64 x 64
Canvas paintSunFlare();  // 128 x 128
Canvas paintSwirl();     // 128 x 128
Canvas paintPhantom();   // 128 x 128

Canvas paintMenuBackground();  // 512 x 512
Canvas paintPlayBackground();  // 256 x 256

Canvas paintGuiSkin();  // 256 x 256, 8 x 8 cells of 32
Canvas paintCursor();   // 128 x 128, tip at the top-left corner

Canvas paintSteerPad(bool pointsRight);  // 128 x 128: see-through disc with an arrow
Canvas paintThumb(bool up);              // 64 x 64: thumbs up or down

Canvas paintLogoLeft();      // 256 x 256: "Quil"
Canvas paintLogoRight();     // 256 x 256: "lo"
Canvas paintStudioSplash();  // 256 x 256: the Tavmere studio mark
