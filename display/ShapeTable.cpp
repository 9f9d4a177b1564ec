/// @file Shape table field access and the load-time validator.
#include "display/ShapeTable.h"

#include "core/trace.h"

#include <cstring>

// Moves shape and frame headers between structs and table bytes, and checks a loaded table before
// its offsets and run tokens are relied on. Floats travel as their bit patterns through the 32-bit
// integer helpers, and the writers emit the low byte first whatever the host's byte order.
// validateShapeTable checks the marker and directory, then hands each shape, with the bytes left
// up to the table's end, to validateShape, which walks the tokens without drawing.
void shapePutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void shapePutI32(uint8_t* p, int32_t v)
{
    // Shifting the unsigned copy keeps negative values well defined: -2 is written as FE FF FF FF.
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

// Fills 24 bytes at out. The order is uneven: bounds and origin go height or y first, the extents
// x first.
void writeShapeHeader(uint8_t* out, const ShapeHeader& h)
{
    shapePutU16(out, h.boundsH);
    shapePutU16(out + 2, h.boundsW);
    shapePutU16(out + 4, uint16_t(h.originY));
    shapePutU16(out + 6, uint16_t(h.originX));
    shapePutI32(out + 8, h.xmin);
    shapePutI32(out + 12, h.ymin);
    shapePutI32(out + 16, h.xmax);
    shapePutI32(out + 20, h.ymax);
}

namespace
{

float readFloat(const uint8_t* p)
{
    uint32_t u = uint32_t(shapeI32(p));
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

void putFloat(uint8_t* p, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    shapePutI32(p, int32_t(u));
}

} // namespace

// Answers a default-constructed header when shapeAt finds no shape.
FrameHeader readFrameHeader(const void* table, int n)
{
    FrameHeader f;
    const uint8_t* shape = shapeAt(table, n);
    if (!shape)
        return f;
    // The frame header ends where the shape header begins, so the table must have been built with
    // frame headers; nothing here can tell whether it was.
    const uint8_t* p = shape - FRAME_HEADER_SIZE;
    f.tileW = readFloat(p);
    f.tileH = readFloat(p + 4);
    f.tileHotX = readFloat(p + 8);
    f.tileHotY = readFloat(p + 12);
    f.tileOffX = readFloat(p + 16);
    f.tileOffY = readFloat(p + 20);
    // The cast restores the sign: stored FFFF becomes -1.
    f.w = int16_t(shapeU16(p + 24));
    f.h = int16_t(shapeU16(p + 26));
    f.hx = int16_t(shapeU16(p + 28));
    f.hy = int16_t(shapeU16(p + 30));
    f.wx = int16_t(shapeU16(p + 32));
    f.wy = int16_t(shapeU16(p + 34));
    return f;
}

void writeFrameHeader(uint8_t* out, const FrameHeader& f)
{
    putFloat(out, f.tileW);
    putFloat(out + 4, f.tileH);
    putFloat(out + 8, f.tileHotX);
    putFloat(out + 12, f.tileHotY);
    putFloat(out + 16, f.tileOffX);
    putFloat(out + 20, f.tileOffY);
    shapePutU16(out + 24, uint16_t(f.w));
    shapePutU16(out + 26, uint16_t(f.h));
    shapePutU16(out + 28, uint16_t(f.hx));
    shapePutU16(out + 30, uint16_t(f.hy));
    shapePutU16(out + 32, uint16_t(f.wx));
    shapePutU16(out + 34, uint16_t(f.wy));
}

ShapeHeader emptyShapeExtents(int32_t hotX, int32_t hotY)
{
    // Unsigned arithmetic: the signed form overflows. The wrapped values form an empty
    // box only for a hot spot coordinate of 0 or 1; otherwise (xmax >= xmin) the box
    // would claim rows that were never written, so that coordinate keeps the bare
    // marker values.
    auto minimum = [](int32_t hot) { return int32_t(0x7FFFFFFFu - uint32_t(hot)); };
    auto maximum = [](int32_t hot) { return int32_t(0x80000001u - uint32_t(hot)); };
    ShapeHeader h;
    h.xmin = minimum(hotX);
    h.xmax = maximum(hotX);
    // With hot spot 2 the minimum is 0x7FFFFFFD and the maximum wraps to 0x7FFFFFFF, which is no
    // longer empty, so the values for 0 are used.
    if (h.xmax >= h.xmin)
    {
        h.xmin = minimum(0);
        h.xmax = maximum(0);
    }
    h.ymin = minimum(hotY);
    h.ymax = maximum(hotY);
    if (h.ymax >= h.ymin)
    {
        h.ymin = minimum(0);
        h.ymax = maximum(0);
    }
    return h;
}

// Answers the bytes used, header included, or 0 for damage; an empty shape still counts its
// header, so it never looks damaged.
size_t validateShape(const uint8_t* shape, size_t size)
{
    if (!shape || size < size_t(SHAPE_HEADER_SIZE))
        return 0;
    ShapeHeader h = readShapeHeader(shape);
    if (h.isEmpty())
        return SHAPE_HEADER_SIZE;
    const int64_t width = h.width();
    const int64_t rows = h.height();
    size_t at = SHAPE_HEADER_SIZE;
    for (int64_t r = 0; r < rows; ++r)
    {
        int64_t column = 0;
        for (;;)
        {
            if (at >= size)
                return 0;
            const uint8_t b = shape[at++];
            if (b == SHAPE_END_OF_ROW)
                break;
            size_t payload;
            int64_t pixels;
            if (b == SHAPE_SKIP)
            {
                if (at >= size)
                    return 0;
                pixels = shape[at];
                payload = 1;
            }
            else
            {
                pixels = b >> 1;
                // In this branch 7 means three pixels with three colour bytes, 6 three pixels
                // sharing one.
                payload = (b & 1) ? size_t(pixels) : 1;
            }
            // Since at never exceeds size, the subtraction cannot wrap.
            if (payload > size - at)
                return 0;
            at += payload;
            column += pixels;
            // A row may end short of the width but not run past it.
            if (column > width)
                return 0;
        }
    }
    return at;
}

bool validateShapeTable(const void* table, size_t size, bool frameHeaders, const char* what)
{
    const uint8_t* base = static_cast<const uint8_t*>(table);
    const char* name = what ? what : "shape table";
    if (!base || size < size_t(SHAPE_DIRECTORY_START) ||
        std::memcmp(base, SHAPE_TABLE_MARKER, sizeof SHAPE_TABLE_MARKER) != 0)
    {
        trace(9, "Bad shape table %s: no \"1.10\" marker\n", name);
        return false;
    }
    const int32_t count = shapeTableCount(base);
    // Widened to 64 bits so that a huge count cannot overflow and slip past the size test.
    const int64_t directoryEnd = SHAPE_DIRECTORY_START + int64_t(SHAPE_DIRECTORY_ENTRY) * count;
    if (count < 0 || directoryEnd > int64_t(size))
    {
        trace(9, "Bad shape table %s: %d shapes do not fit into %d bytes\n", name, count,
              int64_t(size));
        return false;
    }
    // Leaves room for the first frame header, so that readFrameHeader's step back stays clear of
    // the directory.
    const int64_t firstShape = directoryEnd + (frameHeaders ? FRAME_HEADER_SIZE : 0);
    for (int32_t n = 0; n < count; ++n)
    {
        const int64_t offset = shapeI32(base + SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * n);
        // The range tests come first, because the pointer and remaining size passed on are only
        // meaningful for an offset inside the table.
        if (offset < firstShape || offset >= int64_t(size) ||
            validateShape(base + offset, size - size_t(offset)) == 0)
        {
            trace(9, "Bad shape table %s: shape %d at offset %d is damaged\n", name, n, offset);
            return false;
        }
    }
    return true;
}
