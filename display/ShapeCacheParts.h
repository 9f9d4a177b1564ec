/// @file What the two drawing forms of decoded shapes share: the part of a box inside the
/// pane, the spans of its rows, and the wide form's entry points.
#pragma once

#include "display/ShapeCache.h"

#include <algorithm>

/// The rows and columns of a shape's box that lie inside the pane, in box coordinates,
/// and whether any part of the box does not.
struct BoxClip
{
    int64_t firstRow, lastRow, firstColumn, lastColumn;
    bool cuts;

    BoxClip(const ClampedPane& pane, const DecodedShape& shape, int64_t bx, int64_t by)
    {
        firstRow = std::max<int64_t>(0, pane.top - by);
        lastRow = std::min<int64_t>(shape.height - 1, pane.bottom - by);
        firstColumn = std::max<int64_t>(0, pane.left - bx);
        lastColumn = std::min<int64_t>(shape.width - 1, pane.right - bx);
        cuts = firstRow > 0 || lastRow < shape.height - 1 || firstColumn > 0 || lastColumn < shape.width - 1;
    }
    bool empty() const { return firstRow > lastRow || firstColumn > lastColumn; }
};

/// The spans of an ordered list that lie in the clip's rows, as [first, last).
inline void spansInRows(const std::vector<DecodedSpan>& spans, const BoxClip& clip, const DecodedSpan*& first,
                        const DecodedSpan*& last)
{
    first = spans.data();
    last = spans.data() + spans.size();
    if (!clip.cuts)
        return;
    first = std::lower_bound(first, last, clip.firstRow, [](const DecodedSpan& s, int64_t row) { return s.row < row; });
    last = std::upper_bound(first, last, clip.lastRow, [](int64_t row, const DecodedSpan& s) { return row < s.row; });
}

/// Whether this processor has the masked loads and stores and byte permutes of the wide form.
bool wideFormSupported();
/// The wide forms of drawDecodedShape and remapDecodedShape, for a clip that is not
/// empty and a shape whose chunks are made.
void drawDecodedShapeWide(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx,
                          int64_t by, const uint8_t* translation);
void remapDecodedShapeWide(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx,
                           int64_t by, const uint8_t* remap);
