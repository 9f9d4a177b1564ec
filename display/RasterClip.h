/// @file Shared helpers of the raster primitives: a pane clamped to its window.
#pragma once

#include "display/Raster.h"
#include "display/ShapeTable.h"

/// A pane after clamping: the visible rectangle (inclusive, window coordinates), the
/// window's pixels and pitch, and the coordinate origin of the primitives.
struct ClampedPane
{
    uint8_t* bits = nullptr;
    int64_t pitch = 0;
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    int32_t originX = 0, originY = 0;

    bool contains(int64_t x, int64_t y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    uint8_t* at(int64_t x, int64_t y) const { return bits + y * pitch + x; }
};

/// Clamps the pane to its window; answers RASTER_DONE, RASTER_EMPTY_WINDOW or
/// RASTER_EMPTY_PANE (a null pane or window counts as an empty window).
inline int clampPane(const RasterPane* pane, ClampedPane& out)
{
    if (!pane || !pane->window || !pane->window->bits || pane->window->xMax < 0 || pane->window->yMax < 0)
        return RASTER_EMPTY_WINDOW;
    const RasterWindow& w = *pane->window;
    out.bits = w.bits;
    out.pitch = int64_t(w.xMax) + 1;
    out.left = pane->x0 < 0 ? 0 : pane->x0;
    out.top = pane->y0 < 0 ? 0 : pane->y0;
    out.right = pane->x1 > w.xMax ? w.xMax : pane->x1;
    out.bottom = pane->y1 > w.yMax ? w.yMax : pane->y1;
    out.originX = pane->x0;
    out.originY = pane->y0;
    if (out.right < out.left || out.bottom < out.top)
        return RASTER_EMPTY_PANE;
    return RASTER_DONE;
}

/// The common start of every shape draw: clamps the pane and finds shape n and its
/// header. Answers RASTER_DONE, a window or pane code, or RASTER_EMPTY_SHAPE for a
/// missing or empty shape. Inline, as every draw starts here.
inline int prepareShapeDraw(const RasterPane* pane, const void* table, int n, ClampedPane& clamped,
                            const uint8_t*& shape, ShapeHeader& header)
{
    if (int result = clampPane(pane, clamped); result != RASTER_DONE)
        return result;
    shape = shapeAt(table, n);
    if (!shape)
        return RASTER_EMPTY_SHAPE;
    header = readShapeHeader(shape);
    return header.isEmpty() ? RASTER_EMPTY_SHAPE : RASTER_DONE;
}

/// Moves past one encoded shape row without drawing it; answers the next row's start.
const uint8_t* skipShapeRow(const uint8_t* p);

/// Walks the encoded rows p of a shape whose box's top-left lies at (bx, by), clipped to
/// the pane: run(line, lo, hi, colour) for the visible part of each run and
/// literal(line, lo, hi, src) for that of each literal, where line is the window row,
/// lo..hi the visible columns and src[i] the colour of column i.
/// Clip false: the caller has made sure the whole box lies inside the pane, and no
/// span is cut.
template <bool Clip = true, class Run, class Literal>
void forEachClippedSpan(const ClampedPane& pane, const uint8_t* p, int64_t bx, int64_t by, int64_t rows, Run run,
                        Literal literal)
{
    if constexpr (!Clip)
    {
        for (int64_t r = 0; r < rows; ++r)
        {
            uint8_t* line = pane.at(0, by + r);
            int64_t x = bx;
            for (;;)
            {
                const uint8_t b = *p++;
                if (b == SHAPE_END_OF_ROW)
                    break;
                if (b == SHAPE_SKIP)
                {
                    x += *p++;
                    continue;
                }
                const int count = b >> 1;
                if (b & 1)
                {
                    literal(line, x, x + count - 1, p - x);
                    p += count;
                }
                else
                    run(line, x, x + count - 1, *p++);
                x += count;
            }
        }
        return;
    }
    for (int64_t r = 0; r < rows; ++r)
    {
        const int64_t y = by + r;
        if (y > pane.bottom)
            return;
        if (y < pane.top)
        {
            p = skipShapeRow(p);
            continue;
        }
        uint8_t* line = pane.at(0, y);
        int64_t x = bx;
        for (;;)
        {
            if (x > pane.right)
            {
                p = skipShapeRow(p);
                break;
            }
            const uint8_t b = *p++;
            if (b == SHAPE_END_OF_ROW)
                break;
            if (b == SHAPE_SKIP)
            {
                x += *p++;
                continue;
            }
            const int count = b >> 1;
            const int64_t lo = x < pane.left ? pane.left : x;
            const int64_t hi = x + count - 1 > pane.right ? pane.right : x + count - 1;
            if (b & 1)
            {
                if (lo <= hi)
                    literal(line, lo, hi, p - x);
                p += count;
            }
            else
            {
                if (lo <= hi)
                    run(line, lo, hi, *p);
                ++p;
            }
            x += count;
        }
    }
}

/// Draws the rows of a validated, non-empty shape with its box's top-left at (bx, by)
/// in window coordinates, each pixel through translation when it is not null.
/// Answers RASTER_DONE or RASTER_OUTSIDE.
int drawShapeRows(const ClampedPane& pane, const uint8_t* shape, int64_t bx, int64_t by,
                  const uint8_t* translation);
