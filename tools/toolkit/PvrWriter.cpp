/*
 * Turns 8-bit RGBA images into PVR files: uncompressed types are packed pixel by pixel, and the
 * two PVRTC types go through an iterative block encoder. encodePvrtc tiles the image up to the
 * block grid, seeds each block's low and high colour from a principal-axis fit, quantises them
 * into colour words, upscales them with pvrtcUpscale and picks per-pixel modulation against that
 * upscaled pair. Four passes then move the float end points by a damped least-squares step and
 * redo quantisation and modulation, keeping the pass with the lowest totalError. encodePvr chains
 * box-filtered mip levels and prefixes a 13-word little-endian header.
 */
#include "toolkit/PvrWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/PvrLoader.h"
#include "render/Pvrtc.h"
#include "util/FileUtil.h"
#include "util/Log.h"

namespace {

// Block colour in floating point 0..255 RGBA, before quantisation.
struct Colour4 {
    float c[4];
};

inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Rounds value to the nearest multiple of step and clamps the index to 0..maxValue, e.g. 200 with
// step 255/31 gives lround(24.3) = 24.
inline int quant(float value, float step, int maxValue)
{
    return clampInt(static_cast<int>(std::lround(value / step)), 0, maxValue);
}

// Alpha at or above this is stored in the opaque colour modes.
const float kOpaqueAlpha = 247.0f;

// Low colour in the low 16 bits: opaque mode sets bit 15 with R5 at 10-14, G5 at 5-9 and B4 at
// 1-4; translucent mode stores A3 at 12-14, R4 at 8-11, G4 at 4-7 and B3 at 1-3. Bit 0 always
// comes out clear for the mode flag. Alpha uses step 34, so 200 gives lround(5.88) = 6.
uint32_t packColourA(const Colour4 &col, bool hasAlpha)
{
    const float *c = col.c;
    if (!hasAlpha || c[3] >= kOpaqueAlpha)
        return 0x8000u | quant(c[0], 255.0f / 31, 31) << 10 | quant(c[1], 255.0f / 31, 31) << 5 |
               quant(c[2], 255.0f / 15, 15) << 1;
    return quant(c[3], 34.0f, 7) << 12 | quant(c[0], 17.0f, 15) << 8 | quant(c[1], 17.0f, 15) << 4 |
           quant(c[2], 255.0f / 7, 7) << 1;
}

// High colour in bits 16-31 with the same two layouts, but with a 5-bit blue when opaque and a
// 4-bit blue when translucent; bits 0-15 stay zero so the result can be ORed with packColourA.
uint32_t packColourB(const Colour4 &col, bool hasAlpha)
{
    const float *c = col.c;
    if (!hasAlpha || c[3] >= kOpaqueAlpha)
        return 0x80000000u | static_cast<uint32_t>(quant(c[0], 255.0f / 31, 31)) << 26 |
               quant(c[1], 255.0f / 31, 31) << 21 | quant(c[2], 255.0f / 31, 31) << 16;
    return static_cast<uint32_t>(quant(c[3], 34.0f, 7)) << 28 | quant(c[0], 17.0f, 15) << 24 |
           quant(c[1], 17.0f, 15) << 20 | quant(c[2], 17.0f, 15) << 16;
}

// Squared error of a decoded pixel; colour counts by the target's coverage.
inline float pixelError(const uint8_t *target, const int *got)
{
    // Colour error is scaled by alpha plus a floor of 0.02, so a fully transparent target still
    // steers colour slightly and an opaque one weighs 1.02; alpha error always counts in full.
    float cover = target[3] / 255.0f + 0.02f;
    float dr = target[0] - got[0], dg = target[1] - got[1], db = target[2] - got[2], da = target[3] - got[3];
    return cover * (dr * dr + dg * dg + db * db) + da * da;
}

inline void mixPixel(const uint8_t *a, const uint8_t *b, int w, int *out)
{
    // Blends a toward b with w in eighths using integer division, e.g. w = 3 between 0 and 255
    // gives 765 / 8 = 95.
    for (int ch = 0; ch < 4; ++ch) out[ch] = (a[ch] * (8 - w) + b[ch] * w) / 8;
}

// The encoder's working state over the padded image.
struct Encoder {
    // Points into encodePvrtc's padded buffer, width * height * 4 bytes, which lives for the whole
    // encode.
    const uint8_t *image;  // padded RGBA
    PvrtcLayout layout;
    uint32_t width, height;  // padded size
    // When false, both colour packers always use the opaque layouts and chooseModulation4 never
    // tries punch-through.
    bool hasAlpha;
    // Float end points that refineEndpoints adjusts between passes; only their quantised form
    // reaches the output.
    std::vector<Colour4> lowColour, highColour;  // per block, raster order
    // One word of each per block: colourWords holds packColourA | packColourB plus the mode flag
    // in bit 0, modulationWords the 32 modulation bits; pvrtcBlockIndex reorders them only at
    // output.
    std::vector<uint32_t> colourWords, modulationWords;
    // Per padded pixel: upA and upB are 4 bytes each from pvrtcUpscale, weights and punch one byte
    // each from pvrtcModulation.
    std::vector<uint8_t> upA, upB, weights, punch;
};

// Initial end points. The block means, blended between block centres the
// way the decoder blends, give a smooth base image; each block's pixels then
// spread around that base along their main axis of variation, and the
// extremes of that spread give the low and the high colour.
void initialEndpoints(Encoder &e)
{
    // Blocks are bw pixels wide and 4 rows high, so pixel (px, py) belongs to block (px / bw, py /
    // 4).
    const int bw = static_cast<int>(e.layout.blockWidth);
    const uint32_t bx = e.layout.blocksX, byCount = e.layout.blocksY;
    std::vector<float> mean(static_cast<size_t>(bx) * byCount * 4, 0.0f);
    for (uint32_t py = 0; py < e.height; ++py)
        for (uint32_t px = 0; px < e.width; ++px)
            for (int ch = 0; ch < 4; ++ch)
                mean[((py / 4) * bx + px / bw) * 4 + ch] += e.image[(py * e.width + px) * 4 + ch];
    // Each block holds exactly bw * 4 pixels because the padded image is a whole number of blocks.
    for (float &m : mean) m /= static_cast<float>(bw * 4);
    // Per block: covariance of (pixel - base) and the offsets themselves.
    std::vector<float> delta(static_cast<size_t>(e.width) * e.height * 4);
    const float area = static_cast<float>(bw * 4);
    for (uint32_t py = 0; py < e.height; ++py) {
        // Offsets are measured from block centres; pixels in the first half-block get index -1
        // with fy = oy + 4. With bw = 4, py = 0 gives by = -1, fy = 2, an even mix of the last and
        // first block rows; py = 2 gives by = 0, fy = 0, all from row 0.
        int oy = static_cast<int>(py) - 2;
        int by = oy >= 0 ? oy / 4 : -1;
        int fy = oy - by * 4;
        for (uint32_t px = 0; px < e.width; ++px) {
            int ox = static_cast<int>(px) - bw / 2;
            int bxx = ox >= 0 ? ox / bw : -1;
            int fx = ox - bxx * bw;
            const int cx[4] = {bxx, bxx + 1, bxx, bxx + 1}, cy[4] = {by, by, by + 1, by + 1};
            // Bilinear weights of the four surrounding block means; they always sum to 1 because
            // fx < bw and fy < 4.
            const float beta[4] = {(bw - fx) * (4 - fy) / area, fx * (4 - fy) / area, (bw - fx) * fy / area,
                                   fx * fy / area};
            float base[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // Adding the block count before the modulo turns -1 into the last index, so the
                // base image wraps around both edges.
                size_t block = static_cast<size_t>((cy[k] + byCount) % byCount) * bx + (cx[k] + bx) % bx;
                for (int ch = 0; ch < 4; ++ch) base[ch] += beta[k] * mean[block * 4 + ch];
            }
            size_t at = static_cast<size_t>(py) * e.width + px;
            for (int ch = 0; ch < 4; ++ch) delta[at * 4 + ch] = e.image[at * 4 + ch] - base[ch];
        }
    }
    for (uint32_t by = 0; by < byCount; ++by) {
        for (uint32_t bxx = 0; bxx < bx; ++bxx) {
            // Sums of products of the offsets from the base; no mean is subtracted, so this is a
            // second-moment matrix around the base image.
            float cov[4][4] = {};
            for (uint32_t y = 0; y < 4; ++y)
                for (int x = 0; x < bw; ++x) {
                    const float *d = &delta[((by * 4 + y) * e.width + bxx * bw + x) * 4];
                    for (int i = 0; i < 4; ++i)
                        for (int j = 0; j < 4; ++j) cov[i][j] += d[i] * d[j];
                }
            // Power iteration: eight multiplications by the matrix, normalised each time, move
            // axis toward its dominant eigenvector. For a block whose pixels equal the base the
            // matrix is zero, the loop stops at once and axis keeps its start value.
            float axis[4] = {0.5f, 0.5f, 0.5f, 0.5f};
            for (int it = 0; it < 8; ++it) {
                float next[4] = {0, 0, 0, 0}, len = 0;
                for (int i = 0; i < 4; ++i) {
                    for (int j = 0; j < 4; ++j) next[i] += cov[i][j] * axis[j];
                    len += next[i] * next[i];
                }
                len = std::sqrt(len);
                if (len < 1e-6f) break;
                for (int i = 0; i < 4; ++i) axis[i] = next[i] / len;
            }
            // Both limits start at 0, so tmin <= 0 <= tmax and the block mean lies between the low
            // and high colour along the axis before clamping.
            float tmin = 0, tmax = 0;
            for (uint32_t y = 0; y < 4; ++y)
                for (int x = 0; x < bw; ++x) {
                    const float *d = &delta[((by * 4 + y) * e.width + bxx * bw + x) * 4];
                    float t = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2] + d[3] * axis[3];
                    tmin = std::min(tmin, t);
                    tmax = std::max(tmax, t);
                }
            size_t block = static_cast<size_t>(by) * bx + bxx;
            for (int i = 0; i < 4; ++i) {
                // A block with all offsets zero ends with tmin = tmax = 0, giving low = high = its
                // mean.
                e.lowColour[block].c[i] = std::min(255.0f, std::max(0.0f, mean[block * 4 + i] + axis[i] * tmin));
                e.highColour[block].c[i] = std::min(255.0f, std::max(0.0f, mean[block * 4 + i] + axis[i] * tmax));
            }
        }
    }
}

