/*
 * Decodes PVRTC version 1 texture data into 8-bit RGBA. decodePvrtc gets the padded block grid
 * from pvrtcLayout and uses pvrtcBlockIndex to move each block's modulation and colour words from
 * Morton order into raster-ordered arrays. From those arrays, pvrtcUpscale builds two padded
 * colour images, A and B, and pvrtcModulation builds a weight of 0 to 8 for each pixel. The
 * upscale and modulation passes read the same arrays but do not depend on each other. The last
 * pass mixes A and B by the weight, crops to the requested size and clears alpha on punch-through
 * pixels.
 */
#include "render/Pvrtc.h"

#include <vector>

#include "render/PvrLoader.h"

namespace {

// Modulation weights of the four 2-bit values in standard mode.
const uint8_t kStandardWeights[4] = {0, 3, 5, 8};
// 4 bpp punch-through mode: value 2 is half way with alpha 0.
const uint8_t kPunchWeights[4] = {0, 4, 4, 8};

// Gives the mathematical modulo in 0..count-1 so neighbour lookups wrap around the image: -1 with
// count 4 gives ((-1 % 4) + 4) % 4 = 3. count must be non-zero and fit in an int.
inline uint32_t wrapIndex(int value, uint32_t count)
{
    int n = static_cast<int>(count);
    return static_cast<uint32_t>(((value % n) + n) % n);
}

// Floor division for the half-block offsets, which can be negative.
inline int floorDiv(int value, int divisor)
{
    // For example -2 / 4 gives -((2 + 3) / 4) = -1, where plain integer division would truncate to
    // 0.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The stored 2-bit values of a 2 bpp block in interpolated mode, with the
// flag bits replaced the way the format defines: bit 0 of the first value
// and, when it flags horizontal/vertical-only interpolation, bit 20.
uint32_t adjustedInterpolatedBits(uint32_t modulation)
{
    uint32_t bits = modulation;
    // Bit 0 is tested here before the next line overwrites it: when it is set, bit 20 takes a copy
    // of bit 21. After that, bit 0 takes a copy of bit 1 in every case.
    if (bits & 1u) bits = (bits & 0x200000u) ? (bits | 0x100000u) : (bits & ~0x100000u);
    return (bits & 2u) ? (bits | 1u) : (bits & ~1u);
}

}  // namespace

PvrtcLayout pvrtcLayout(uint32_t width, uint32_t height, bool twoBpp)
{
    PvrtcLayout layout;
    layout.twoBpp = twoBpp;
    layout.blockWidth = twoBpp ? 8 : 4;
    // The padded image is at least 16 (2 bpp) or 8 (4 bpp) pixels wide and 8 high, and block
    // counts round up: 2 bpp at 20 x 5 gives 3 x 2 blocks.
    uint32_t paddedWidth = width < (twoBpp ? 16u : 8u) ? (twoBpp ? 16u : 8u) : width;
    uint32_t paddedHeight = height < 8 ? 8 : height;
    layout.blocksX = (paddedWidth + layout.blockWidth - 1) / layout.blockWidth;
    layout.blocksY = (paddedHeight + 3) / 4;
    return layout;
}

uint32_t pvrtcBlockIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    uint32_t minDim = blocksX < blocksY ? blocksX : blocksY;
    uint32_t index = 0;
    uint32_t shift = 0;
    // Only the bits below the shorter side's block count are interleaved, y into even and x into
    // odd positions. In a 4 x 2 grid there is one pass (shift 1), and block (3, 1) gets 0b11 from
    // it.
    for (uint32_t bit = 1; bit < minDim; bit <<= 1, ++shift) {
        if (y & bit) index |= 1u << (2 * shift);
        if (x & bit) index |= 1u << (2 * shift + 1);
    }
    // In the 4 x 2 example, x's remaining bit lands at bit 2, giving 7. A 3 x 3 grid runs two
    // passes, so block (2, 2) maps to 12, past the 9 blocks.
    uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
    return index | (rest << (2 * shift));
}

