/// @file Rotated and scaled shape draws: the shape is drawn into a work buffer, its four
/// corners are mapped, and the quad is scan-converted with 255 as the transparent texel.
#include "display/Raster.h"
#include "display/RasterClip.h"
#include "display/ShapeCache.h"
#include "display/ShapeTable.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{

constexpr int QUARTER_TURN = 900;

/// Entry k is round(65536 * cos(k tenths of a degree)), k = 0..900.
struct CosineTable
{
    int32_t entry[QUARTER_TURN + 1];
    CosineTable()
    {
        const double step = 3.14159265358979323846 / 1800.0;
        for (int k = 0; k <= QUARTER_TURN; ++k)
            entry[k] = int32_t(std::lround(65536.0 * std::cos(k * step)));
        entry[QUARTER_TURN] = 0;
    }
};
const CosineTable cosineTable;

/// A 16.16 product rounded half up to an integer.
inline int64_t roundFixed(int64_t product)
{
    return (product + 0x8000) >> 16;
}

struct Point64
{
    int64_t x, y;
};

Point64 rotateOffset(int64_t dx, int64_t dy, int angle, int32_t xScale, int32_t yScale)
{
    int32_t c, s;
    rasterCosSin(angle, &c, &s);
    const int64_t sx = (dx * xScale) >> 16; // arithmetic shift: floor
    const int64_t sy = (dy * yScale) >> 16;
    return {roundFixed(sx * c) - roundFixed(sy * s), roundFixed(sy * c) + roundFixed(sx * s)};
}

/// One quad corner: window position and texture position.
struct Vertex
{
    int64_t x, y, u, v;
};

/// The 16.16 values of one edge chain (top vertex to bottom vertex) at a row.
struct EdgeValue
{
    int64_t x, u, v;
};

/// Walks the edges from the top vertex in direction dir; zero-height edges are skipped,
/// a row on a vertex belongs to the edge below it, and the last row (lastY) to the edge
/// that ends there.
EdgeValue chainAt(const Vertex* quad, int top, int dir, int64_t y, int64_t lastY)
{
    int from = top;
    for (int step = 0; step < 3; ++step)
    {
        const int to = (from + dir + 4) & 3;
        const Vertex& p = quad[from];
        const Vertex& q = quad[to];
        const int64_t height = q.y - p.y;
        if (height > 0 && y >= p.y && (y < q.y || (y == q.y && q.y == lastY)))
        {
            const int64_t k = y - p.y;
            auto at = [&](int64_t a, int64_t b) {
                return (a << 16) + 0x8000 + k * (((b - a) << 16) / height);
            };
            return {at(p.x, q.x), at(p.u, q.u), at(p.v, q.v)};
        }
        from = to;
    }
    const Vertex& v = quad[from];
    return {(v.x << 16) + 0x8000, (v.u << 16) + 0x8000, (v.v << 16) + 0x8000};
}

inline int64_t clampTexel(int64_t t, int64_t size)
{
    const int64_t last = (size << 16) - 1;
    return t < 0 ? 0 : (t > last ? last : t);
}

/// Scan-converts the quad over the work buffer (w x h texels): a texel of 255 leaves the
/// pixel alone; any other is written, or with remap selects colourTable[pixel].
void fillQuad(const ClampedPane& pane, const Vertex* quad, const uint8_t* work, int64_t w,
              int64_t h, const uint8_t* remap)
{
    int top = 0, bottom = 0;
    for (int i = 1; i < 4; ++i)
    {
        if (quad[i].y < quad[top].y)
            top = i;
        if (quad[i].y > quad[bottom].y)
            bottom = i;
    }
    const int64_t yFirst = quad[top].y < pane.top ? pane.top : quad[top].y;
    const int64_t yLast = quad[bottom].y > pane.bottom ? pane.bottom : quad[bottom].y;
    for (int64_t y = yFirst; y <= yLast; ++y)
    {
        EdgeValue a = chainAt(quad, top, 1, y, quad[bottom].y);
        EdgeValue b = chainAt(quad, top, -1, y, quad[bottom].y);
        if ((a.x >> 16) > (b.x >> 16))
            std::swap(a, b);
        const int64_t xl = a.x >> 16, xr = b.x >> 16;
        if (xr < pane.left || xl > pane.right)
            continue;
        const int64_t ul = clampTexel(a.u, w), vl = clampTexel(a.v, h);
        const int64_t ur = clampTexel(b.u, w), vr = clampTexel(b.v, h);
        const int64_t span = xr - xl;
        const int64_t du = span > 0 ? (ur - ul) / span : 0;
        const int64_t dv = span > 0 ? (vr - vl) / span : 0;
        const int64_t xs = xl < pane.left ? pane.left : xl;
        const int64_t xe = xr > pane.right ? pane.right : xr;
        int64_t u = ul + du * (xs - xl);
        int64_t v = vl + dv * (xs - xl);
        uint8_t* dst = pane.at(xs, y);
        for (int64_t x = xs; x <= xe; ++x, ++dst, u += du, v += dv)
        {
            const uint8_t texel = work[(v >> 16) * w + (u >> 16)];
            if (texel == 255)
                continue;
            *dst = remap ? remap[*dst] : texel;
        }
    }
}