void quantiseEndpoints(Encoder &e)
{
    // This clears bit 0 of every word, since packColourA never sets it; encodePvrtc always calls
    // chooseModulation next, which writes the mode flag back.
    for (size_t i = 0; i < e.colourWords.size(); ++i)
        e.colourWords[i] = packColourA(e.lowColour[i], e.hasAlpha) | packColourB(e.highColour[i], e.hasAlpha);
    // Rebuilds upA and upB from the new words, so every quantisation change is seen by modulation
    // choice and error measurement.
    pvrtcUpscale(e.colourWords.data(), e.layout, e.upA.data(), e.upB.data());
}

// 4 bpp: per pixel the best of the four weights; per block the better of the
// standard and the punch-through weight sets.
void chooseModulation4(Encoder &e)
{
    // Weights in eighths: the standard set, and the punch-through set, where index 2 (weight 4)
    // also forces alpha to 0.
    static const int kSets[2][4] = {{0, 3, 5, 8}, {0, 4, 4, 8}};
    for (uint32_t by = 0; by < e.layout.blocksY; ++by) {
        for (uint32_t bx = 0; bx < e.layout.blocksX; ++bx) {
            uint32_t bestBits[2] = {0, 0};
            float bestError[2] = {0, 0};
            // Mode 1 is only tried with alpha, so opaque images always get the standard set and
            // mode flag 0.
            for (int mode = 0; mode < (e.hasAlpha ? 2 : 1); ++mode) {
                for (uint32_t y = 0; y < 4; ++y)
                    for (uint32_t x = 0; x < 4; ++x) {
                        size_t at = (by * 4 + y) * e.width + bx * 4 + x;
                        float best = 1e30f;
                        uint32_t bestValue = 0;
                        for (uint32_t v = 0; v < 4; ++v) {
                            int got[4];
                            mixPixel(&e.upA[at * 4], &e.upB[at * 4], kSets[mode][v], got);
                            if (mode == 1 && v == 2) got[3] = 0;
                            float err = pixelError(e.image + at * 4, got);
                            if (err < best) {
                                best = err;
                                bestValue = v;
                            }
                        }
                        // Two bits per pixel in raster order within the 4 x 4 block, so pixel (1,
                        // 2) lands at bits 18-19.
                        bestBits[mode] |= bestValue << (2 * (y * 4 + x));
                        bestError[mode] += best;
                    }
            }
            size_t block = by * e.layout.blocksX + bx;
            // Ties keep the standard set; only bit 0 of the colour word changes.
            bool punchMode = e.hasAlpha && bestError[1] < bestError[0];
            e.modulationWords[block] = bestBits[punchMode ? 1 : 0];
            e.colourWords[block] = (e.colourWords[block] & ~1u) | (punchMode ? 1u : 0u);
        }
    }
}