PvrtcColour pvrtcColourA(uint32_t word)
{
    PvrtcColour c;
    if (word & 0x8000u) {  // opaque RGB 5-5-4
        c.r = (word >> 10) & 0x1F;
        c.g = (word >> 5) & 0x1F;
        // Blue has four stored bits (1-4): left in place they form a 5-bit value, and the top bit
        // copied into bit 0 fills the gap, so 0x1E becomes 0x1F.
        c.b = (word & 0x1E) | ((word & 0x1E) >> 4);
        c.a = 0xF;
    } else {  // ARGB 3-4-4-3
        // Each 4-bit field moves up to bits 1-4 with its top bit copied into bit 0. The 3-bit blue
        // moves to bits 2-4 with its top two bits below, so 0b101 becomes 0b10110.
        c.r = ((word & 0xF00) >> 7) | ((word & 0xF00) >> 11);
        c.g = ((word & 0xF0) >> 3) | ((word & 0xF0) >> 7);
        c.b = ((word & 0xE) << 1) | ((word & 0xE) >> 2);
        // Alpha's three bits land in bits 1-3 with bit 0 clear, so translucent alpha ranges 0-14,
        // against 15 for opaque.
        c.a = (word & 0x7000) >> 11;
    }
    return c;
}

PvrtcColour pvrtcColourB(uint32_t word)
{
    PvrtcColour c;
    if (word & 0x80000000u) {  // opaque RGB 5-5-5
        c.r = (word >> 26) & 0x1F;
        c.g = (word >> 21) & 0x1F;
        c.b = (word >> 16) & 0x1F;
        c.a = 0xF;
    } else {  // ARGB 3-4-4-4
        // Expanded as in colour A, except that blue has a full 4 bits here and is widened like red
        // and green.
        c.r = ((word & 0xF000000) >> 23) | ((word & 0xF000000) >> 27);
        c.g = ((word & 0xF00000) >> 19) | ((word & 0xF00000) >> 23);
        c.b = ((word & 0xF0000) >> 15) | ((word & 0xF0000) >> 19);
        c.a = (word & 0x70000000) >> 27;
    }
    return c;
}

void pvrtcBlend(const PvrtcColour &p, const PvrtcColour &q, const PvrtcColour &r, const PvrtcColour &s, int fx, int fy,
                const PvrtcLayout &layout, uint8_t out[4])
{
    const int w = static_cast<int>(layout.blockWidth);
    const int h = 4;
    // The four bilinear weights always sum to w x h (32 at 2 bpp, 16 at 4 bpp). p's weight is
    // never zero because fx < w and fy < 4.
    const int wp = (w - fx) * (h - fy), wq = fx * (h - fy), wr = (w - fx) * fy, ws = fx * fy;
    int sr = p.r * wp + q.r * wq + r.r * wr + s.r * ws;
    int sg = p.g * wp + q.g * wq + r.g * wr + s.g * ws;
    int sb = p.b * wp + q.b * wq + r.b * wr + s.b * ws;
    int sa = p.a * wp + q.a * wq + r.a * wr + s.a * ws;
    // Sums are the 5-bit (4-bit alpha) value times w x h; widen to 8 bits by
    // bit replication.
    if (layout.twoBpp) {
        // Each shift is one more than at 4 bpp because the weight sum is 32 instead of 16.
        out[0] = static_cast<uint8_t>((sr >> 7) + (sr >> 2));
        out[1] = static_cast<uint8_t>((sg >> 7) + (sg >> 2));
        out[2] = static_cast<uint8_t>((sb >> 7) + (sb >> 2));
        out[3] = static_cast<uint8_t>((sa >> 5) + (sa >> 1));
    } else {
        // At 4 bpp with fx = fy = 0 and red 31, sr is 496, and (496 >> 6) + (496 >> 1) = 7 + 248 =
        // 255. Alpha 15 gives sa = 240, and 15 + 240 = 255, which is a x 17.
        out[0] = static_cast<uint8_t>((sr >> 6) + (sr >> 1));
        out[1] = static_cast<uint8_t>((sg >> 6) + (sg >> 1));
        out[2] = static_cast<uint8_t>((sb >> 6) + (sb >> 1));
        out[3] = static_cast<uint8_t>((sa >> 4) + sa);
    }
}

