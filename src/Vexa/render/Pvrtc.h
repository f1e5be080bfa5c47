// PVRTC (version 1) block layout shared by the decoder and the encoder.
//
// A block is 64 bits: a modulation word (first four bytes) and a colour
// word (next four bytes), both little-endian. Blocks cover 4 x 4 pixels at
// 4 bpp and 8 x 4 pixels at 2 bpp and are stored in Morton order (block y in
// bit 0, block x in bit 1, and so on upwards).
//
// Colour word: bit 0 is the modulation mode; bits 1-15 hold colour A and
// bits 16-31 colour B. Bit 15 (A) / bit 31 (B) set means opaque RGB 5-5-4 /
// 5-5-5, clear means translucent ARGB 3-4-4-3 / 3-4-4-4. Colours are
// expanded to 5-bit RGB and 4-bit alpha, then every pixel takes the bilinear
// blend of the four nearest block colours (block centres at pixel offset
// half a block) and finally a modulation weight w of 8 between A and B:
// result = (A x (8 - w) + B x w) / 8.
#pragma once

#include <cstdint>

// One block colour expanded to 5-bit RGB and 4-bit alpha.
struct PvrtcColour {
    int r, g, b, a;
};

struct PvrtcLayout {
    uint32_t blockWidth;  // 4 (4 bpp) or 8 (2 bpp) pixels
    uint32_t blocksX;     // blocks across the padded image
    uint32_t blocksY;     // blocks down
    bool twoBpp;
};

PvrtcLayout pvrtcLayout(uint32_t width, uint32_t height, bool twoBpp);

// Index of block (x, y) in the data: Morton order over the square part of
// the grid, the rest of the longer side's bits above it.
uint32_t pvrtcBlockIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY);

PvrtcColour pvrtcColourA(uint32_t colourWord);
PvrtcColour pvrtcColourB(uint32_t colourWord);

// Bilinear upscale of the block colours to 8-bit RGBA at pixel (px, py) of
// the padded image, from the four colours around it (p top-left, q top-right,
// r bottom-left, s bottom-right) and the pixel's offset (fx, fy) inside the
// window between their centres.
void pvrtcBlend(const PvrtcColour &p, const PvrtcColour &q, const PvrtcColour &r, const PvrtcColour &s, int fx, int fy,
                const PvrtcLayout &layout, uint8_t out[4]);

// Both upscaled colour images of a whole padded image: `a` and `b` receive
// blocksX x blockWidth x blocksY x 4 RGBA pixels each. `colourWords` holds one
// colour word per block in raster order (not Morton order).
void pvrtcUpscale(const uint32_t *colourWords, const PvrtcLayout &layout, uint8_t *a, uint8_t *b);

// Modulation weights (0..8) of a whole padded image from the blocks' raster
// ordered modulation and colour words; `punch` marks punch-through pixels
// (4 bpp mode 1, value 2: alpha 0).
void pvrtcModulation(const uint32_t *modulationWords, const uint32_t *colourWords, const PvrtcLayout &layout,
                     uint8_t *weights, uint8_t *punch);
