// Screenshots for the display tests: a screen drawn for real and read back
// from GL, and the comparison of two pictures.
#pragma once

#include <GLES/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/GameState.h"
#include "render/Renderer.h"

// An 800 x 480 RGBA picture, first row on top.
typedef std::vector<uint8_t> Picture;

// Draws one frame of the state and reads the screen back.
inline Picture shot(GameState &state)
{
    beginFrame();
    state.drawState();
    endFrameWithoutSwap();
    std::vector<uint8_t> rgba(800 * 480 * 4);
    glReadPixels(0, 0, 800, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Picture picture(rgba.size());
    for (int y = 0; y < 480; y++)
        std::memcpy(&picture[(size_t)y * 800 * 4], &rgba[(size_t)(479 - y) * 800 * 4], 800 * 4);
    return picture;
}

inline const uint8_t *at(const Picture &p, int x, int y) { return &p[((size_t)y * 800 + x) * 4]; }

// Pixels of the rectangle whose colour differs by more than 24 in some channel.
inline int changedPixels(const Picture &a, const Picture &b, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            for (int c = 0; c < 3; c++)
                if (std::abs(at(a, x, y)[c] - at(b, x, y)[c]) > 24) {
                    n++;
                    break;
                }
    return n;
}