// 2 bpp: per block the better of direct mode (one bit per pixel, the nearer
// colour) and interpolated mode (16 stored 2-bit values on a checkerboard,
// the other pixels averaging their four neighbours), which suits gradients.
// The interpolated error is estimated with the neighbouring blocks' pixels
// at their own best stored weights.
void chooseModulation2(Encoder &e)
{
    static const int kWeights[4] = {0, 3, 5, 8};
    const size_t pixels = static_cast<size_t>(e.width) * e.height;
    std::vector<uint8_t> bestValue(pixels);
    // Error of every pixel at each of the four weights, computed once and reused by the direct,
    // stored and neighbour estimates below.
    std::vector<float> valueError(pixels * 4);
    for (size_t at = 0; at < pixels; ++at) {
        float best = 1e30f;
        for (int v = 0; v < 4; ++v) {
            int got[4];
            mixPixel(&e.upA[at * 4], &e.upB[at * 4], kWeights[v], got);
            valueError[at * 4 + v] = pixelError(e.image + at * 4, got);
            if (valueError[at * 4 + v] < best) {
                best = valueError[at * 4 + v];
                bestValue[at] = static_cast<uint8_t>(v);
            }
        }
    }
    // Wraps coordinates around the padded image, so neighbours of edge blocks come from the
    // opposite side.
    auto wrapped = [&](int x, int y) {
        x = (x + static_cast<int>(e.width)) % static_cast<int>(e.width);
        y = (y + static_cast<int>(e.height)) % static_cast<int>(e.height);
        return static_cast<size_t>(y) * e.width + x;
    };
    for (uint32_t by = 0; by < e.layout.blocksY; ++by) {
        for (uint32_t bx = 0; bx < e.layout.blocksX; ++bx) {
            uint32_t direct = 0, stored = 0;
            float directError = 0, interpError = 0;
            // Only even checkerboard entries are written; the second loop reads only those, since
            // every in-block neighbour of an odd pixel is even.
            int chosen[4][8];  // stored weights chosen in this block
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 8; ++x) {
                    size_t at = wrapped(bx * 8 + x, by * 4 + y);
                    // Direct mode can only show weight 0 or weight 8, one bit per pixel at bit y *
                    // 8 + x.
                    bool high = valueError[at * 4 + 3] < valueError[at * 4 + 0];
                    direct |= (high ? 1u : 0u) << (y * 8 + x);
                    directError += valueError[at * 4 + (high ? 3 : 0)];
                    if (((x ^ y) & 1u) != 0) continue;
                    uint32_t v = bestValue[at];
                    if (x == 0 && y == 0)  // its low bit is the mode flag: only 0 or 3 remain
                        v = valueError[at * 4 + 3] < valueError[at * 4 + 0] ? 3 : 0;
                    chosen[y][x] = kWeights[v];
                    interpError += valueError[at * 4 + v];
                    // Stored pixels pack two bits at 2 * (y * 4 + x / 2), so (2, 0) uses bits 2-3
                    // and (1, 1) bits 8-9. Pixel (0, 0) writes weight 8 as raw 2 and weight 0 as
                    // raw 0, leaving bit 0 clear.
                    uint32_t raw = (x == 0 && y == 0) ? (v == 3 ? 2u : 0u) : v;
                    stored |= raw << (2 * (y * 4 + x / 2));
                }
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 8; ++x) {
                    if (((x ^ y) & 1u) == 0) continue;
                    // Each odd pixel takes the rounded mean of its four neighbours' weights, e.g.
                    // 0, 3, 5 and 8 give (16 + 2) / 4 = 4. Neighbours in other blocks use their
                    // own best weight as an estimate, not that block's final choice.
                    int sum = 0;
                    const int nx[4] = {-1, 1, 0, 0}, ny[4] = {0, 0, -1, 1};
                    for (int k = 0; k < 4; ++k) {
                        int lx = static_cast<int>(x) + nx[k], ly = static_cast<int>(y) + ny[k];
                        if (lx >= 0 && lx < 8 && ly >= 0 && ly < 4)
                            sum += chosen[ly][lx];
                        else
                            sum += kWeights[bestValue[wrapped(bx * 8 + lx, by * 4 + ly)]];
                    }
                    size_t at = wrapped(bx * 8 + x, by * 4 + y);
                    int got[4];
                    mixPixel(&e.upA[at * 4], &e.upB[at * 4], (sum + 2) / 4, got);
                    interpError += pixelError(e.image + at * 4, got);
                }
            size_t block = by * e.layout.blocksX + bx;
            // Ties choose direct mode; bit 0 of the colour word is 1 for interpolated mode.
            bool interpolated = interpError < directError;
            e.modulationWords[block] = interpolated ? stored : direct;
            e.colourWords[block] = (e.colourWords[block] & ~1u) | (interpolated ? 1u : 0u);
        }
    }
}

