/// @file Plain and translated shape draws, from a decoded copy when the shape has one, else
/// from its tokens with a no-clip fast path, and shape extents.
#include "display/Raster.h"
#include "display/RasterClip.h"
#include "display/RasterSpan.h"
#include "display/ShapeCache.h"
#include "display/ShapeTable.h"

#include <cstring>

namespace
{

// Shared by all translated draws; rasterSetTranslation overwrites it in place.
uint8_t translationTable[256] = {};

// Fills the table during static initialisation, so translated draws keep their colours until a
// table is set.
struct IdentityInit
{
    IdentityInit()
    {
        for (int i = 0; i < 256; ++i)
            translationTable[i] = uint8_t(i);
    }
} identityInit;

/// Writes count pixels of a run or a literal, through the table when one is given.
template <bool Translate>
inline void putRun(uint8_t* dst, uint8_t colour, int64_t count, const uint8_t* table)
{
    // A run needs one lookup for all its pixels. The table may be null when Translate is false, as
    // it is then not read.
    fillShort(dst, Translate ? table[colour] : colour, count);
}

template <bool Translate>
inline void putLiteral(uint8_t* dst, const uint8_t* src, int64_t count, const uint8_t* table)
{
    if constexpr (Translate)
    {
        for (int64_t i = 0; i < count; ++i)
            dst[i] = table[src[i]];
    }
    else
    {
        copyShort(dst, src, count);
    }
}

} // namespace

// Returns the first byte of the next row. The end marker and the skip are tested before the low
// bit, because they are special values of the same byte. Byte 10 is a run of 5 and steps over one
// colour; byte 11 is a literal of 5 and steps over five. There is no length limit, so the row must
// have its end marker.
const uint8_t* skipShapeRow(const uint8_t* p)
{
    for (;;)
    {
        const uint8_t b = *p++;
        if (b == SHAPE_END_OF_ROW)
            return p;
        if (b == SHAPE_SKIP)
            ++p;
        else
            p += (b & 1) ? (b >> 1) : 1;
    }
}

namespace
{

// Does no bounds tests, so the caller must have checked that the shape's whole box lies in the
// pane. The token pointer runs on from row to row, while dst is computed afresh for each, since a
// row may end before its right edge.
template <bool Translate>
void drawFast(const ClampedPane& pane, const uint8_t* p, int64_t bx, int64_t by, int64_t rows,
              const uint8_t* table)
{
    for (int64_t r = 0; r < rows; ++r)
    {
        uint8_t* dst = pane.at(bx, by + r);
        for (;;)
        {
            const uint8_t b = *p++;
            if (b == SHAPE_END_OF_ROW)
                break;
            if (b == SHAPE_SKIP)
            {
                // A skip only moves dst, so the pixels below stay as they are.
                dst += *p++;
                continue;
            }
            const int count = b >> 1;
            if (b & 1)
            {
                putLiteral<Translate>(dst, p, count, table);
                p += count;
            }
            else
            {
                putRun<Translate>(dst, *p++, count, table);
            }
            dst += count;
        }
    }
}

template <bool Translate>
void drawClipped(const ClampedPane& pane, const uint8_t* p, int64_t bx, int64_t by, int64_t rows,
                 const uint8_t* table)
{
    forEachClippedSpan(
        pane, p, bx, by, rows,
        [&](uint8_t* line, int64_t lo, int64_t hi, uint8_t colour) {
            // Both ends of a span are inclusive, hence the + 1.
            putRun<Translate>(line + lo, colour, hi - lo + 1, table);
        },
        [&](uint8_t* line, int64_t lo, int64_t hi, const uint8_t* src) {
            // The source is indexed by the same column as the line, so lo is added to both
            // pointers.
            putLiteral<Translate>(line + lo, src + lo, hi - lo + 1, table);
        });
}

// Tries the decoded copy first, then falls back to the tokens. The header is tested for emptiness
// before its extents are used to place the box.
int drawShapeAt(const RasterPane* pane, const void* table, int n, int x, int y, bool translate)
{
    ClampedPane clamped;
    if (int result = clampPane(pane, clamped); result != RASTER_DONE)
        return result;
    const uint8_t* shape = shapeAt(table, n);
    if (!shape)
        return RASTER_EMPTY_SHAPE;
    // A decoded copy holds what the header says; the copy of an empty shape is never made.
    if (const DecodedShape* decoded = decodedShape(shape, false))
        return drawDecodedShape(clamped, *decoded, int64_t(clamped.originX) + x + decoded->xmin,
                                int64_t(clamped.originY) + y + decoded->ymin, translate ? translationTable : nullptr);
    const ShapeHeader h = readShapeHeader(shape);
    if (h.isEmpty())
        return RASTER_EMPTY_SHAPE;
    const int64_t bx = int64_t(clamped.originX) + x + h.xmin;
    const int64_t by = int64_t(clamped.originY) + y + h.ymin;
    return drawShapeRows(clamped, shape, bx, by, translate ? translationTable : nullptr);
}

} // namespace