void pvrtcUpscale(const uint32_t *colourWords, const PvrtcLayout &layout, uint8_t *a, uint8_t *b)
{
    const int bw = static_cast<int>(layout.blockWidth);
    const uint32_t width = layout.blocksX * layout.blockWidth;
    const uint32_t height = layout.blocksY * 4;
    for (uint32_t py = 0; py < height; ++py) {
        // Pixels are shifted back by half a block so each block's colour is exact at its centre.
        // At 4 bpp, row 0 gives oy = -2, by = -1 and fy = 2, which blends the wrapped last block
        // row and row 0 equally.
        int oy = static_cast<int>(py) - 2;
        int by = floorDiv(oy, 4);
        int fy = oy - by * 4;
        uint32_t y0 = wrapIndex(by, layout.blocksY), y1 = wrapIndex(by + 1, layout.blocksY);
        for (uint32_t px = 0; px < width; ++px) {
            int ox = static_cast<int>(px) - bw / 2;
            int bx = floorDiv(ox, bw);
            int fx = ox - bx * bw;
            uint32_t x0 = wrapIndex(bx, layout.blocksX), x1 = wrapIndex(bx + 1, layout.blocksX);
            uint32_t wp = colourWords[y0 * layout.blocksX + x0];
            uint32_t wq = colourWords[y0 * layout.blocksX + x1];
            uint32_t wr = colourWords[y1 * layout.blocksX + x0];
            uint32_t ws = colourWords[y1 * layout.blocksX + x1];
            // a and b span the padded width at four bytes per pixel, so callers must size them to
            // the padded image.
            size_t at = (static_cast<size_t>(py) * width + px) * 4;
            pvrtcBlend(pvrtcColourA(wp), pvrtcColourA(wq), pvrtcColourA(wr), pvrtcColourA(ws), fx, fy, layout, a + at);
            pvrtcBlend(pvrtcColourB(wp), pvrtcColourB(wq), pvrtcColourB(wr), pvrtcColourB(ws), fx, fy, layout, b + at);
        }
    }
}

namespace {

// Weight of a pixel that holds a stored value in a 2 bpp block, in global
// padded-image coordinates (wrapped).
int storedWeight2(const uint32_t *modulationWords, const uint32_t *colourWords, const PvrtcLayout &layout, int gx,
                  int gy)
{
    // Coordinates wrap over the whole padded image, so a neighbour past an edge comes from the
    // opposite side. Each neighbour is read with its own block's mode bit.
    uint32_t width = layout.blocksX * 8, height = layout.blocksY * 4;
    uint32_t x = wrapIndex(gx, width), y = wrapIndex(gy, height);
    uint32_t block = (y / 4) * layout.blocksX + x / 8;
    uint32_t lx = x % 8, ly = y % 4;
    uint32_t modulation = modulationWords[block];
    // With the mode bit clear there is one bit per pixel at position ly x 8 + lx: 1 gives weight 8
    // and 0 gives weight 0.
    if ((colourWords[block] & 1u) == 0) return ((modulation >> (ly * 8 + lx)) & 1u) ? 8 : 0;
    uint32_t bits = adjustedInterpolatedBits(modulation);
    // lx / 2 maps the stored pixels of row ly (lx 0, 2, 4, 6 on even rows, 1, 3, 5, 7 on odd rows)
    // to that row's four 2-bit slots.
    return kStandardWeights[(bits >> (2 * (ly * 4 + lx / 2))) & 3u];
}

}  // namespace