void chooseModulation(Encoder &e)
{
    // chooseModulation2 works on 8 x 4 pixel blocks, chooseModulation4 on 4 x 4.
    if (e.layout.twoBpp)
        chooseModulation2(e);
    else
        chooseModulation4(e);
    // Decodes the chosen words into per-pixel weights and punch flags for refineEndpoints and
    // totalError; it needs the mode flags written just above.
    pvrtcModulation(e.modulationWords.data(), e.colourWords.data(), e.layout, e.weights.data(), e.punch.data());
}

// One least-squares step on the end points with the modulation fixed: each
// block colour moves by the residual its pixels see, weighted by how much
// the colour contributes to them.
void refineEndpoints(Encoder &e)
{
    const size_t blocks = e.lowColour.size();
    // Per block and channel, numerators sum gradient times residual and denominators sum squared
    // gradients, kept apart for the low and high colour.
    std::vector<float> numLow(blocks * 4, 0), numHigh(blocks * 4, 0), denLow(blocks, 0), denHigh(blocks, 0);
    const int bw = static_cast<int>(e.layout.blockWidth);
    const float area = static_cast<float>(bw * 4);
    for (uint32_t py = 0; py < e.height; ++py) {
        int oy = static_cast<int>(py) - 2;
        int by = oy >= 0 ? oy / 4 : -1;
        int fy = oy - by * 4;
        for (uint32_t px = 0; px < e.width; ++px) {
            int ox = static_cast<int>(px) - bw / 2;
            int bx = ox >= 0 ? ox / bw : -1;
            int fx = ox - bx * bw;
            size_t at = static_cast<size_t>(py) * e.width + px;
            // Punch-through pixels are skipped because their decoded alpha is forced to 0 rather
            // than following the end points.
            if (e.punch[at]) continue;
            int got[4];
            mixPixel(&e.upA[at * 4], &e.upB[at * 4], e.weights[at], got);
            float residual[4];
            for (int ch = 0; ch < 4; ++ch) residual[ch] = static_cast<float>(e.image[at * 4 + ch]) - got[ch];
            // A pixel is the sum over four corners of beta * ((1 - w) * low + w * high), so its
            // gradient is beta * (1 - w) toward a corner's low colour and beta * w toward its
            // high; at w = 3/8 and beta = 1 that is 0.625 and 0.375.
            const float w = e.weights[at] / 8.0f;
            // Same corner lookup, bilinear weights and edge wrap as initialEndpoints.
            const int cornerX[4] = {bx, bx + 1, bx, bx + 1}, cornerY[4] = {by, by, by + 1, by + 1};
            const float beta[4] = {(bw - fx) * (4 - fy) / area, fx * (4 - fy) / area, (bw - fx) * fy / area,
                                   fx * fy / area};
            for (int k = 0; k < 4; ++k) {
                int cx = (cornerX[k] + static_cast<int>(e.layout.blocksX)) % static_cast<int>(e.layout.blocksX);
                int cy = (cornerY[k] + static_cast<int>(e.layout.blocksY)) % static_cast<int>(e.layout.blocksY);
                size_t block = static_cast<size_t>(cy) * e.layout.blocksX + cx;
                float gl = beta[k] * (1 - w), gh = beta[k] * w;
                for (int ch = 0; ch < 4; ++ch) {
                    numLow[block * 4 + ch] += gl * residual[ch];
                    numHigh[block * 4 + ch] += gh * residual[ch];
                }
                denLow[block] += gl * gl;
                denHigh[block] += gh * gh;
            }
        }
    }
    // Each colour moves by 0.6 of its diagonal least-squares step num / den and is clamped to
    // 0..255; a colour whose den is at most 1e-4, such as a high colour seen only at weight 0,
    // stays put.
    const float damping = 0.6f;
    for (size_t block = 0; block < blocks; ++block)
        for (int ch = 0; ch < 4; ++ch) {
            if (denLow[block] > 1e-4f)
                e.lowColour[block].c[ch] =
                    std::min(255.0f, std::max(0.0f, e.lowColour[block].c[ch] +
                                                        damping * numLow[block * 4 + ch] / denLow[block]));
            if (denHigh[block] > 1e-4f)
                e.highColour[block].c[ch] =
                    std::min(255.0f, std::max(0.0f, e.highColour[block].c[ch] +
                                                        damping * numHigh[block * 4 + ch] / denHigh[block]));
        }
}

