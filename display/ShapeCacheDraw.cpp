/// @file Drawing from decoded shapes: in the wide form where the processor has it, else
/// spans copied or blended as words, translated byte by byte and silhouettes recoloured
/// pixel by pixel; rows and columns outside the pane are cut off span by span.
#include "display/RasterSpan.h"
#include "display/ShapeCacheParts.h"

namespace
{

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
    const DecodedSpan *it, *end;
    spansInRows(spans, clip, it, end);
    for (; it != end; ++it)
    {
        const int64_t lo = std::max<int64_t>(it->x, clip.firstColumn);
        const int64_t hi = std::min<int64_t>(int64_t(it->x) + it->length - 1, clip.lastColumn);
        if (lo <= hi)
            put(pane.at(bx + lo, by + it->row), it->data + uint32_t(lo - it->x), hi - lo + 1);
    }
}

/// -1 until the first draw asks; then whether decoded shapes draw in the wide form.
int wideSetting = -1;

} // namespace

bool wideShapeDraws()
{
    if (wideSetting < 0)
        wideSetting = wideFormSupported();
    return wideSetting != 0;
}

void setWideShapeDraws(bool on)
{
    wideSetting = on && wideFormSupported();
}

int drawDecodedShape(const ClampedPane& pane, const DecodedShape& shape, int64_t bx, int64_t by,
                     const uint8_t* translation)
{
    const BoxClip clip(pane, shape, bx, by);
    if (clip.empty())
        return RASTER_OUTSIDE;
    if (wideShapeDraws())
    {
        drawDecodedShapeWide(pane, shape, clip, bx, by, translation);
        return RASTER_DONE;
    }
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
        return RASTER_DONE;
    }
    forVisibleSpans(pane, clip, shape.solid, bx, by, [&](uint8_t* dst, uint32_t data, int64_t count) {
        copyShort(dst, pixels + data, count);
    });
    forVisibleSpans(pane, clip, shape.masked, bx, by, [&](uint8_t* dst, uint32_t data, int64_t count) {
        blendShort(dst, pixels + data, masks + data, count);
    });
    return RASTER_DONE;
}

void remapDecodedShape(const ClampedPane& pane, const DecodedShape& shape, int64_t bx, int64_t by,
                       const uint8_t* remap)
{
    const BoxClip clip(pane, shape, bx, by);
    if (clip.empty())
        return;
    if (wideShapeDraws())
    {
        remapDecodedShapeWide(pane, shape, clip, bx, by, remap);
        return;
    }
    const uint16_t* covers = shape.covers.data();
    const uint32_t* rows = shape.coverRows.data();
    for (int64_t r = clip.firstRow; r <= clip.lastRow; ++r)
    {
        const uint32_t first = rows[r], last = rows[r + 1];
        if (!clip.cuts)
        {
            // Four at a time: the pixels are apart, so their loads need not wait for the
            // stores before them.
            uint8_t* line = pane.at(bx, by + r);
            uint32_t k = first;
            for (; k + 4 <= last; k += 4)
            {
                uint8_t* p0 = line + covers[k];
                uint8_t* p1 = line + covers[k + 1];
                uint8_t* p2 = line + covers[k + 2];
                uint8_t* p3 = line + covers[k + 3];
                const uint8_t v0 = remap[*p0], v1 = remap[*p1], v2 = remap[*p2], v3 = remap[*p3];
                *p0 = v0, *p1 = v1, *p2 = v2, *p3 = v3;
            }
            for (; k < last; ++k)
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
