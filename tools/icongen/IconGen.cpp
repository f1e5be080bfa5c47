// icongen OUT_DIR
// Draws the game's desktop icon: OUT_DIR/quillo-<n>.png for every size of the
// hicolor theme's fixed sizes and OUT_DIR/quillo.svg. Both come from the one
// shape list below: the PNGs by 4 x 4 supersampling of it, the SVG by
// writing it out, so they show the same picture.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/PngWriter.h"
#include "util/FileUtil.h"

namespace {

// Every shape coordinate and size below is in this 256-unit design space, and render divides it by
// the output size, so a 32-pixel icon steps 8 design units per pixel.
const float kDesign = 256.0f;  // the shapes are laid out on 256 x 256
// One PNG is written per entry, each rendered on its own from the same shape list.
const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Four samples per axis give 16 point samples per pixel, placed at the centres of a 4 x 4 grid
// inside it.
const int kSamples = 4;  // per axis, per pixel

struct Colour {
    float r, g, b, a;
};

// Chooses how inside() tests a point and which SVG element svgShape writes.
enum ShapeKind { kRoundSquare, kCircle, kStar };

// One filled shape; a vertical gradient from `top` to `bottom` over its box.
struct Shape {
    ShapeKind kind;
    float cx, cy, size, extra;  // centre; half side or radius; corner radius or inner radius
    Colour top, bottom;
    bool clipToTile;  // drawn only inside the rounded tile
};

// Golden-hour garden: a warm sky tile, the sun, a green hill, the red ball
// with its shine and a star waiting to be taken.
const Shape kShapes[] = {
    {kRoundSquare, 128, 128, 120, 44, {0.98f, 0.78f, 0.40f, 1}, {0.82f, 0.38f, 0.45f, 1}, false},
    {kCircle, 184, 74, 30, 0, {1.00f, 0.96f, 0.78f, 1}, {1.00f, 0.88f, 0.55f, 1}, true},
    {kCircle, 128, 430, 236, 0, {0.42f, 0.70f, 0.28f, 1}, {0.17f, 0.40f, 0.16f, 1}, true},
    {kCircle, 112, 142, 62, 0, {1.00f, 0.55f, 0.30f, 1}, {0.70f, 0.14f, 0.06f, 1}, false},
    {kCircle, 92, 118, 20, 0, {1, 1, 1, 0.75f}, {1, 1, 1, 0.35f}, false},
    {kStar, 196, 168, 30, 13, {1.00f, 0.92f, 0.30f, 1}, {0.96f, 0.64f, 0.10f, 1}, false},
};

// Upper edge of the shape's box, where its gradient starts; the gradient spans 2 * size, so the
// sun (cy 74, radius 30) shades from 44 down to 104.
float top(const Shape &s) { return s.cy - s.size; }

bool insideRoundSquare(float x, float y, float cx, float cy, float half, float radius)
{
    // Folds the point into one quadrant and measures it from the inner square whose corners are
    // the centres of the rounding arcs; the tile (half 120, radius 44) has an inner half side of
    // 76.
    float dx = std::fabs(x - cx) - (half - radius);
    float dy = std::fabs(y - cy) - (half - radius);
    // Level with the inner square on either axis, only the straight edges bound the point;
    // otherwise it lies in a corner region and must be within radius of that corner's centre.
    if (dx <= 0 || dy <= 0) return dx <= radius && dy <= radius;
    return dx * dx + dy * dy <= radius * radius;
}

// The star's outline: ten points, outer and inner radius taking turns, first one up.
std::vector<float> starPoints(const Shape &s)
{
    std::vector<float> xy;
    for (int i = 0; i < 10; ++i) {
        // Even indices take the outer radius and odd ones the inner, so tips and notches
        // alternate.
        float radius = i % 2 ? s.extra : s.size;
        // Starts at -pi/2, which points up because y grows downward, and steps pi/5 (36 degrees),
        // so ten points close the turn.
        float angle = -1.5707964f + i * 3.1415927f / 5;
        xy.push_back(s.cx + radius * std::cos(angle));
        xy.push_back(s.cy + radius * std::sin(angle));
    }
    return xy;
}

bool insidePolygon(float x, float y, const std::vector<float> &xy)
{
    bool inside = false;
    size_t count = xy.size() / 2;
    // Even-odd ray test: j trails i by one vertex, starting at the last, so every edge, the
    // closing one included, is visited once.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // An edge counts when it straddles the horizontal line through y and crosses it right of
        // x; the straddle test also keeps yj - yi from being zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

bool inside(const Shape &s, float x, float y)
{
    switch (s.kind) {
    case kRoundSquare:
        return insideRoundSquare(x, y, s.cx, s.cy, s.size, s.extra);
    case kCircle:
        return (x - s.cx) * (x - s.cx) + (y - s.cy) * (y - s.cy) <= s.size * s.size;
    case kStar:
        // The star's points are rebuilt on every call, so each sample tested against the star
        // builds its ten-point outline again.
        return insidePolygon(x, y, starPoints(s));
    }
    return false;
}

// Premultiplied colour of the picture at one design point.
Colour sample(float x, float y)
{
    Colour out = {0, 0, 0, 0};
    // The first shape is the tile, and it also serves as the clip region for shapes with
    // clipToTile.
    const Shape &tile = kShapes[0];
    // Shapes are painted in array order, later over earlier, so the tile lies at the back and the
    // shine and star in front.
    for (const Shape &s : kShapes) {
        if (!inside(s, x, y) || (s.clipToTile && !inside(tile, x, y))) continue;
        // t runs 0..1 down the box; the hill (cy 430, radius 236) has its top at 194 and spans 472
        // units, so at y 256 t is about 0.13.
        float t = (y - top(s)) / (2 * s.size);
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        float a = s.top.a + (s.bottom.a - s.top.a) * t;
        float r = s.top.r + (s.bottom.r - s.top.r) * t;
        float g = s.top.g + (s.bottom.g - s.top.g) * t;
        float b = s.top.b + (s.bottom.b - s.top.b) * t;
        // Source-over in premultiplied form: the new colour weighted by its alpha plus what lies
        // below times 1 - a, so the shine at alpha 0.75 over the opaque ball keeps a quarter of
        // the ball's colour.
        out = {r * a + out.r * (1 - a), g * a + out.g * (1 - a), b * a + out.b * (1 - a), a + out.a * (1 - a)};
    }
    return out;
}

std::vector<uint8_t> render(int size)
{
    std::vector<uint8_t> rgba((size_t)size * size * 4);
    // Design units per output pixel: 16 for the 16-pixel icon, 1 for the 256-pixel one.
    float step = kDesign / size;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Colour sum = {0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // For pixel 0 and sample 0 of the 256-pixel icon this samples at 0.125, the
                    // centre of the first sub-cell.
                    Colour c = sample((px + (sx + 0.5f) / kSamples) * step, (py + (sy + 0.5f) / kSamples) * step);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                }
            // Averaging premultiplied samples and then dividing the colour sums by the alpha sum
            // un-premultiplies, so edge pixels keep their full colour with partial alpha, while
            // pixels with no coverage become transparent black.
            float n = kSamples * kSamples;
            float a = sum.a / n;
            uint8_t *p = &rgba[((size_t)py * size + px) * 4];
            p[0] = (uint8_t)std::lround(a > 0 ? 255 * sum.r / sum.a : 0);
            p[1] = (uint8_t)std::lround(a > 0 ? 255 * sum.g / sum.a : 0);
            p[2] = (uint8_t)std::lround(a > 0 ? 255 * sum.b / sum.a : 0);
            p[3] = (uint8_t)std::lround(255 * a);
        }
    return rgba;
}

// Alpha is left out of the colour text; svg() writes it separately as stop-opacity.
std::string hex(const Colour &c)
{
    // Room for '#', six hex digits and the terminating zero.
    char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", (int)std::lround(c.r * 255), (int)std::lround(c.g * 255),
             (int)std::lround(c.b * 255));
    return text;
}

