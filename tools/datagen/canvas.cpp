/// @file Painting into 8-bit pictures: fills, shaded solids and the cut into a frame.
#include "tools/datagen/canvas.h"
#include "tools/datagen/detmath.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

// Ordered dither thresholds: each value from 0 to 15 occurs once, so a fraction of brightness
// turns into the same fraction of pixels in every 4 by 4 block.
const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Mixes a lattice point and a seed into 32 bits. Unsigned arithmetic wraps by definition, so
// negative coordinates are fine. The last shift folds high bits into the low ones, which the
// callers use.
uint32_t hash3(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

} // namespace

double valueNoise(double x, double y, uint32_t seed)
{
    // Floor rather than a plain cast keeps cells even below zero: -0.25 lies in cell -1 at
    // fraction 0.75.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto v = [&](int a, int b) { return (hash3(a, b, seed) & 0xFFFF) / 65535.0; };
    // This curve is flat at 0 and 1, so neighbouring cells join without a visible crease; 0.25
    // becomes about 0.156. Cells also share their corner values, which keeps the noise continuous.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    double sx = smooth(fx), sy = smooth(fy);
    double top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    double bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// The top margin holds the stated height plus two spare tiles. A 1 by 1 footprint with height 2
// and margin 40 gives margins of 84 above and below and a canvas of 96 by 179.
Canvas::Canvas(int footX, int footY, int height, int margin)
    : footW_(footX * TILE_W), footH_(footY * TILE_H), marginX_(margin),
      marginTop_(margin + height * TILE_H + 2 * TILE_H), marginBottom_(margin + 4 * TILE_H)
{
    w_ = footW_ + 2 * marginX_;
    h_ = footH_ + marginTop_ + marginBottom_;
    px_.assign(size_t(w_) * size_t(h_), TRANSPARENT_INDEX);
    // The anchor is kept in footprint coordinates, like every drawing call; finish() adds the
    // margins.
    anchorX_ = footW_;
    anchorY_ = footH_;
}

void Canvas::pixel(int x, int y, uint8_t c)
{
    int cx = x + marginX_, cy = y + marginTop_;
    // The transparent index is dropped, not stored, so painting can never erase. Fill callbacks
    // rely on this to skip pixels. Drawing beyond the canvas is clipped silently.
    if (c == TRANSPARENT_INDEX || cx < 0 || cy < 0 || cx >= w_ || cy >= h_) return;
    px_[size_t(cy) * size_t(w_) + size_t(cx)] = c;
}

uint8_t Canvas::get(int x, int y) const
{
    int cx = x + marginX_, cy = y + marginTop_;
    // Everything outside the canvas reads as transparent, so opaque() can be asked about any
    // position.
    if (cx < 0 || cy < 0 || cx >= w_ || cy >= h_) return TRANSPARENT_INDEX;
    return px_[size_t(cy) * size_t(w_) + size_t(cx)];
}

void Canvas::fillRect(double x0, double y0, double x1, double y1, uint8_t c)
{
    // A pixel is filled when its centre lies within the rectangle, edges included: 3 to 13 fills
    // columns 3 to 12. A size below one pixel may fill nothing.
    for (int y = int(std::ceil(y0 - 0.5)); y + 0.5 <= y1; ++y)
        for (int x = int(std::ceil(x0 - 0.5)); x + 0.5 <= x1; ++x) pixel(x, y, c);
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry,
                         const std::function<uint8_t(int, int, double, double)>& fn)
{
    // Guards the divisions below; an ellipse without extent paints nothing.
    if (rx <= 0 || ry <= 0) return;
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x)
        {
            double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            if (u * u + v * v <= 1.0) pixel(x, y, fn(x, y, u, v));
        }
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, uint8_t c)
{
    fillEllipse(cx, cy, rx, ry, [c](int, int, double, double) { return c; });
}

void Canvas::fillPolygon(const std::vector<Point>& pts, const std::function<uint8_t(int, int)>& fn)
{
    // Points may run in either direction and the shape may be concave; the last point joins the
    // first by itself.
    if (pts.size() < 3) return;
    double top = pts[0].y, bottom = pts[0].y;
    for (const Point& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); ++y)
    {
        double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < pts.size(); ++i)
        {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % pts.size()];
            // One end of the edge counts and the other does not, so a corner exactly on the scan
            // line is not counted twice and crossings come in pairs. Horizontal edges never pass,
            // which also rules out a division by zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings are taken in pairs as entry and exit, which leaves the gaps of a
        // concave outline unpainted.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) pixel(x, y, fn(x, y));
    }
}

