/// @file The site scan of a computer player: the legal place on its own island that lies
/// farthest from the enemy's island, for its vortex, factories and dais, found row by
/// row over as many turns as it needs.
#pragma once

#include "world/BoardCoord.h"

struct RiftType;

/// Whether the tile (x, y) and every tile of the type's footprint ending there is plain
/// walkable ground (spot byte 2 in its low six bits).
bool footprintOnPlainGround(const RiftType& type, int x, int y);

struct SiteScan
{
    /// Real time one time-limited step may take, in seconds.
    static constexpr double TIME_LIMIT = 0.03;

    int type = 0; ///< 0: no scan
    float bestDistance = 0.0f;
    int bestX = -10000, bestY = -10000;
    BoardCoord centre = invalidCoord;
    const RiftType* record = nullptr;
    int player = 0;
    int xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
    int row = 0;

    /// A new scan for the type over the rows and columns of the rectangle that can hold
    /// the far corner of its footprint.
    void start(int typeNum, int playerId, const BoardRect& area, const BoardCoord& enemyCentre);
    bool hasRowsLeft() const { return type != 0 && row <= yEnd; }
    bool finished() const { return type != 0 && row > yEnd; }
    /// The best place so far; unset when none was found.
    BoardCoord best() const;
    /// Scans the rows left; timeLimited stops after the row during which TIME_LIMIT of
    /// real time has passed, to go on next time.
    void step(bool timeLimited);
};
