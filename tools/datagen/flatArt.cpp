/// @file Flat drawing on 8-bit bitmaps.
#include "tools/datagen/flatArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace datagen {
namespace {

/// 5 x 7 glyphs, one row a byte (bit 4 the left cell).
struct Glyph
{
    char c;
    // In 'T' the first row is 31, binary 11111, a full bar; the others are 4, binary 00100, the
    // middle cell alone.
    uint8_t rows[7];
};
constexpr Glyph GLYPHS[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
};

} // namespace

// The bounds are cut to the bitmap before looping, so far-off corners cost no time; swapped
// corners draw nothing.
void Bitmap::rect(int x0, int y0, int x1, int y1, uint8_t c)
{
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) set(x, y, c);
}

// Fills by scan lines through the pixel centres, pairing the sorted edge crossings. The last point
// joins the first by itself, and where the outline overlaps itself the even-odd pairing can leave
// holes.
void Bitmap::polygon(const std::vector<Point>& pts, uint8_t c)
{
    if (pts.size() < 3) return;
    for (int y = 0; y < h; ++y)
    {
        const double py = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < pts.size(); ++i)
        {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % pts.size()];
            // Counting just one end as inside makes a corner lying on the scan line count once for
            // a passing outline and twice or not at all for a tip, so the crossings stay even in
            // number. Level edges never pass the test, which also keeps the division from zero.
            // The edge (2,0) to (6,4) at py 1.5 crosses at x = 3.5.
            if ((a.y <= py) != (b.y <= py)) xs.push_back(a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        // A pixel is filled when its centre is at or right of the first crossing and left of the
        // second: 3.5 and 6.5 fill pixels 3, 4 and 5. Shapes sharing an edge therefore do not both
        // claim a pixel there.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = std::max(0, int(std::ceil(xs[i] - 0.5))); x < w && x + 0.5 < xs[i + 1]; ++x) set(x, y, c);
    }
}

// A pixel belongs to the disc when its centre is within r: centre (2,2) with r = 1 gives a 2 x 2
// block. The box searched is a little larger than the disc because the int casts truncate.
void Bitmap::disc(double cx, double cy, double r, uint8_t c)
{
    for (int y = std::max(0, int(cy - r - 1)); y < std::min(h, int(cy + r + 2)); ++y)
        for (int x = std::max(0, int(cx - r - 1)); x < std::min(w, int(cx + r + 2)); ++x)
        {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r) set(x, y, c);
        }
}

void Bitmap::ring(double cx, double cy, double r, double width, uint8_t c)
{
    // The width is measured inwards from r; a width of r or more leaves no hole and draws a disc.
    const double inner = std::max(0.0, r - width);
    for (int y = std::max(0, int(cy - r - 1)); y < std::min(h, int(cy + r + 2)); ++y)
        for (int x = std::max(0, int(cx - r - 1)); x < std::min(w, int(cx + r + 2)); ++x)
        {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
            if (d2 <= r * r && d2 >= inner * inner) set(x, y, c);
        }
}

void Bitmap::line(double x0, double y0, double x1, double y1, double width, uint8_t c)
{
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy, half = width / 2;
    const int left = std::max(0, int(std::min(x0, x1) - half - 1)), right = std::min(w, int(std::max(x0, x1) + half + 2));
    const int top = std::max(0, int(std::min(y0, y1) - half - 1)), bottom = std::min(h, int(std::max(y0, y1) + half + 2));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the nearest place on the segment, 0 at its start and 1 at its end. Clamping it
            // gives the line round ends, and a line of no length becomes a dot instead of dividing
            // by zero.
            const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            const double ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= half * half) set(x, y, c);
        }
}

void Bitmap::rim(uint8_t background, uint8_t colour)
{
    // Neighbours are judged on the picture as it was; reading px itself would let fresh rim pixels
    // count as solid and spread the rim to the right and downwards.
    std::vector<uint8_t> copy = px;
    auto solid = [&](int x, int y) {
        // Places outside the bitmap count as background, so a shape cut by the border gets no rim
        // along it.
        return x >= 0 && y >= 0 && x < w && y < h && copy[size_t(y) * size_t(w) + size_t(x)] != background;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!solid(x, y) && (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
                set(x, y, colour);
}

// Each character moves on by six cells, five of glyph and one of gap: at scale 2 the fourth starts
// at x + 36. Lower case is drawn as upper case, and a character without a glyph, such as a space,
// just leaves its place empty.
void Bitmap::text(int x, int y, const std::string& s, int scale, uint8_t c)
{
    for (size_t i = 0; i < s.size(); ++i)
    {
        const char ch = char(std::toupper(static_cast<unsigned char>(s[i])));
        for (const Glyph& g : GLYPHS)
            if (g.c == ch)
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (g.rows[row] & (16 >> col))
                            rect(x + int(i) * 6 * scale + col * scale, y + row * scale,
                                 x + int(i) * 6 * scale + (col + 1) * scale, y + (row + 1) * scale, c);
    }
}

} // namespace datagen