std::string svgShape(const Shape &s, int index)
{
    char text[512];
    // Each shape points at the gradient with its own index, matching the ids svg() writes into
    // defs.
    std::string fill = "url(#g" + std::to_string(index) + ")";
    std::string clip = s.clipToTile ? " clip-path=\"url(#tile)\"" : "";
    switch (s.kind) {
    // The rect case writes no clip-path; the tile is the only round square and is not clipped.
    case kRoundSquare:
        snprintf(text, sizeof text, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n",
                 s.cx - s.size, s.cy - s.size, 2 * s.size, 2 * s.size, s.extra, fill.c_str());
        return text;
    case kCircle:
        snprintf(text, sizeof text, "<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"%s/>\n", s.cx, s.cy, s.size,
                 fill.c_str(), clip.c_str());
        return text;
    case kStar: {
        std::vector<float> xy = starPoints(s);
        std::string points;
        for (size_t i = 0; i < xy.size(); i += 2) {
            snprintf(text, sizeof text, "%s%.2f,%.2f", i ? " " : "", xy[i], xy[i + 1]);
            points += text;
        }
        return "<polygon points=\"" + points + "\" fill=\"" + fill + "\"" + clip + "/>\n";
    }
    }
    // Reached only for a kind outside the enum.
    return std::string();
}

std::string svg()
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "<defs>\n";
    const Shape &tile = kShapes[0];
    char text[512];
    // The clip path repeats the tile's geometry, so clipped shapes are cut to the rounded tile as
    // in sample().
    snprintf(text, sizeof text,
             "<clipPath id=\"tile\"><rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\"/></clipPath>\n",
             tile.cx - tile.size, tile.cy - tile.size, 2 * tile.size, 2 * tile.size, tile.extra);
    out += text;
    int index = 0;
    for (const Shape &s : kShapes) {
        // userSpaceOnUse with y1 at top(s) and y2 at top(s) + 2 * size makes the gradient cover
        // the same band as t in sample().
        snprintf(text, sizeof text,
                 "<linearGradient id=\"g%d\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%g\" x2=\"0\" y2=\"%g\">"
                 "<stop offset=\"0\" stop-color=\"%s\" stop-opacity=\"%g\"/>"
                 "<stop offset=\"1\" stop-color=\"%s\" stop-opacity=\"%g\"/></linearGradient>\n",
                 index++, top(s), top(s) + 2 * s.size, hex(s.top).c_str(), s.top.a, hex(s.bottom).c_str(), s.bottom.a);
        out += text;
    }
    out += "</defs>\n";
    // Restarts at zero so each shape's index matches its gradient id g0, g1, and so on.
    index = 0;
    for (const Shape &s : kShapes) out += svgShape(s, index++);
    return out + "</svg>\n";
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: icongen OUT_DIR\n");
        return 2;
    }
    std::string folder = argv[1];
    // Stops at the first PNG that cannot be written; files already written stay.
    for (int size : kSizes) {
        std::vector<uint8_t> rgba = render(size);
        std::string path = folder + "/quillo-" + std::to_string(size) + ".png";
        if (!writePng(path.c_str(), rgba.data(), (uint32_t)size, (uint32_t)size)) return 1;
    }
    std::string text = svg();
    std::string path = folder + "/quillo.svg";
    return writeFileAtomic(path.c_str(), text.data(), text.size()) ? 0 : 1;
}
