/// @file The spot grid: one byte of flags per board tile telling what covers it.
#pragma once

#include <cstdint>

/// Spot bit of the inner tiles of a structure's footprint.
inline constexpr uint8_t spotSTRUCTURE_INNER = 0x08;

/// The 256 x 256 spot grid, row after row (y * 256 + x).
struct Spot
{
    /// Allocates and clears the grid (once, at start-up).
    static void init();
    /// Zeroes the grid (game reset).
    static void clear();
    static void exit();

    /// The byte of tile (x, y); 0 off the board.
    static uint8_t get(int x, int y)
    {
        return (x >= 0 && x < 256 && y >= 0 && y < 256) ? grid[y * 256 + x] : 0;
    }
    /// ORs bits into tile (x, y); nothing off the board.
    static void orBits(int x, int y, uint8_t bits)
    {
        if (x >= 0 && x < 256 && y >= 0 && y < 256)
            grid[y * 256 + x] |= bits;
    }
    /// Clears bits of tile (x, y); nothing off the board.
    static void clearBits(int x, int y, uint8_t bits)
    {
        if (x >= 0 && x < 256 && y >= 0 && y < 256)
            grid[y * 256 + x] &= static_cast<uint8_t>(~bits);
    }

    /// OR of the tiles x1..x2 by y1..y2 (inclusive, each bound clamped to 1..255);
    /// 0 when y2 < y1.
    static int orRect(int x1, int y1, int x2, int y2);
    /// AND of the same tiles starting from 0xFFFF; 0xFFFF when y2 < y1.
    static int andRect(int x1, int y1, int x2, int y2);

    static uint8_t grid[256 * 256];
};