void Canvas::fillPolygon(const std::vector<Point>& pts, uint8_t c)
{
    fillPolygon(pts, [c](int, int) { return c; });
}

void Canvas::line(double x0, double y0, double x1, double y1, uint8_t c, double width)
{
    double len = dhypot(x1 - x0, y1 - y0);
    // Two samples per pixel of length leave no gaps: a length of 10 takes 20 steps. The minimum of
    // one keeps the division below valid, so a line without length still paints its point.
    int steps = std::max(1, int(std::ceil(len * 2)));
    double r = width / 2;
    for (int i = 0; i <= steps; ++i)
    {
        double t = double(i) / steps;
        double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        // Thin lines set single pixels; wider ones stamp overlapping squares, so their ends are
        // square and not round.
        if (width <= 1.0)
            pixel(int(std::floor(x)), int(std::floor(y)), c);
        else
            fillRect(x - r, y - r, x + r, y + r, c);
    }
}

uint8_t Canvas::shade(const Ramp& ramp, double brightness, int x, int y)
{
    int n = ramp.size();
    // An empty ramp has no entry to pick, and the clamp further down would get an upper bound
    // below its lower one.
    if (n == 0) return 0;
    // With five entries, brightness 0.6 gives position 2.4: base 2 and fraction 0.4. Six of the
    // sixteen thresholds lie below 0.4, so six pixels in sixteen take entry 3 and the others entry
    // 2.
    double pos = std::clamp(brightness, 0.0, 1.0) * (n - 1);
    int base = int(std::floor(pos));
    double frac = pos - base;
    // The masks also work for negative coordinates. The pattern is fixed to footprint coordinates,
    // so neighbouring solids dither without a seam.
    double threshold = (bayer4[y & 3][x & 3] + 0.5) / 16.0;
    int k = std::clamp(base + (frac > threshold ? 1 : 0), 0, n - 1);
    return ramp.index[size_t(k)];
}

double Canvas::light(double nx, double ny, double nz, double ambient)
{
    // Already close to unit length, so only the normal needs dividing by its length. Negative x
    // and y place the light at the upper left, positive z in front of the picture.
    const double lx = -0.55, ly = -0.62, lz = 0.56;
    double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len <= 0) return ambient;
    double d = (nx * lx + ny * ly + nz * lz) / len;
    // Surfaces turned away keep the ambient part alone. With ambient 0.28, a cosine of 0.5 gives
    // 0.28 + 0.72 * 0.5 = 0.64.
    return std::clamp(ambient + (1.0 - ambient) * std::max(0.0, d), 0.0, 1.0);
}

void Canvas::sphere(double cx, double cy, double rx, double ry, Material m, double bias)
{
    const Ramp& ramp = materialRamp(m);
    fillEllipse(cx, cy, rx, ry, [&](int x, int y, double u, double v) {
        // Recovers the height of a unit ball over this point, so unequal radii shade like a
        // stretched ball. The maximum keeps rounding at the rim from reaching the square root as a
        // negative.
        double nz = std::sqrt(std::max(0.0, 1 - u * u - v * v));
        return shade(ramp, light(u, v, nz) + bias, x, y);
    });
}

void Canvas::cylinder(double cx, double baseY, double rx, double ry, double height, Material m, double bias)
{
    const Ramp& ramp = materialRamp(m);
    // Body: the lit side faces left; the bottom rim bulges along the base ellipse.
    for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x)
    {
        // The horizontal radius must be above zero, since each column's place across the body is
        // divided by it.
        double u = (x + 0.5 - cx) / rx;
        if (std::fabs(u) > 1) continue;
        double bulge = ry * std::sqrt(std::max(0.0, 1 - u * u));
        // Brightness depends on the column alone, so the body shows upright bands of light.
        double b = light(u, 0, std::sqrt(std::max(0.0, 1 - u * u))) + bias;
        for (int y = int(std::floor(baseY - height)); y + 0.5 <= baseY + bulge; ++y)
            pixel(x, y, shade(ramp, b, x, y));
    }
    // The lid comes last and covers the upper end of the body. It is tilted toward the light and
    // fades by 0.16 from its far edge to its near one.
    fillEllipse(cx, baseY - height, rx, ry, [&](int x, int y, double u, double v) {
        return shade(ramp, light(u * 0.25, -1, 0.4) + bias + 0.08 - 0.08 * v, x, y);
    });
}

