/// @file Small canvases and picture-to-shape helpers shared by the drawing tests.
#pragma once

#include "display/Raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

/// Picture characters: '.' is the transparent colour of the picture, '0'..'9' colours
/// 0..9, 'a'..'z' colours 10..35, '#' colour 255.
inline uint8_t pictureColour(char c, uint8_t transparent)
{
    if (c == '.')
        return transparent;
    if (c >= '0' && c <= '9')
        return uint8_t(c - '0');
    if (c >= 'a' && c <= 'z')
        return uint8_t(10 + c - 'a');
    return 255;
}

inline char colourChar(uint8_t v, uint8_t background)
{
    if (v == background)
        return '.';
    if (v <= 9)
        return char('0' + v);
    if (v <= 35)
        return char('a' + v - 10);
    if (v == 255)
        return '#';
    return '?';
}

/// A bitmap with its window and a pane over all of it; a border of guard pixels can be
/// checked for writes outside the pane.
struct Canvas
{
    int width, height;
    uint8_t background;
    std::vector<uint8_t> pixels;
    RasterWindow window;
    RasterPane pane;

    Canvas(int w, int h, uint8_t fill = 200)
        : width(w), height(h), background(fill), pixels(size_t(w) * h, fill)
    {
        window = RasterWindow{pixels.data(), w - 1, h - 1, 1, 1};
        pane = RasterPane{&window, 0, 0, w - 1, h - 1};
    }
    Canvas(const Canvas&) = delete;

    void clip(int x0, int y0, int x1, int y1) { pane = RasterPane{&window, x0, y0, x1, y1}; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }

    /// The canvas as picture rows, the background shown as '.'.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int y = 0; y < height; ++y)
        {
            std::string r;
            for (int x = 0; x < width; ++x)
                r += colourChar(at(x, y), background);
            out.push_back(r);
        }
        return out;
    }

    /// Puts picture rows at (x, y), each character through pictureColour.
    void paint(const std::vector<std::string>& picture, int x, int y, uint8_t transparent)
    {
        for (size_t r = 0; r < picture.size(); ++r)
            for (size_t c = 0; c < picture[r].size(); ++c)
                at(x + int(c), y + int(r)) = pictureColour(picture[r][c], transparent);
    }
};

/// Checks that a draw clipped to (x0, y0)..(x1, y1) left the pixels inside as the
/// unclipped draw has them and everything outside untouched.
inline ::testing::AssertionResult sameInsidePane(const Canvas& clipped, const Canvas& whole, int x0,
                                                 int y0, int x1, int y1)
{
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x)
        {
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            const uint8_t want = inside ? whole.at(x, y) : whole.background;
            if (clipped.at(x, y) != want)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << int(clipped.at(x, y)) << ", not "
                       << int(want);
        }
    return ::testing::AssertionSuccess();
}

/// Encodes picture rows (all of one length) as a one-shape table with the hot spot at
/// (hotX, hotY) of the picture.
inline std::vector<uint8_t> shapeFromPicture(const std::vector<std::string>& picture, int hotX,
                                             int hotY, uint8_t transparent = 0)
{
    const int w = picture.empty() ? 1 : int(picture[0].size());
    const int h = picture.empty() ? 1 : int(picture.size());
    Canvas source(w, h, transparent);
    source.paint(picture, 0, 0, transparent);
    const int size = rasterScanShape(&source.pane, transparent, hotX, hotY, nullptr, 0);
    std::vector<uint8_t> table(size_t(size > 0 ? size : 0));
    rasterScanShape(&source.pane, transparent, hotX, hotY, table.data(), table.size());
    return table;
}

/// The row bytes of a one-shape table (everything after the two heads).
inline std::vector<uint8_t> shapeRows(const std::vector<uint8_t>& table)
{
    return std::vector<uint8_t>(table.begin() + 40, table.end());
}

#include "display/ShapeTable.h"

#include <cstring>
#include <utility>

/// A block as in the master shape database: the directory, then each shape after its
/// frame header. Each shape is given as a one-shape table.
inline std::vector<uint8_t> masterBlock(
    const std::vector<std::pair<FrameHeader, std::vector<uint8_t>>>& frames)
{
    std::vector<uint8_t> block(8 + 8 * frames.size(), 0);
    std::memcpy(block.data(), "1.10", 4);
    shapePutI32(&block[4], int32_t(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        uint8_t head[FRAME_HEADER_SIZE];
        writeFrameHeader(head, frames[i].first);
        block.insert(block.end(), head, head + FRAME_HEADER_SIZE);
        shapePutI32(&block[8 + 8 * i], int32_t(block.size()));
        block.insert(block.end(), frames[i].second.begin() + 16, frames[i].second.end());
    }
    return block;
}
