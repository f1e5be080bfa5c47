// The texture record shared by the texture manager, the renderer, fonts and
// everything that draws.
#pragma once

#include <cstdint>

struct SDL_Surface;

// Corner order of the coordinate arrays.
enum TextureCorner { CornerTopLeft = 0, CornerBottomLeft = 1, CornerBottomRight = 2, CornerTopRight = 3 };

// One image, or a region of one. Registered textures are owned by the texture
// manager and keep their address for the whole run (a reload refills them in
// place); sub-textures, grid cells and clones belong to whoever made them and
// draw with their parent's GL texture, so they survive a reload too.
// Without GL (headless) a loaded texture has its size and coordinates but
// glName 0 and uploaded 0; it still records draws normally.
struct Texture {
    char name[128];         // path it was loaded from, or the name of a blank texture
    uint32_t width;         // pixels
    uint32_t height;        // pixels
    uint32_t bitsPerPixel;  // decoded PNG depth, PVR header bit count, 24 for blank textures
    uint8_t uploaded;       // a GL texture exists for it
    uint32_t glName;        // GL texture name, 0 when none
    float u[4];             // texture coordinates in TextureCorner order
    float v[4];
    uint32_t serial;              // value of the global load counter at the last (re)load, from 1
    uint8_t hasAlpha;             // the image carries an alpha channel
    Texture *parent;              // non-null for sub-textures: they draw with the parent's GL texture
    SDL_Surface *pendingSurface;  // decoded image between decoding and upload, else null
};
