/// @file The shape encoder of the data tools: 8-bit pictures with a transparent colour
/// turned into run-length shapes, and whole shape tables (with or without frame headers).
#pragma once

#include "display/ShapeTable.h"

#include <cstdint>
#include <vector>

/// An 8-bit picture: rows pitch bytes apart, a transparent colour, a hot spot relative
/// to the picture's top-left pixel.
struct ShapePicture
{
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int transparent = 255;
    int hotX = 0;
    int hotY = 0;
};

/// The shape of a picture: the 24-byte header and its rows (no table head). Empty when
/// the picture has no pixels.
std::vector<uint8_t> encodeShape(const ShapePicture& picture);

/// The frame header values a picture gives by itself (w, h, hx, hy); the board values
/// are the caller's.
FrameHeader pictureFrameHeader(const ShapePicture& picture);

/// Collects shapes into one table: the marker, the count, the directory, then each
/// shape, behind its frame header when the table has them.
class ShapeTableWriter
{
public:
    explicit ShapeTableWriter(bool frameHeaders) : frameHeaders_(frameHeaders) {}

    /// Adds a shape (as encodeShape gives it); answers its number.
    int add(const std::vector<uint8_t>& shape, const FrameHeader& header = FrameHeader{});
    int count() const { return int(shapes_.size()); }
    /// The whole table.
    std::vector<uint8_t> bytes() const;

private:
    bool frameHeaders_;
    std::vector<std::vector<uint8_t>> shapes_;
    std::vector<FrameHeader> headers_;
};
