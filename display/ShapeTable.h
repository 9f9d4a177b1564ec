/// @file Run-length shape tables (marker "1.10"): byte layout, field access and the
/// load-time validator that every stored table passes before anything draws it.
#pragma once

#include <cstddef>
#include <cstdint>

/// The four marker bytes at the start of every table.
inline constexpr char SHAPE_TABLE_MARKER[4] = {'1', '.', '1', '0'};
/// Marker, count and one directory entry: the head of a table made for one picture.
inline constexpr int SHAPE_TABLE_HEAD_SIZE = 16;
inline constexpr int SHAPE_DIRECTORY_START = 8;
inline constexpr int SHAPE_DIRECTORY_ENTRY = 8;
inline constexpr int SHAPE_HEADER_SIZE = 24;
/// Bytes in front of every shape header of the master shape database.
inline constexpr int FRAME_HEADER_SIZE = 36;

/// Row tokens: 0 ends a row, 1 n skips n pixels, an even byte 2c is a run of c pixels
/// of the following colour, an odd byte 2c + 1 a literal of the c following pixels.
inline constexpr uint8_t SHAPE_END_OF_ROW = 0x00;
inline constexpr uint8_t SHAPE_SKIP = 0x01;
inline constexpr int SHAPE_MAX_TOKEN = 127;
inline constexpr int SHAPE_MAX_SKIP = 255;

/// The 24-byte shape header; extents are inclusive and relative to the hot spot.
struct ShapeHeader
{
    uint16_t boundsH = 0; ///< height - 1 of the scanned rectangle
    uint16_t boundsW = 0; ///< width - 1 of the scanned rectangle
    int16_t originY = 0;  ///< hot spot relative to the scanned rectangle
    int16_t originX = 0;
    int32_t xmin = 0;
    int32_t ymin = 0;
    int32_t xmax = 0;
    int32_t ymax = 0;

    bool isEmpty() const { return xmax < xmin || ymax < ymin; }
    int64_t width() const { return int64_t(xmax) - xmin + 1; }
    int64_t height() const { return int64_t(ymax) - ymin + 1; }
};

/// The 36 bytes in front of each shape of the master shape database.
struct FrameHeader
{
    float tileW = 0, tileH = 0;       ///< the frame's box on the board, in tiles
    float tileHotX = 0, tileHotY = 0; ///< box left/top = position - these
    float tileOffX = 0, tileOffY = 0; ///< a board point of the frame relative to the position
    int16_t w = 0, h = 0;             ///< picture size in pixels
    int16_t hx = 0, hy = 0;           ///< hot spot from the picture's top-left
    int16_t wx = 0, wy = 0;           ///< secondary point relative to the hot spot; 0 = none
};

/// Little-endian field access (tables may sit at any alignment).
inline uint16_t shapeU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline int32_t shapeI32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                   (uint32_t(p[3]) << 24));
}
void shapePutU16(uint8_t* p, uint16_t v);
void shapePutI32(uint8_t* p, int32_t v);

/// Number of shapes of a table (no check of the marker).
inline int32_t shapeTableCount(const void* table)
{
    return shapeI32(static_cast<const uint8_t*>(table) + 4);
}

/// The header of shape n, or null when n is not in the directory.
inline const uint8_t* shapeAt(const void* table, int n)
{
    if (!table || n < 0 || n >= shapeTableCount(table))
        return nullptr;
    const uint8_t* base = static_cast<const uint8_t*>(table);
    return base + shapeI32(base + SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * n);
}

/// Inline, since every draw reads a header: built in registers, the fields are not
/// stored piecemeal and then read back whole.
inline ShapeHeader readShapeHeader(const uint8_t* shape)
{
    ShapeHeader h;
    h.boundsH = shapeU16(shape);
    h.boundsW = shapeU16(shape + 2);
    h.originY = int16_t(shapeU16(shape + 4));
    h.originX = int16_t(shapeU16(shape + 6));
    h.xmin = shapeI32(shape + 8);
    h.ymin = shapeI32(shape + 12);
    h.xmax = shapeI32(shape + 16);
    h.ymax = shapeI32(shape + 20);
    return h;
}
void writeShapeHeader(uint8_t* out, const ShapeHeader& header);

/// The frame header in front of shape n of a master database block (the block must have
/// been validated with frame headers); a zero record when n is not in the directory.
FrameHeader readFrameHeader(const void* table, int n);
void writeFrameHeader(uint8_t* out, const FrameHeader& header);

/// Header values of a shape with no visible pixel scanned with the hot spot at
/// (hotX, hotY) of the picture: minima 0x7FFFFFFF - hot, maxima 0x80000001 - hot, in
/// two's complement, where that gives an empty box (hot 0 or 1); other hot spots get
/// the values of hot 0, so that every draw sees an empty box and reads no rows.
ShapeHeader emptyShapeExtents(int32_t hotX, int32_t hotY);

/// Checks one shape (header and rows) that must lie within size bytes: every token
/// inside the block, every row inside the header's width, the row count decoded.
/// Answers the number of bytes the shape uses, or 0 when it is malformed.
size_t validateShape(const uint8_t* shape, size_t size);

/// Checks a whole table of size bytes before anything draws from it: the marker, the
/// directory inside the block, every offset inside it (with room for a frame header in
/// front when frameHeaders is set) and every shape by validateShape. A bad table gets
/// one trace line naming what (a file name) and the fault, and the answer false.
bool validateShapeTable(const void* table, size_t size, bool frameHeaders, const char* what);