// Error of the image as the decoder would rebuild it now.
float totalError(const Encoder &e)
{
    // Rebuilds every padded pixel from the current upA, upB, weights and punch, with punch pixels
    // at alpha 0 as in chooseModulation4.
    float sum = 0;
    for (size_t at = 0; at < e.weights.size(); ++at) {
        int got[4];
        mixPixel(&e.upA[at * 4], &e.upB[at * 4], e.weights[at], got);
        if (e.punch[at]) got[3] = 0;
        sum += pixelError(e.image + at * 4, got);
    }
    return sum;
}

// Little-endian: 0x11223344 becomes bytes 44 33 22 11.
void putWord(uint8_t *p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

// Zero is rejected; a single set bit makes v & (v - 1) zero, e.g. 8 & 7 = 0 while 12 & 11 = 8.
bool isPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Bits per pixel and channel masks of an uncompressed type.
struct TypeInfo {
    // bits is the stored bits per pixel; the masks place each channel in the little-endian pixel
    // value and are all 0 for PVRTC.
    uint32_t bits, red, green, blue, alpha;
};

// Any unlisted type returns false, which encodePvr treats as a bad argument; the values go
// straight into the header.
bool typeInfo(uint32_t type, TypeInfo *info)
{
    switch (type) {
    case PVR_RGBA4444:
        *info = {16, 0xF000, 0x0F00, 0x00F0, 0x000F};
        return true;
    case PVR_RGBA5551:
        *info = {16, 0xF800, 0x07C0, 0x003E, 0x0001};
        return true;
    case PVR_RGBA8888:
        *info = {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
        return true;
    case PVR_RGB565:
        *info = {16, 0xF800, 0x07E0, 0x001F, 0};
        return true;
    case PVR_RGB888:
        *info = {24, 0x0000FF, 0x00FF00, 0xFF0000, 0};
        return true;
    case PVR_I8:
        *info = {8, 0xFF, 0, 0, 0};
        return true;
    case PVR_AI88:
        *info = {16, 0x00FF, 0, 0, 0xFF00};
        return true;
    case PVR_BGRA8888:
        *info = {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        return true;
    case PVR_A8:
        *info = {8, 0, 0, 0, 0xFF};
        return true;
    case PVR_PVRTC2:
        *info = {2, 0, 0, 0, 0};
        return true;
    case PVR_PVRTC4:
        *info = {4, 0, 0, 0, 0};
        return true;
    default:
        return false;
    }
}

// Rounds v from 0..255 to 0..maxValue, e.g. 128 to 15 gives (1920 + 127) / 255 = 8.
inline uint32_t scaleTo(uint8_t v, uint32_t maxValue) { return (v * maxValue + 127) / 255; }

void packPixel(uint32_t type, const uint8_t *s, std::vector<uint8_t> *out)
{
    // 16-bit formats build v and reach the two little-endian bytes at the end; byte formats append
    // their own bytes and return.
    uint32_t v = 0;
    switch (type) {
    case PVR_RGBA4444:
        v = scaleTo(s[0], 15) << 12 | scaleTo(s[1], 15) << 8 | scaleTo(s[2], 15) << 4 | scaleTo(s[3], 15);
        break;
    case PVR_RGBA5551:
        // One alpha bit, set for alpha 128 and above.
        v = scaleTo(s[0], 31) << 11 | scaleTo(s[1], 31) << 6 | scaleTo(s[2], 31) << 1 | (s[3] >= 128 ? 1 : 0);
        break;
    case PVR_RGB565:
        v = scaleTo(s[0], 31) << 11 | scaleTo(s[1], 63) << 5 | scaleTo(s[2], 31);
        break;
    case PVR_AI88:
        // Luminance weights 77, 150 and 29 sum to 256, so white stays 255 after >> 8; intensity
        // then alpha matches the AI88 masks.
        out->push_back(static_cast<uint8_t>((s[0] * 77 + s[1] * 150 + s[2] * 29) >> 8));
        out->push_back(s[3]);
        return;
    case PVR_RGBA8888:
        out->insert(out->end(), s, s + 4);
        return;
    case PVR_RGB888:
        out->insert(out->end(), s, s + 3);
        return;
    case PVR_BGRA8888:
        // Red and blue are swapped to match the BGRA masks in typeInfo.
        out->insert(out->end(), {s[2], s[1], s[0], s[3]});
        return;
    case PVR_I8:
        out->push_back(static_cast<uint8_t>((s[0] * 77 + s[1] * 150 + s[2] * 29) >> 8));
        return;
    case PVR_A8:
        out->push_back(s[3]);
        return;
    }
    out->push_back(v & 0xFF);
    out->push_back((v >> 8) & 0xFF);
}

// Halves an RGBA image (2 x 2 box filter, edges clamped).
void halve(const std::vector<uint8_t> &src, uint32_t w, uint32_t h, std::vector<uint8_t> *dst)
{
    // Sizes halve with floor but never below 1; an odd last row or column is dropped, and a
    // 1-pixel side clamps both taps to the same row or column.
    uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
    dst->assign(static_cast<size_t>(nw) * nh * 4, 0);
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x)
            for (int ch = 0; ch < 4; ++ch) {
                uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                // Rounded mean of four samples, e.g. 10, 11, 11 and 12 give (44 + 2) / 4 = 11.
                uint32_t sum = src[(y0 * w + x0) * 4 + ch] + src[(y0 * w + x1) * 4 + ch] + src[(y1 * w + x0) * 4 + ch] +
                               src[(y1 * w + x1) * 4 + ch];
                (*dst)[(y * nw + x) * 4 + ch] = static_cast<uint8_t>((sum + 2) / 4);
            }
}

void appendLevel(const uint8_t *rgba, uint32_t w, uint32_t h, uint32_t type, bool hasAlpha, std::vector<uint8_t> *out)
{
    // PVRTC levels are encoded straight into the tail of out after growing it by the level's block
    // data size.
    if (type == PVR_PVRTC2 || type == PVR_PVRTC4) {
        size_t at = out->size();
        out->resize(at + pvrtcDataSize(w, h, type == PVR_PVRTC2));
        encodePvrtc(rgba, w, h, type == PVR_PVRTC2, hasAlpha, out->data() + at);
        return;
    }
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) packPixel(type, rgba + i * 4, out);
}

}  // namespace

