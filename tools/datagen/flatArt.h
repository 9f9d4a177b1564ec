/// @file Flat 8-bit drawing for full pictures and pointer images: filled polygons,
/// discs, thick lines, rims and a small block-letter font, all on exact pixel centres.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/canvas.h"

namespace datagen {

struct Bitmap
{
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Bitmap(int width, int height, uint8_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}

    uint8_t get(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    void set(int x, int y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    void rect(int x0, int y0, int x1, int y1, uint8_t c); ///< x1, y1 exclusive
    void polygon(const std::vector<Point>& pts, uint8_t c);
    void disc(double cx, double cy, double r, uint8_t c);
    void ring(double cx, double cy, double r, double width, uint8_t c);
    void line(double x0, double y0, double x1, double y1, double width, uint8_t c);
    /// Every pixel of colour `background` that touches (4-neighbour) one that is not
    /// becomes the rim colour.
    void rim(uint8_t background, uint8_t colour);
    /// Block letters (A-Z, 0-9, space) of 5 x 7 cells, each cell scale pixels.
    void text(int x, int y, const std::string& s, int scale, uint8_t c);
    static int textWidth(const std::string& s, int scale) { return int(s.size()) * 6 * scale - scale; }
};

} // namespace datagen