void Canvas::cone(double cx, double baseY, double rx, double ry, double height, Material m, double bias)
{
    const Ramp& ramp = materialRamp(m);
    for (int y = int(std::floor(baseY - height)); y <= int(std::ceil(baseY + ry)); ++y)
    {
        // Runs from 0 at the tip to 1 at the base and stays there below it, so the rows under the
        // base keep the full width and are trimmed by the ellipse test. The height must be above
        // zero.
        double t = std::clamp((y + 0.5 - (baseY - height)) / height, 0.0, 1.0);
        double half = rx * t;
        for (int x = int(std::floor(cx - half)); x + 0.5 <= cx + half; ++x)
        {
            // A row right at the tip can have no width, where the division would fail.
            double u = half > 0 ? (x + 0.5 - cx) / half : 0;
            if (y + 0.5 > baseY)
            {
                double v = (y + 0.5 - baseY) / ry;
                if (u * u + v * v > 1) continue;
            }
            double b = light(u, -0.5, std::sqrt(std::max(0.0, 1 - u * u))) + bias;
            pixel(x, y, shade(ramp, b, x, y));
        }
    }
}

void Canvas::box(double x0, double y0, double x1, double y1, double height, Material m, double bias)
{
    const Ramp& ramp = materialRamp(m);
    // Front (south) face: from the ground line up to the top face, darker to the right.
    for (int x = int(std::ceil(x0 - 0.5)); x + 0.5 <= x1; ++x)
    {
        // The divisor is at least 1, so a box thinner than a pixel gets a valid gradient position.
        double u = (x + 0.5 - x0) / std::max(1.0, x1 - x0);
        for (int y = int(std::ceil(y1 - height - 0.5)); y + 0.5 <= y1; ++y)
            pixel(x, y, shade(ramp, 0.42 - 0.14 * u + bias, x, y));
    }
    // Top face.
    for (int y = int(std::ceil(y0 - height - 0.5)); y + 0.5 <= y1 - height; ++y)
        for (int x = int(std::ceil(x0 - 0.5)); x + 0.5 <= x1; ++x)
        {
            double u = (x + 0.5 - x0) / std::max(1.0, x1 - x0);
            // Measured from the back edge of the raised top face, so the top darkens toward the
            // viewer as well as to the right.
            double v = (y + 0.5 - (y0 - height)) / std::max(1.0, y1 - y0);
            pixel(x, y, shade(ramp, 0.80 - 0.16 * u - 0.10 * v + bias, x, y));
        }
}

void Canvas::facet(const std::vector<Point>& pts, Material m, double brightness)
{
    const Ramp& ramp = materialRamp(m);
    // The brightness is used as given, without light(): the caller chooses it to suggest which way
    // the face is turned.
    fillPolygon(pts, [&](int x, int y) { return shade(ramp, brightness, x, y); });
}

void Canvas::rod(double x0, double y0, double x1, double y1, double width, Material m, double bias)
{
    const Ramp& ramp = materialRamp(m);
    double dx = x1 - x0, dy = y1 - y0;
    double len = dhypot(dx, dy);
    // Without a length there is no direction to shade across, so nothing is painted, not even a
    // dot.
    if (len <= 0) return;
    // Swapping the two ends flips both this vector and the offset s below, so their product and
    // the shading stay the same.
    double nx = -dy / len, ny = dx / len; // across the rod
    double r = width / 2;
    int minX = int(std::floor(std::min(x0, x1) - r)), maxX = int(std::ceil(std::max(x0, x1) + r));
    int minY = int(std::floor(std::min(y0, y1) - r)), maxY = int(std::ceil(std::max(y0, y1) + r));
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
        {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // Finds the nearest point on the segment. Clamping it to the ends makes the distance
            // test below produce round caps.
            double t = std::clamp((px * dx + py * dy) / (len * len), 0.0, 1.0);
            double ex = px - t * dx, ey = py - t * dy;
            double d = dhypot(ex, ey);
            if (d > r) continue;
            // The lower limit of 0.5 keeps very thin rods from dividing by a radius near zero.
            double s = (ex * nx + ey * ny) / std::max(r, 0.5); // -1..1 across
            double b = light(s * nx, s * ny, std::sqrt(std::max(0.0, 1 - s * s))) + bias;
            pixel(x, y, shade(ramp, b, x, y));
        }
}