size_t pvrtcDataSize(uint32_t width, uint32_t height, bool twoBpp)
{
    PvrtcLayout layout = pvrtcLayout(width, height, twoBpp);
    // Eight bytes per block: one modulation word and one colour word.
    return static_cast<size_t>(layout.blocksX) * layout.blocksY * 8;
}

void encodePvrtc(const uint8_t *rgba, uint32_t width, uint32_t height, bool twoBpp, bool hasAlpha, uint8_t *out)
{
    Encoder e;
    e.layout = pvrtcLayout(width, height, twoBpp);
    // Padding to whole blocks can make the working size exceed width or height on small levels.
    e.width = e.layout.blocksX * e.layout.blockWidth;
    e.height = e.layout.blocksY * 4;
    e.hasAlpha = hasAlpha;
    // Small levels are padded by repeating the image, as the decoder wraps.
    std::vector<uint8_t> padded(static_cast<size_t>(e.width) * e.height * 4);
    // Each padded pixel copies source (x % width, y % height); if the layout pads a 4 x 4 level to
    // 8 x 8, pixel (5, 6) takes source (1, 2).
    for (uint32_t y = 0; y < e.height; ++y)
        for (uint32_t x = 0; x < e.width; ++x)
            std::memcpy(&padded[(static_cast<size_t>(y) * e.width + x) * 4],
                        rgba + ((static_cast<size_t>(y % height)) * width + x % width) * 4, 4);
    e.image = padded.data();
    const size_t blocks = static_cast<size_t>(e.layout.blocksX) * e.layout.blocksY;
    const size_t pixels = static_cast<size_t>(e.width) * e.height;
    e.lowColour.resize(blocks);
    e.highColour.resize(blocks);
    e.colourWords.assign(blocks, 0);
    e.modulationWords.assign(blocks, 0);
    e.upA.resize(pixels * 4);
    e.upB.resize(pixels * 4);
    e.weights.resize(pixels);
    e.punch.resize(pixels);

    // Quantising builds upA and upB, which chooseModulation needs, and chooseModulation fills
    // weights and punch, which totalError and refineEndpoints need.
    initialEndpoints(e);
    quantiseEndpoints(e);
    chooseModulation(e);
    // A few refinement passes; the refinement is not monotonic, so the best
    // pass is kept.
    std::vector<uint32_t> bestColour = e.colourWords, bestModulation = e.modulationWords;
    // The unrefined result is the first candidate, so a pass only replaces it with a lower total
    // error.
    float bestError = totalError(e);
    for (int pass = 0; pass < 4; ++pass) {
        // Each pass continues from the last pass's float end points, not the best one.
        refineEndpoints(e);
        quantiseEndpoints(e);
        chooseModulation(e);
        float error = totalError(e);
        if (error < bestError) {
            bestError = error;
            bestColour = e.colourWords;
            bestModulation = e.modulationWords;
        }
    }
    e.colourWords.swap(bestColour);
    e.modulationWords.swap(bestModulation);
    for (uint32_t by = 0; by < e.layout.blocksY; ++by)
        for (uint32_t bx = 0; bx < e.layout.blocksX; ++bx) {
            size_t block = static_cast<size_t>(by) * e.layout.blocksX + bx;
            // Blocks go to their pvrtcBlockIndex position, the twiddled order flagged in the
            // header, modulation word first, then colour word.
            uint8_t *p = out + 8 * static_cast<size_t>(pvrtcBlockIndex(bx, by, e.layout.blocksX, e.layout.blocksY));
            putWord(p, e.modulationWords[block]);
            putWord(p + 4, e.colourWords[block]);
        }
}