/// The unit draw (angle 0, both scales 1) without the work buffer: what fillQuad does
/// then, decoded straight from the shape. The quad's rows and spans are the shape's box
/// clipped to the pane and each texel lands on its own pixel; a texel is what the work
/// buffer would hold (translated when asked, 255 where the shape draws nothing), and a
/// texel of 255 leaves its pixel alone.
template <bool Translate, bool Remap, bool Clip>
void unitDraw(const ClampedPane& pane, const uint8_t* p, int64_t bx, int64_t by, int64_t rows,
              const uint8_t* translation, const uint8_t* remap)
{
    forEachClippedSpan<Clip>(
        pane, p, bx, by, rows,
        [&](uint8_t* line, int64_t lo, int64_t hi, uint8_t colour) {
            const uint8_t texel = Translate ? translation[colour] : colour;
            if (texel == 255)
                return;
            if (Remap)
                for (int64_t i = lo; i <= hi; ++i)
                    line[i] = remap[line[i]];
            else
                std::memset(line + lo, texel, size_t(hi - lo + 1));
        },
        [&](uint8_t* line, int64_t lo, int64_t hi, const uint8_t* src) {
            for (int64_t i = lo; i <= hi; ++i)
            {
                const uint8_t texel = Translate ? translation[src[i]] : src[i];
                if (texel != 255)
                    line[i] = Remap ? remap[line[i]] : texel;
            }
        });
}

template <bool Translate, bool Remap>
void unitDraw(const ClampedPane& pane, const uint8_t* p, int64_t bx, int64_t by, int64_t w, int64_t rows,
              const uint8_t* translation, const uint8_t* remap)
{
    const bool inside = bx >= pane.left && bx + w - 1 <= pane.right && by >= pane.top && by + rows - 1 <= pane.bottom;
    inside ? unitDraw<Translate, Remap, false>(pane, p, bx, by, rows, translation, remap)
           : unitDraw<Translate, Remap, true>(pane, p, bx, by, rows, translation, remap);
}

void unitDraw(const ClampedPane& pane, const uint8_t* shape, int64_t bx, int64_t by, int64_t w, int64_t rows,
              const uint8_t* translation, const uint8_t* remap)
{
    const uint8_t* p = shape + SHAPE_HEADER_SIZE;
    if (remap)
        translation ? unitDraw<true, true>(pane, p, bx, by, w, rows, translation, remap)
                    : unitDraw<false, true>(pane, p, bx, by, w, rows, translation, remap);
    else
        translation ? unitDraw<true, false>(pane, p, bx, by, w, rows, translation, remap)
                    : unitDraw<false, false>(pane, p, bx, by, w, rows, translation, remap);
}

/// The unit draw of a shape whose pane and header are prepared.
int unitShapeDraw(const ClampedPane& clamped, const uint8_t* shape, const ShapeHeader& h, int x, int y,
                  bool translate, const uint8_t* remap)
{
    // The quad is the box itself: outside the pane nothing is drawn, and a box one row
    // high has no area.
    const int64_t w = h.width(), ht = h.height();
    const int64_t bx = int64_t(clamped.originX) + x + h.xmin;
    const int64_t by = int64_t(clamped.originY) + y + h.ymin;
    if (bx + w - 1 < clamped.left || bx > clamped.right || by + ht - 1 < clamped.top || by > clamped.bottom)
        return RASTER_OUTSIDE;
    if (ht == 1)
        return RASTER_EMPTY_SHAPE;
    const DecodedShape* decoded = remap && !translate ? decodedShape(shape, true) : nullptr;
    if (decoded)
    {
        remapDecodedShape(clamped, *decoded, bx, by, remap);
        return RASTER_DONE;
    }
    unitDraw(clamped, shape, bx, by, w, ht, translate ? rasterTranslation() : nullptr, remap);
    return RASTER_DONE;
}

