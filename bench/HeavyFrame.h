// The most the play screen ever draws at once, shared by the benches that
// record it and that draw it through GL: every star being taken, the
// smallest zoom, the flick arrows, every feat message, the completion lines
// and the title card.
#pragma once

#include <cstring>

#include "level/TileMap.h"
#include "play/PlayState.h"

inline void makeHeavyFrame(PlayState &s)
{
    for (int i = 0; i < s.stars.starCount; ++i) {
        const StarCell &cell = s.stars.stars[i];
        s.stars.starState[cell.column][cell.row] = -1;
        s.stars.starScale[cell.column][cell.row] = 0.5f;
    }
    s.stars.slow = 0.25f;
    s.stars.pulse = 0.4f;
    s.stars.angle = 33;
    s.mapView.camera.scale[0] = s.mapView.camera.scale[1] = 0.25f;  // the smallest zoom
    s.mapView.camera.translation[0] = s.mapView.camera.translation[1] = -1600;
    s.controls.dragActive = true;
    s.dragAlpha = 0.7f;
    s.controls.dragPoint[0] = s.controls.dragOrigin[0] + 150;
    s.controls.dragPoint[1] = s.controls.dragOrigin[1] - 180;
    for (FeatMessage &m : s.scoring.messages) {
        std::strcpy(m.text, "Ricochet! +50");
        m.alpha = 1;
    }
    s.completionFade = 0.8f;
    s.recordFlag = true;
    s.frameCount = 100;  // title card still up
}
