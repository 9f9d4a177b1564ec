/// @file Lines (32-bit fraction accumulator, exact clipping), ellipse outlines and fills.
#include "display/Raster.h"
#include "display/RasterClip.h"

#include <cstring>
#include <utility>

namespace
{

using u128 = unsigned __int128;

constexpr uint64_t HALF = uint64_t(1) << 31;

/// Horizontal or vertical span from a to b at the fixed coordinate c.
int drawSpan(const ClampedPane& p, int64_t a, int64_t b, int64_t c, bool vertical, uint8_t colour)
{
    if (a > b)
        std::swap(a, b);
    const int64_t lo = vertical ? p.top : p.left, hi = vertical ? p.bottom : p.right;
    const int64_t fixedLo = vertical ? p.left : p.top, fixedHi = vertical ? p.right : p.bottom;
    if (c < fixedLo || c > fixedHi || b < lo || a > hi)
        return RASTER_LINE_OUTSIDE;
    const bool clipped = a < lo || b > hi;
    a = a < lo ? lo : a;
    b = b > hi ? hi : b;
    if (vertical)
    {
        uint8_t* dst = p.at(c, a);
        for (int64_t y = a; y <= b; ++y, dst += p.pitch)
            *dst = colour;
    }
    else
    {
        std::memset(p.at(a, c), colour, size_t(b - a + 1));
    }
    return clipped ? RASTER_LINE_CLIPPED : RASTER_LINE_DRAWN;
}

/// Minor offset of pixel k: floor((2^31 + k * slope) / 2^32).
inline uint64_t minorAt(uint64_t k, uint64_t slope)
{
    return uint64_t((u128(HALF) + u128(k) * slope) >> 32);
}

/// The k range [first, last] of pixels whose minor offset lies in [lo, hi] (offsets grow
/// with k, so it is one interval); false when it is empty.
bool minorRange(uint64_t lo, uint64_t hi, uint64_t slope, uint64_t major, uint64_t& first,
                uint64_t& last)
{
    if (slope == 0)
    {
        first = 0;
        last = major;
        return lo == 0;
    }
    // Smallest k with 2^31 + k * slope >= lo * 2^32.
    const u128 need = u128(lo) << 32;
    first = need <= HALF ? 0 : uint64_t((need - HALF + slope - 1) / slope);
    // Largest k with 2^31 + k * slope < (hi + 1) * 2^32.
    const u128 limit = (u128(hi) + 1) << 32;
    last = uint64_t((limit - HALF - 1) / slope);
    if (last > major)
        last = major;
    return first <= last;
}

/// Narrows [first, last] to the k whose coordinate start + dir * k lies in [lo, hi].
bool axisRange(int64_t start, int dir, int64_t lo, int64_t hi, uint64_t& first, uint64_t& last)
{
    int64_t a, b; // k range of the axis
    if (dir > 0)
    {
        a = lo - start;
        b = hi - start;
    }
    else
    {
        a = start - hi;
        b = start - lo;
    }
    if (b < 0 || a > int64_t(last))
        return false;
    if (a > 0 && uint64_t(a) > first)
        first = uint64_t(a);
    if (uint64_t(b) < last)
        last = uint64_t(b);
    return first <= last;
}

inline void plot(const ClampedPane& p, int64_t x, int64_t y, uint8_t colour)
{
    if (p.contains(x, y))
        *p.at(x, y) = colour;
}

} // namespace