int transformShape(const RasterPane* pane, const void* table, int n, int x, int y, uint8_t* work,
                   size_t workSize, int angle, int32_t xScale, int32_t yScale, bool translate,
                   const uint8_t* remap)
{
    ClampedPane clamped;
    const uint8_t* shape = nullptr;
    ShapeHeader h;
    if (int result = prepareShapeDraw(pane, table, n, clamped, shape, h); result != RASTER_DONE)
        return result;
    const int64_t w = h.width(), ht = h.height();
    if (!work || uint64_t(w) * uint64_t(ht) > workSize)
        return RASTER_WORK_TOO_SMALL;
    if (angle == 0 && xScale == RASTER_UNIT_SCALE && yScale == RASTER_UNIT_SCALE)
        return unitShapeDraw(clamped, shape, h, x, y, translate, remap);

    std::memset(work, 255, size_t(w * ht));
    ClampedPane texture;
    texture.bits = work;
    texture.pitch = w;
    texture.right = int32_t(w - 1);
    texture.bottom = int32_t(ht - 1);
    drawShapeRows(texture, shape, 0, 0, translate ? rasterTranslation() : nullptr);

    // Corners relative to the hot spot, mapped, then moved to the hot spot's place.
    const int64_t hotX = int64_t(clamped.originX) + x, hotY = int64_t(clamped.originY) + y;
    const int64_t cu[4] = {0, w - 1, w - 1, 0};
    const int64_t cv[4] = {0, 0, ht - 1, ht - 1};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i)
    {
        const Point64 p = rotateOffset(cu[i] + h.xmin, cv[i] + h.ymin, angle, xScale, yScale);
        quad[i] = {hotX + p.x, hotY + p.y, cu[i], cv[i]};
    }
    auto allBeyond = [&](auto test) {
        for (const Vertex& q : quad)
            if (!test(q))
                return false;
        return true;
    };
    if (allBeyond([&](const Vertex& q) { return q.x < clamped.left; }) ||
        allBeyond([&](const Vertex& q) { return q.x > clamped.right; }) ||
        allBeyond([&](const Vertex& q) { return q.y < clamped.top; }) ||
        allBeyond([&](const Vertex& q) { return q.y > clamped.bottom; }))
        return RASTER_OUTSIDE;
    if (allBeyond([&](const Vertex& q) { return q.y == quad[0].y; }))
        return RASTER_EMPTY_SHAPE;
    fillQuad(clamped, quad, work, w, ht, remap);
    return RASTER_DONE;
}

} // namespace

void rasterCosSin(int angle, int32_t* cosine, int32_t* sine)
{
    int a = angle % RASTER_FULL_TURN;
    if (a < 0)
        a += RASTER_FULL_TURN;
    const int32_t* t = cosineTable.entry;
    int32_t c, s;
    if (a <= QUARTER_TURN)
    {
        c = t[a];
        s = t[QUARTER_TURN - a];
    }
    else if (a <= 2 * QUARTER_TURN)
    {
        c = -t[2 * QUARTER_TURN - a];
        s = t[a - QUARTER_TURN];
    }
    else if (a <= 3 * QUARTER_TURN)
    {
        c = -t[a - 2 * QUARTER_TURN];
        s = -t[3 * QUARTER_TURN - a];
    }
    else
    {
        c = t[RASTER_FULL_TURN - a];
        s = -t[a - 3 * QUARTER_TURN];
    }
    if (cosine)
        *cosine = c;
    if (sine)
        *sine = s;
}

void rasterRotatePoint(const RasterPoint& src, RasterPoint& dst, const RasterPoint& centre,
                       int angle, int32_t xScale, int32_t yScale)
{
    const Point64 p = rotateOffset(int64_t(src.x) - centre.x, int64_t(src.y) - centre.y, angle,
                                   xScale, yScale);
    dst.x = int32_t(centre.x + p.x);
    dst.y = int32_t(centre.y + p.y);
}

int rasterTransformShape(const RasterPane* pane, const void* table, int n, int x, int y,
                         uint8_t* work, size_t workSize, int angle, int32_t xScale,
                         int32_t yScale, bool translate)
{
    if (angle == 0 && xScale == RASTER_UNIT_SCALE && yScale == RASTER_UNIT_SCALE)
        return translate ? rasterDrawShapeTranslated(pane, table, n, x, y)
                         : rasterDrawShape(pane, table, n, x, y);
    return transformShape(pane, table, n, x, y, work, workSize, angle, xScale, yScale, translate,
                          nullptr);
}

int rasterRemapShape(const RasterPane* pane, const void* table, int n, int x, int y, const uint8_t* colourTable)
{
    if (!colourTable)
        return RASTER_EMPTY_SHAPE;
    ClampedPane clamped;
    const uint8_t* shape = nullptr;
    ShapeHeader h;
    if (int result = prepareShapeDraw(pane, table, n, clamped, shape, h); result != RASTER_DONE)
        return result;
    return unitShapeDraw(clamped, shape, h, x, y, false, colourTable);
}

int rasterTransformShapeRemap(const RasterPane* pane, const void* table, int n, int x, int y,
                              uint8_t* work, size_t workSize, int angle, int32_t xScale,
                              int32_t yScale, const uint8_t* colourTable)
{
    if (!colourTable)
        return RASTER_EMPTY_SHAPE;
    return transformShape(pane, table, n, x, y, work, workSize, angle, xScale, yScale, false,
                          colourTable);
}
