/// @file The master shape database's layout: all block heads, then per block its frame
/// headers with their shapes, each shape four-byte aligned.
#include "tools/datagen/shapeDatabase.h"

#include <cstring>

#include "display/ShapeTable.h"
#include "tools/shape_encoder/ShapeEncoder.h"

namespace datagen {

// Describes the picture to the global encodeShape, which the leading :: selects. The source only
// borrows the picture's pixel buffer, so the picture has to stay alive and unchanged during the
// call. Rows are packed without gaps, hence a pitch equal to the width.
std::vector<uint8_t> encodeShape(const Picture& picture)
{
    ShapePicture source;
    source.pixels = picture.pixels.data();
    source.width = picture.w;
    source.height = picture.h;
    source.pitch = picture.w;
    source.transparent = TRANSPARENT_INDEX;
    source.hotX = picture.hx;
    source.hotY = picture.hy;
    return ::encodeShape(source);
}

namespace {

// Gives the same measures twice, in tile units and in pixels. The cast to float comes before the
// division so that fractions survive: half a tile's width becomes 0.5, not 0. The pixel copies are
// narrowed to 16 bits.
FrameHeader frameHeaderOf(const Picture& p)
{
    FrameHeader h;
    h.tileW = float(p.w) / TILE_W;
    h.tileH = float(p.h) / TILE_H;
    h.tileHotX = float(p.hx) / TILE_W;
    h.tileHotY = float(p.hy) / TILE_H;
    h.tileOffX = float(p.wx) / TILE_W;
    h.tileOffY = float(p.wy) / TILE_H;
    h.w = int16_t(p.w);
    h.h = int16_t(p.h);
    h.hx = int16_t(p.hx);
    h.hy = int16_t(p.hy);
    h.wx = int16_t(p.wx);
    h.wy = int16_t(p.wy);
    return h;
}

// Overwrites four bytes in place and never grows the buffer, so the bytes at that offset must
// already exist.
void putI32(std::vector<uint8_t>& out, size_t at, int32_t v)
{
    shapePutI32(out.data() + at, v);
}

} // namespace

std::vector<uint8_t> buildShapeDatabase(const std::vector<std::vector<Picture>>& blocks,
                                        std::vector<std::string>& errors)
{
    std::vector<uint8_t> out;
    std::vector<size_t> headAt;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        size_t headSize = SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * blocks[b].size();
        // The head's size in four-byte words is the distance from this marker to the next one. The
        // last block is exempt because no marker follows its head. An error is recorded, but
        // building goes on.
        if (b + 1 < blocks.size() && headSize / 4 >= MARKER_SEARCH_WORDS)
            errors.push_back("shape block " + std::to_string(b) + " has too many frames for the marker search");
        // Offsets are kept instead of pointers because later growth may move the buffer.
        headAt.push_back(out.size());
        out.resize(out.size() + headSize, 0);
        std::memcpy(out.data() + headAt.back(), SHAPE_TABLE_MARKER, 4);
        putI32(out, headAt.back() + 4, int32_t(blocks[b].size()));
    }
    for (size_t b = 0; b < blocks.size(); ++b)
        for (size_t n = 0; n < blocks[b].size(); ++n)
        {
            std::vector<uint8_t> shape = encodeShape(blocks[b][n]);
            if (shape.empty())
            {
                // The skipped frame keeps its slot, whose directory entry stays zero from the
                // resize above, so the numbers of later frames don't shift.
                errors.push_back("shape block " + std::to_string(b) + " frame " + std::to_string(n) + " did not encode");
                continue;
            }
            size_t at = out.size();
            out.resize(at + FRAME_HEADER_SIZE);
            writeFrameHeader(out.data() + at, frameHeaderOf(blocks[b][n]));
            size_t shapeAt = out.size();
            out.insert(out.end(), shape.begin(), shape.end());
            while (out.size() % 4) out.push_back(0);
            size_t entry = headAt[b] + SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * n;
            // The entry points at the shape, not at its frame header, which lies FRAME_HEADER_SIZE
            // bytes before it. Offsets count from the block's own head: a head at 100 and a shape
            // at 1000 store 900.
            putI32(out, entry, int32_t(shapeAt - headAt[b]));
            putI32(out, entry + 4, 0);
        }
    return out;
}

} // namespace datagen
