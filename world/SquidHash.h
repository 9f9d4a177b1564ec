/// @file The squid hash: every squid in the world sits in one chain of a grid of cells
/// at one of four cell sizes; level 0 (one-tile cells) is the sid grid of island and
/// bridge pieces.
#pragma once

#include <cstdint>

#include "world/BoardCoord.h"

class MainSquid;

inline constexpr int HASH_LEVEL_COUNT = 4;

/// One level of the hash: its cell size and cells per row.
struct SquidHashLevel
{
    int level = 2;
    int cellSize = 4;
    int cellsPerRow = 64;

    /// The default level 2.
    void init() { setLevel(2); }
    void setLevel(int n);
};

class SquidHash
{
public:
    static constexpr int CELL_SIZES[HASH_LEVEL_COUNT] = {1, 2, 4, 16};

    /// Allocates (once) and clears every level; the current level returns to 2.
    static void init();
    /// Clears every level (game reset).
    static void reinit();

    static int cellSize(int level) { return CELL_SIZES[level]; }
    static int cellsPerRow(int level) { return 256 / CELL_SIZES[level]; }

    /// The head of the chain of the cell holding point (x, y) at a level; a point off the
    /// board takes the nearest cell.
    static uint16_t& cellFor(float x, float y, int level);
    /// A cell by its indexes at a level; indexes outside the grid are reported and give
    /// a scratch cell that no chain uses. Inline, since the renderer's lists walk every
    /// cell of the view each frame.
    static uint16_t& getCell(int cx, int cy, int level)
    {
        if (level >= 0 && level < HASH_LEVEL_COUNT && levels[0])
        {
            const int n = cellsPerRow(level);
            if (cx >= 0 && cx < n && cy >= 0 && cy < n)
                return levels[level][cy * n + cx];
        }
        return checkedCell(cx, cy, level);
    }
    /// The same at the current level.
    static uint16_t& cellAt(int cx, int cy) { return getCell(cx, cy, current.level); }

    /// Origin of the cell of a point at the current level or a given one.
    static BoardCoord cellOrigin(float x, float y) { return cellOrigin(x, y, current.level); }
    static BoardCoord cellOrigin(float x, float y, int level);
    static BoardCoord cellFarCorner(float x, float y) { return cellFarCorner(x, y, current.level); }
    static BoardCoord cellFarCorner(float x, float y, int level);

    /// Puts a squid at the head of its cell's chain at its stored hash level.
    static void insert(MainSquid& squid);
    /// Unlinks a squid from the first chain (levels 0..3 at its position) that holds it;
    /// answers whether it was found.
    static bool remove(MainSquid& squid);

    static SquidHashLevel current;

private:
    /// getCell where the grid is not made yet or an index is outside it.
    static uint16_t& checkedCell(int cx, int cy, int level);

    static uint16_t* levels[HASH_LEVEL_COUNT];
};

/// The sid of tile (x, y) in the sid grid (the head of its level-0 chain); 0 off the board.
int getGridSid(int x, int y);
/// "init sid grid": nothing beyond the hash's own set-up.
void initSidGrid();
/// Debug check of the sid grid's head squids (traced, not raised as a dialog).
void validateSidGrid();