void Canvas::outline(uint8_t colour)
{
    // Neighbours are tested on a copy, so pixels recoloured in this pass cannot affect later
    // tests.
    std::vector<uint8_t> copy = px_;
    auto opaqueAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w_ && y < h_ && copy[size_t(y) * size_t(w_) + size_t(x)] != TRANSPARENT_INDEX;
    };
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
        {
            if (!opaqueAt(x, y)) continue;
            // Only the four direct neighbours count, and the canvas edge counts as transparent.
            // The rim replaces painted pixels instead of adding any, so the shape does not grow,
            // but a stroke one pixel wide turns wholly into rim.
            if (!opaqueAt(x - 1, y) || !opaqueAt(x + 1, y) || !opaqueAt(x, y - 1) || !opaqueAt(x, y + 1))
                px_[size_t(y) * size_t(w_) + size_t(x)] = colour;
        }
}

void Canvas::speckle(Material m, int seed, double amount)
{
    const Ramp& ramp = materialRamp(m);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
        {
            uint8_t& c = px_[size_t(y) * size_t(w_) + size_t(x)];
            // Pixels are matched by palette index, so any painted pixel whose index occurs in this
            // ramp takes part, whichever material put it there.
            auto it = std::find(ramp.index.begin(), ramp.index.end(), c);
            if (it == ramp.index.end()) continue;
            // Hashing footprint coordinates keeps the pattern in place when the margins change.
            uint32_t h = hash3(x - marginX_, y - marginTop_, uint32_t(seed));
            if ((h & 0xFFFF) / 65535.0 >= amount) continue;
            // Bit 16 picks lighter or darker and is separate from the sixteen bits that chose the
            // pixel. The step is clamped, so a pixel at the end of the ramp may stay as it is.
            int k = int(it - ramp.index.begin()) + ((h >> 16) & 1 ? 1 : -1);
            c = ramp.index[size_t(std::clamp(k, 0, ramp.size() - 1))];
        }
}

Picture Canvas::finish() const
{
    // The bounds start inside out, so the first painted pixel sets all four; right stays at -1
    // when nothing was painted.
    int left = w_, top = h_, right = -1, bottom = -1;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (px_[size_t(y) * size_t(w_) + size_t(x)] != TRANSPARENT_INDEX)
            {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // Widening the bounds here also makes right non-negative, so an unpainted canvas gives a
    // transparent picture of footprint size instead of a single pixel.
    if (keepFoot_)
    {
        left = std::min(left, marginX_), top = std::min(top, marginTop_);
        right = std::max(right, marginX_ + footW_ - 1), bottom = std::max(bottom, marginTop_ + footH_ - 1);
    }
    Picture p;
    int ax = anchorX_ + marginX_, ay = anchorY_ + marginTop_;
    if (right < 0)
    {
        p.w = p.h = 1;
        p.pixels = {TRANSPARENT_INDEX};
        p.hx = p.hy = 0;
    }
    else
    {
        p.w = right - left + 1;
        p.h = bottom - top + 1;
        p.pixels.resize(size_t(p.w) * size_t(p.h));
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                p.pixels[size_t(y) * size_t(p.w) + size_t(x)] = px_[size_t(y + top) * size_t(w_) + size_t(x + left)];
        // The hot spot is counted from the corner of the cut and may lie outside the picture. With
        // a footprint 16 wide, margin 40 and the leftmost pixel at canvas column 43, hx is 56 - 43
        // = 13.
        p.hx = ax - left;
        p.hy = ay - top;
    }
    // Both points are in footprint coordinates, so their difference needs no margins and does not
    // depend on the cut.
    if (secSet_)
    {
        p.wx = secX_ - anchorX_;
        p.wy = secY_ - anchorY_;
    }
    return p;
}

} // namespace datagen
