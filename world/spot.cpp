/// @file The spot grid.
#include "world/spot.h"

#include <algorithm>
#include <cstring>

uint8_t Spot::grid[256 * 256];

namespace
{

int clampBound(int v)
{
    return std::clamp(v, 1, 255);
}

} // namespace

void Spot::init()
{
    clear();
}

void Spot::clear()
{
    std::memset(grid, 0, sizeof grid);
}

void Spot::exit()
{
}

namespace
{

/// Folds the bytes of the tiles x1..x2 by y1..y2 (bounds clamped to 1..255) into start.
template <class Op>
int foldRect(int x1, int y1, int x2, int y2, int start, Op op)
{
    x1 = clampBound(x1);
    y1 = clampBound(y1);
    x2 = clampBound(x2);
    y2 = clampBound(y2);
    int bits = start;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            bits = op(bits, Spot::grid[y * 256 + x]);
    return bits;
}

} // namespace

int Spot::orRect(int x1, int y1, int x2, int y2)
{
    return foldRect(x1, y1, x2, y2, 0, [](int bits, uint8_t b) { return bits | b; });
}

int Spot::andRect(int x1, int y1, int x2, int y2)
{
    return foldRect(x1, y1, x2, y2, 0xFFFF, [](int bits, uint8_t b) { return bits & b; });
}