void pvrtcModulation(const uint32_t *modulationWords, const uint32_t *colourWords, const PvrtcLayout &layout,
                     uint8_t *weights, uint8_t *punch)
{
    const uint32_t bw = layout.blockWidth;
    const uint32_t width = layout.blocksX * bw;
    const uint32_t height = layout.blocksY * 4;
    for (uint32_t py = 0; py < height; ++py) {
        for (uint32_t px = 0; px < width; ++px) {
            uint32_t block = (py / 4) * layout.blocksX + px / bw;
            uint32_t lx = px % bw, ly = py % 4;
            uint32_t modulation = modulationWords[block];
            bool modeBit = (colourWords[block] & 1u) != 0;
            size_t at = static_cast<size_t>(py) * width + px;
            // Cleared first, so no 2 bpp pixel is ever flagged as punch-through.
            punch[at] = 0;
            if (!layout.twoBpp) {
                // At 4 bpp each pixel has its own 2-bit value at ly x 4 + lx. With the mode bit
                // set, value 2 gives weight 4 and the punch flag.
                uint32_t v = (modulation >> (2 * (ly * 4 + lx))) & 3u;
                weights[at] = modeBit ? kPunchWeights[v] : kStandardWeights[v];
                punch[at] = (modeBit && v == 2) ? 1 : 0;
            } else if (!modeBit || ((lx ^ ly) & 1u) == 0) {
                weights[at] = static_cast<uint8_t>(
                    storedWeight2(modulationWords, colourWords, layout, static_cast<int>(px), static_cast<int>(py)));
            } else {
                int x = static_cast<int>(px), y = static_cast<int>(py);
                int left = storedWeight2(modulationWords, colourWords, layout, x - 1, y);
                int right = storedWeight2(modulationWords, colourWords, layout, x + 1, y);
                int up = storedWeight2(modulationWords, colourWords, layout, x, y - 1);
                int down = storedWeight2(modulationWords, colourWords, layout, x, y + 1);
                int w;
                // Reads the block's unadjusted word: bit 0 clear averages all four neighbours,
                // otherwise bit 20 picks the vertical or horizontal pair. With left = right = 8,
                // up = 0 and down = 3, these give (19 + 2) / 4 = 5, (3 + 1) / 2 = 2 or (16 + 1) /
                // 2 = 8.
                if ((modulation & 1u) == 0)
                    w = (left + right + up + down + 2) / 4;
                else if (modulation & 0x100000u)
                    w = (up + down + 1) / 2;  // vertical only
                else
                    w = (left + right + 1) / 2;  // horizontal only
                weights[at] = static_cast<uint8_t>(w);
            }
        }
    }
}

void decodePvrtc(const uint8_t *blocks, uint32_t width, uint32_t height, bool twoBpp, uint8_t *out)
{
    PvrtcLayout layout = pvrtcLayout(width, height, twoBpp);
    const uint32_t count = layout.blocksX * layout.blocksY;
    // Both vectors are value-initialised to zero, so skipped blocks keep zero words.
    std::vector<uint32_t> modulation(count), colour(count);
    for (uint32_t y = 0; y < layout.blocksY; ++y) {
        for (uint32_t x = 0; x < layout.blocksX; ++x) {
            uint32_t index = pvrtcBlockIndex(x, y, layout.blocksX, layout.blocksY);
            if (index >= count) continue;  // only power-of-two grids map onto the data; the rest stays black
            // blocks must hold 8 bytes for each of the count blocks.
            const uint8_t *p = blocks + 8 * static_cast<size_t>(index);
            // The words are little-endian. The top byte is widened to uint32_t first because a
            // byte above 127 shifted left by 24 would not fit in an int.
            uint32_t m = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
            uint32_t c = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24);
            modulation[y * layout.blocksX + x] = m;
            colour[y * layout.blocksX + x] = c;
        }
    }
    const uint32_t paddedWidth = layout.blocksX * layout.blockWidth;
    const size_t pixels = static_cast<size_t>(paddedWidth) * layout.blocksY * 4;
    // Scratch images cover the padded image: RGBA for a and b, and one byte per pixel for weights
    // and punch.
    std::vector<uint8_t> a(pixels * 4), b(pixels * 4), weights(pixels), punch(pixels);
    pvrtcUpscale(colour.data(), layout, a.data(), b.data());
    pvrtcModulation(modulation.data(), colour.data(), layout, weights.data(), punch.data());
    // Only the requested width x height is copied out, reading source rows at the padded stride.
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            size_t src = static_cast<size_t>(y) * paddedWidth + x;
            uint8_t *dst = out + (static_cast<size_t>(y) * width + x) * 4;
            int w = weights[src];
            // A and B are mixed in eighths: a = 200, b = 40 and w = 3 give (1000 + 120) / 8 = 140.
            for (int ch = 0; ch < 4; ++ch)
                dst[ch] = static_cast<uint8_t>((a[src * 4 + ch] * (8 - w) + b[src * 4 + ch] * w) / 8);
            // Punch-through overrides the blended alpha after the mix.
            if (punch[src]) dst[3] = 0;
        }
    }
}
