/// @file The chunk map's cells, island bounds and records, and the battle seat blocks.
#include "world/ChunkMap.h"

#include "core/mxassert.h"
#include "core/state.h"
#include "net/metaDisplay.h"
#include "net/mxtrans.h"
#include "units/mission.h"
#include "world/frameLookup.h"
#include "world/islandList.h"

#include <algorithm>

// Keeps the board's grid of 16-tile cells and answers which island stands where. An island's id
// and territory record are repeated in every cell it covers, so the island lookups scan the grid
// row by row, and setIslandInfo() rewrites all copies to keep them equal. The free functions at
// the end work out cell rectangles for the map, a fort's territory and the battle seats without
// reading the grid.
ChunkMap theChunkMap;

ChunkMap::ChunkMap(int w, int h)
{
    // A size beyond the cell array would index past it.
    width = std::clamp(w, 1, CHUNK_MAP_MAX);
    height = std::clamp(h, 1, CHUNK_MAP_MAX);
    MX_ASSERT_TEXT(width == w && height == h, "w <= 16 && h <= 16");
    valid = true;
    clear();
}

void ChunkMap::clear()
{
    for (ChunkMapCell& c : cells)
        c = ChunkMapCell();
}

// A position off the map answers with the nearest border cell, so a probe past the edge sees that
// cell again. The stride stays 16 on a narrower map: cell (2, 3) is at index 35.
ChunkMapCell& ChunkMap::getCell(int x, int y)
{
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return cells[x * CHUNK_MAP_MAX + y];
}

const ChunkMapCell& ChunkMap::getCell(int x, int y) const
{
    return const_cast<ChunkMap*>(this)->getCell(x, y);
}

bool ChunkMap::cellOpensToward(int x, int y, int direction) const
{
    return orientationSides(getCell(x, y).letter) & directionSide(direction);
}

CellRect ChunkMap::getIslandBounds(int islandId) const
{
    MX_ASSERT_TEXT(islandList.exists(islandId), "islandList.exists(islandId)");
    // Starts inside out, so the first matching cell sets all four sides; cells (3, 4) and (4, 4)
    // give (3, 4, 5, 5).
    CellRect r{width, height, 0, 0};
    bool found = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (getCell(x, y).islandId == islandId)
            {
                found = true;
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x + 1);
                r.y1 = std::max(r.y1, y + 1);
            }
    if (!MX_ASSERT(found))
        return CellRect{};
    return r;
}

Terr ChunkMap::getIslandInfo(int islandId) const
{
    MX_ASSERT_TEXT(islandList.exists(islandId), "islandList.exists(islandId)");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (getCell(x, y).islandId == islandId)
                return getCell(x, y).terr;
    MX_ASSERT_TEXT(false, "0");
    return Terr{};
}

void ChunkMap::setIslandInfo(int islandId, const Terr& terr)
{
    MX_ASSERT_TEXT(islandList.exists(islandId), "islandList.exists(islandId)");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (getCell(x, y).islandId == islandId)
                getCell(x, y).terr = terr;
    notifyFortChanged();
}

CellRect ChunkMap::getPlayerIslandRect(int playerId, const Terr& terr) const
{
    MX_ASSERT_TEXT(inBattleMode, "inBattleMode");
    if (!MX_ASSERT_TEXT(playerId >= FIRST_REAL_PLAYER && playerId < END_REAL_PLAYERS,
                        "playerId>=FIRST_REAL_PLAYER && playerId < END_REAL_PLAYERS"))
        return CellRect{};
    if (inMission)
    {
        int w = 0, h = 0;
        terr.getExtent(w, h);
        // Chunk coordinates count from cell 1, where wholeMapRect() also begins: (2, 3) with an
        // extent of 2 x 1 gives (3, 4, 5, 5).
        int x0 = 1 + terr.xChunkCoord();
        int y0 = 1 + terr.yChunkCoord();
        return CellRect{x0, y0, x0 + w, y0 + h};
    }
    return battleSeatRect(BATTLE_SEAT[playerId]);
}

CellRect wholeMapRect()
{
    return CellRect{1, 1, 15, 15};
}

CellRect fortTerritoryRect(const Terr& terr)
{
    int w = 0, h = 0;
    terr.getExtent(w, h);
    return CellRect{6, 6, 6 + w, 6 + h};
}

CellRect battleSeatRect(int seat)
{
    if (!MX_ASSERT(0 <= seat && seat < 8))
        return CellRect{};
    const int octant = seat & ~1;
    const int dx = static_cast<int>(DIRECTION_OFFSET_X[octant]);
    const int dy = static_cast<int>(DIRECTION_OFFSET_Y[octant]);
    int cx = 4 * dx + 9, cy = 4 * dy + 9;
    // An odd seat adds the next side's offset clockwise and lands on the corner between the two.
    // Seat 0 gives (7, 3, 9, 5), seat 1 gives (11, 3, 13, 5).
    if (seat & 1)
    {
        cx = 4 * dx - 4 * dy + 9;
        cy = 4 * dy + 4 * dx + 9;
    }
    return CellRect{cx - 2, cy - 2, cx, cy};
}
