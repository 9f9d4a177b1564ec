/// @file The shape encoder: the raster scanner over a picture, and table assembly.
#include "tools/shape_encoder/ShapeEncoder.h"

#include "display/Raster.h"

#include <cstring>

std::vector<uint8_t> encodeShape(const ShapePicture& p)
{
    if (!p.pixels || p.width <= 0 || p.height <= 0 || p.pitch < p.width)
        return {};
    // The scanner only reads the picture.
    RasterWindow window{const_cast<uint8_t*>(p.pixels), p.pitch - 1, p.height - 1, 1, 1};
    // Bounds are inclusive. With width 5 and pitch 8 the window spans columns 0..7 and the pane
    // 0..4, which keeps the row padding out of the shape.
    const RasterPane pane{&window, 0, 0, p.width - 1, p.height - 1};
    // The first scan has no buffer and only gives the size; the second must get the same
    // arguments, as its buffer is exactly that long.
    const int size = rasterScanShape(&pane, p.transparent, p.hotX, p.hotY, nullptr, 0);
    if (size <= SHAPE_TABLE_HEAD_SIZE)
        return {};
    std::vector<uint8_t> table(static_cast<size_t>(size));
    rasterScanShape(&pane, p.transparent, p.hotX, p.hotY, table.data(), table.size());
    return std::vector<uint8_t>(table.begin() + SHAPE_TABLE_HEAD_SIZE, table.end());
}

FrameHeader pictureFrameHeader(const ShapePicture& p)
{
    FrameHeader f;
    f.w = int16_t(p.width);
    f.h = int16_t(p.height);
    f.hx = int16_t(p.hotX);
    f.hy = int16_t(p.hotY);
    return f;
}

// Both vectors grow together, so the number returned finds the shape, its header and its directory
// entry. The header is kept even when the table is written without them.
int ShapeTableWriter::add(const std::vector<uint8_t>& shape, const FrameHeader& header)
{
    shapes_.push_back(shape);
    headers_.push_back(header);
    return int(shapes_.size()) - 1;
}

std::vector<uint8_t> ShapeTableWriter::bytes() const
{
    const size_t n = shapes_.size();
    std::vector<uint8_t> out(SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * n, 0);
    std::memcpy(out.data(), SHAPE_TABLE_MARKER, sizeof SHAPE_TABLE_MARKER);
    shapePutI32(&out[4], int32_t(n));
    for (size_t i = 0; i < n; ++i)
    {
        if (frameHeaders_)
        {
            uint8_t head[FRAME_HEADER_SIZE];
            writeFrameHeader(head, headers_[i]);
            out.insert(out.end(), head, head + FRAME_HEADER_SIZE);
        }
        // The offset is taken after the frame header is appended, so it points at the shape with
        // its header just before it. Without headers, shapes of 10 and 20 bytes behind a directory
        // ending at D get offsets D and D + 10.
        shapePutI32(&out[SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * i], int32_t(out.size()));
        out.insert(out.end(), shapes_[i].begin(), shapes_[i].end());
    }
    return out;
}