void pvrFlipRows(uint8_t *rgba, uint32_t width, uint32_t height)
{
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Row y swaps with row height - 1 - y; an odd height leaves the middle row in place.
    for (uint32_t y = 0; y < height / 2; ++y) {
        uint8_t *a = rgba + y * row, *b = rgba + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

bool encodePvr(const uint8_t *rgba, uint32_t width, uint32_t height, uint32_t pixelType, bool mipmaps, bool hasAlpha,
               std::vector<uint8_t> *outFile)
{
    TypeInfo info;
    // Null pointers, zero sizes and types typeInfo lacks all fail before outFile is touched.
    if (!rgba || !outFile || width == 0 || height == 0 || !typeInfo(pixelType, &info)) return false;
    const bool pvrtc = pixelType == PVR_PVRTC2 || pixelType == PVR_PVRTC4;
    // Smaller mip levels pass this check through the base size and are padded inside encodePvrtc.
    if (pvrtc && (width != height || !isPowerOfTwo(width) || width < (pixelType == PVR_PVRTC2 ? 16u : 8u)))
        return false;
    std::vector<uint8_t> data;
    // A copy of the caller's image, so halve can replace it without touching the input.
    std::vector<uint8_t> level(rgba, rgba + static_cast<size_t>(width) * height * 4), next;
    uint32_t w = width, h = height, count = 0;
    for (;;) {
        appendLevel(level.data(), w, h, pixelType, hasAlpha, &data);
        // count tracks levels after the first: an 8 x 8 image with mipmaps writes 8, 4, 2 and 1,
        // giving count = 3.
        if (!mipmaps || (w == 1 && h == 1)) break;
        halve(level, w, h, &next);
        level.swap(next);
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++count;
    }
    // For PVRTC the alpha field is only 1 or 0 for alpha present; other types use their typeInfo
    // mask.
    uint32_t alphaMask = pvrtc ? (hasAlpha ? 1u : 0u) : info.alpha;
    const uint32_t header[13] = {PVR_HEADER_SIZE,
                                 height,
                                 width,
                                 count,
                                 pixelType | (mipmaps ? PVR_FLAG_MIPMAPS : 0u) | (pvrtc ? PVR_FLAG_TWIDDLED : 0u),
                                 static_cast<uint32_t>(data.size()),
                                 info.bits,
                                 info.red,
                                 info.green,
                                 info.blue,
                                 alphaMask,
                                 PVR_MAGIC,
                                 1};
    // Resizing drops any earlier content beyond the header; the 13 words fill its first 52 bytes
    // and the level data follows.
    outFile->resize(PVR_HEADER_SIZE);
    for (int i = 0; i < 13; ++i) putWord(outFile->data() + 4 * i, header[i]);
    outFile->insert(outFile->end(), data.begin(), data.end());
    return true;
}

bool writePvrFile(const char *path, const uint8_t *rgba, uint32_t width, uint32_t height, uint32_t pixelType,
                  bool mipmaps, bool hasAlpha)
{
    std::vector<uint8_t> file;
    if (!encodePvr(rgba, width, height, pixelType, mipmaps, hasAlpha, &file)) {
        logError("PVR encoding failed : %s", path);
        return false;
    }
    return writeFileAtomic(path, file.data(), file.size());
}