// Draws a shape whose box has its top left corner at (bx, by) in window coordinates; the hot spot
// must already be applied. The header must not be that of an empty shape, which is not tested
// here. A null translation draws the colours unchanged. The transform code also calls this, with
// its work buffer as the pane.
int drawShapeRows(const ClampedPane& pane, const uint8_t* shape, int64_t bx, int64_t by,
                  const uint8_t* translation)
{
    const ShapeHeader h = readShapeHeader(shape);
    // Right and bottom are inclusive: bx 27 and width 4 end at column 30.
    const int64_t right = bx + h.width() - 1;
    const int64_t bottom = by + h.height() - 1;
    if (right < pane.left || bx > pane.right || bottom < pane.top || by > pane.bottom)
        return RASTER_OUTSIDE;
    if (const DecodedShape* decoded = decodedShape(shape, false))
        return drawDecodedShape(pane, *decoded, bx, by, translation);
    const uint8_t* rows = shape + SHAPE_HEADER_SIZE;
    // One edge outside the pane is enough to need the clipped path.
    const bool inside = bx >= pane.left && right <= pane.right && by >= pane.top &&
                        bottom <= pane.bottom;
    if (inside)
    {
        if (translation)
            drawFast<true>(pane, rows, bx, by, h.height(), translation);
        else
            drawFast<false>(pane, rows, bx, by, h.height(), nullptr);
    }
    else
    {
        if (translation)
            drawClipped<true>(pane, rows, bx, by, h.height(), translation);
        else
            drawClipped<false>(pane, rows, bx, by, h.height(), nullptr);
    }
    return RASTER_DONE;
}

int rasterDrawShape(const RasterPane* pane, const void* table, int n, int x, int y)
{
    return drawShapeAt(pane, table, n, x, y, false);
}

int rasterDrawShapeTranslated(const RasterPane* pane, const void* table, int n, int x, int y)
{
    return drawShapeAt(pane, table, n, x, y, true);
}

// Copies 256 bytes, so the caller's table need not live on. Null keeps the current table.
void rasterSetTranslation(const uint8_t* table)
{
    if (table)
        std::memcpy(translationTable, table, sizeof translationTable);
}

// Gives out the live table, not a copy: a later rasterSetTranslation changes what the pointer
// shows.
const uint8_t* rasterTranslation()
{
    return translationTable;
}

int32_t rasterShapeSize(const void* table, int n)
{
    const uint8_t* shape = shapeAt(table, n);
    if (!shape)
        return 0;
    const ShapeHeader h = readShapeHeader(shape);
    // Width goes in the high 16 bits and height in the low: 20 by 10 gives 20 * 65536 + 10 =
    // 1310730.
    return int32_t((uint32_t(h.width()) << 16) | (uint32_t(h.height()) & 0xFFFF));
}

int32_t rasterShapeOrigin(const void* table, int n)
{
    const uint8_t* shape = shapeAt(table, n);
    if (!shape)
        return 0;
    const ShapeHeader h = readShapeHeader(shape);
    // The mask keeps the sign bits of a negative ymin out of the high half: -3 and -2 pack to
    // 0xFFFDFFFE, so each half must be read as signed 16 bits. A result of 0 is either a missing
    // shape or an origin at (0, 0).
    return int32_t((uint32_t(h.xmin) << 16) | (uint32_t(h.ymin) & 0xFFFF));
}