int rasterLine(const RasterPane* pane, int x0, int y0, int x1, int y1, int colour)
{
    ClampedPane p;
    if (int result = clampPane(pane, p); result != RASTER_DONE)
        return result;
    const uint8_t c = uint8_t(colour);
    const int64_t ax = int64_t(x0) + p.originX, ay = int64_t(y0) + p.originY;
    const int64_t bx = int64_t(x1) + p.originX, by = int64_t(y1) + p.originY;
    const int64_t dx = bx - ax, dy = by - ay;
    if (dx == 0)
        return drawSpan(p, ay, by, ax, true, c);
    if (dy == 0)
        return drawSpan(p, ax, bx, ay, false, c);

    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const uint64_t adx = uint64_t(dx < 0 ? -dx : dx), ady = uint64_t(dy < 0 ? -dy : dy);
    const uint64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const uint64_t slope =
        major == minor ? 0xFFFFFFFFu : uint64_t((u128(minor) << 32) / major);
    const int majorDir = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorDir = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorStart = xMajor ? ax : ay, minorStart = xMajor ? ay : ax;
    const int64_t majorLo = xMajor ? p.left : p.top, majorHi = xMajor ? p.right : p.bottom;
    const int64_t minorLo = xMajor ? p.top : p.left, minorHi = xMajor ? p.bottom : p.right;

    // The pixels inside the pane form one run of k: intersect the major axis range with
    // the k range whose minor offsets stay inside.
    uint64_t first = 0, last = major;
    if (!axisRange(majorStart, majorDir, majorLo, majorHi, first, last))
        return RASTER_LINE_OUTSIDE;
    const int64_t offLo = minorDir > 0 ? minorLo - minorStart : minorStart - minorHi;
    const int64_t offHi = minorDir > 0 ? minorHi - minorStart : minorStart - minorLo;
    if (offHi < 0)
        return RASTER_LINE_OUTSIDE;
    uint64_t mFirst, mLast;
    if (!minorRange(uint64_t(offLo < 0 ? 0 : offLo), uint64_t(offHi), slope, major, mFirst, mLast))
        return RASTER_LINE_OUTSIDE;
    const bool clipped = first > 0 || last < major || mFirst > 0 || mLast < major;
    first = mFirst > first ? mFirst : first;
    last = mLast < last ? mLast : last;
    if (first > last)
        return RASTER_LINE_OUTSIDE;

    // Step from the first visible pixel with the accumulator the unclipped line has there.
    uint32_t acc = uint32_t(HALF + uint64_t(u128(first) * slope));
    int64_t m = minorStart + minorDir * int64_t(minorAt(first, slope));
    int64_t a = majorStart + majorDir * int64_t(first);
    const int64_t majorStep = xMajor ? majorDir : majorDir * p.pitch;
    const int64_t minorStep = xMajor ? minorDir * p.pitch : minorDir;
    uint8_t* dst = xMajor ? p.at(a, m) : p.at(m, a);
    for (uint64_t k = first;; ++k)
    {
        *dst = c;
        if (k == last)
            break;
        dst += majorStep;
        const uint32_t before = acc;
        acc += uint32_t(slope);
        if (acc < before)
            dst += minorStep;
    }
    return clipped ? RASTER_LINE_CLIPPED : RASTER_LINE_DRAWN;
}

int rasterEllipse(const RasterPane* pane, int xc, int yc, int rx, int ry, int colour)
{
    if (rx < 0 || ry < 0)
        return RASTER_EMPTY_SHAPE;
    if (rx == 0 || ry == 0)
        return rasterLine(pane, xc - rx, yc - ry, xc + rx, yc + ry, colour);
    ClampedPane p;
    if (int result = clampPane(pane, p); result != RASTER_DONE)
        return result;
    const uint8_t c = uint8_t(colour);
    const int64_t cx = int64_t(xc) + p.originX, cy = int64_t(yc) + p.originY;
    auto plot4 = [&](int64_t x, int64_t y) {
        plot(p, cx + x, cy + y, c);
        plot(p, cx - x, cy + y, c);
        plot(p, cx + x, cy - y, c);
        plot(p, cx - x, cy - y, c);
    };
    const int64_t rx2 = int64_t(rx) * rx, ry2 = int64_t(ry) * ry;
    int64_t x = 0, y = ry;
    int64_t dx = 0, dy = 2 * rx2 * y;
    int64_t d = ry2 - rx2 * ry + rx2 / 4;
    while (dx < dy)
    {
        plot4(x, y);
        ++x;
        dx += 2 * ry2;
        if (d < 0)
        {
            d += dx + ry2;
        }
        else
        {
            --y;
            dy -= 2 * rx2;
            d += dx - dy + ry2;
        }
    }
    // Region 2, decision value at (x + 1/2, y - 1) scaled by 4 to stay integral.
    int64_t d2 = ry2 * (4 * x * x + 4 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
    while (y >= 0)
    {
        plot4(x, y);
        --y;
        dy -= 2 * rx2;
        if (d2 > 0)
        {
            d2 += 4 * (rx2 - dy);
        }
        else
        {
            ++x;
            dx += 2 * ry2;
            d2 += 4 * (dx - dy + rx2);
        }
    }
    return RASTER_DONE;
}

int rasterWipePane(const RasterPane* pane, int colour)
{
    ClampedPane p;
    if (int result = clampPane(pane, p); result != RASTER_DONE)
        return result;
    const size_t width = size_t(p.right - p.left + 1);
    for (int64_t y = p.top; y <= p.bottom; ++y)
        std::memset(p.at(p.left, y), uint8_t(colour), width);
    return RASTER_DONE;
}
