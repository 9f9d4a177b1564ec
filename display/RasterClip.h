/// @file Shared helpers of the raster primitives: a pane clamped to its window.
#pragma once

#include "display/Raster.h"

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
int clampPane(const RasterPane* pane, ClampedPane& out);

struct ShapeHeader;

/// The common start of every shape draw: clamps the pane and finds shape n and its
/// header. Answers RASTER_DONE, a window or pane code, or RASTER_EMPTY_SHAPE for a
/// missing or empty shape.
int prepareShapeDraw(const RasterPane* pane, const void* table, int n, ClampedPane& clamped,
                     const uint8_t*& shape, ShapeHeader& header);

/// Moves past one encoded shape row without drawing it; answers the next row's start.
const uint8_t* skipShapeRow(const uint8_t* p);

/// Draws the rows of a validated, non-empty shape with its box's top-left at (bx, by)
/// in window coordinates, each pixel through translation when it is not null.
/// Answers RASTER_DONE or RASTER_OUTSIDE.
int drawShapeRows(const ClampedPane& pane, const uint8_t* shape, int64_t bx, int64_t by,
                  const uint8_t* translation);
