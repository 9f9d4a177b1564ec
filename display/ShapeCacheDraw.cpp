/// @file Drawing from decoded shapes: spans copied or blended as words, translated byte
/// by byte, silhouettes recoloured pixel by pixel; rows and columns outside the pane are
/// cut off span by span.
#include "display/RasterSpan.h"
#include "display/ShapeCache.h"

#include <algorithm>

namespace
{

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
};

/// put(destination, data, count) for the visible part of every span.
template <class Put>
void forVisibleSpans(const ClampedPane& pane, const BoxClip& clip, const std::vector<DecodedSpan>& spans,
                     int64_t bx, int64_t by, Put put)
{
    if (!clip.cuts)
    {
        uint8_t* origin = pane.at(bx, by);
        for (const DecodedSpan& s : spans)
            put(origin + s.row * pane.pitch + s.x, s.data, int64_t(s.length));
        return;
    }
    auto it = std::lower_bound(spans.begin(), spans.end(), clip.firstRow,
                               [](const DecodedSpan& s, int64_t row) { return s.row < row; });
    for (; it != spans.end() && it->row <= clip.lastRow; ++it)
    {
        const int64_t lo = std::max<int64_t>(it->x, clip.firstColumn);
        const int64_t hi = std::min<int64_t>(int64_t(it->x) + it->length - 1, clip.lastColumn);
        if (lo <= hi)
            put(pane.at(bx + lo, by + it->row), it->data + uint32_t(lo - it->x), hi - lo + 1);
    }
}

} // namespace

void drawDecodedShape(const ClampedPane& pane, const DecodedShape& shape, int64_t bx, int64_t by,
                      const uint8_t* translation)
{
    const BoxClip clip(pane, shape, bx, by);
    if (clip.firstRow > clip.lastRow || clip.firstColumn > clip.lastColumn)
        return;
    const uint8_t* pixels = shape.pixels.data();
    const uint8_t* masks = shape.masks.data();
    if (translation)
    {
        forVisibleSpans(pane, clip, shape.solid, bx, by, [&](uint8_t* dst, uint32_t data, int64_t count) {
            const uint8_t* src = pixels + data;
            for (int64_t i = 0; i < count; ++i)
                dst[i] = translation[src[i]];
        });
        forVisibleSpans(pane, clip, shape.masked, bx, by, [&](uint8_t* dst, uint32_t data, int64_t count) {
            const uint8_t* src = pixels + data;
            const uint8_t* mask = masks + data;
            for (int64_t i = 0; i < count; ++i)
                dst[i] = uint8_t((dst[i] & ~mask[i]) | (translation[src[i]] & mask[i]));
        });
        return;
    }
    forVisibleSpans(pane, clip, shape.solid, bx, by, [&](uint8_t* dst, uint32_t data, int64_t count) {
        copyShort(dst, pixels + data, count);
    });
    forVisibleSpans(pane, clip, shape.masked, bx, by, [&](uint8_t* dst, uint32_t data, int64_t count) {
        blendShort(dst, pixels + data, masks + data, count);
    });
}

void remapDecodedShape(const ClampedPane& pane, const DecodedShape& shape, int64_t bx, int64_t by,
                       const uint8_t* remap)
{
    const BoxClip clip(pane, shape, bx, by);
    if (clip.firstRow > clip.lastRow || clip.firstColumn > clip.lastColumn)
        return;
    const uint16_t* covers = shape.covers.data();
    const uint32_t* rows = shape.coverRows.data();
    for (int64_t r = clip.firstRow; r <= clip.lastRow; ++r)
    {
        const uint32_t first = rows[r], last = rows[r + 1];
        if (!clip.cuts)
        {
            uint8_t* line = pane.at(bx, by + r);
            for (uint32_t k = first; k < last; ++k)
            {
                uint8_t* p = line + covers[k];
                *p = remap[*p];
            }
            continue;
        }
        uint8_t* line = pane.at(0, by + r);
        for (uint32_t k = first; k < last; ++k)
        {
            const int64_t c = covers[k];
            if (c < clip.firstColumn || c > clip.lastColumn)
                continue;
            uint8_t* p = line + (bx + c);
            *p = remap[*p];
        }
    }
}
