/// @file The island list: up to 100 islands of connected isle squids with owner,
/// territory and bounding rectangle, and the flood fills that give isles their island
/// id or owner.
#pragma once

#include <cstdint>

#include "world/BoardCoord.h"
#include "world/ChunkMap.h"

inline constexpr int MAX_ISLANDS = 100;

/// One island id's entry.
struct IslandEntry
{
    int32_t vortexSid = 0;
    int32_t inUse = 0;
    int32_t owner = 0;
    int8_t territory = -1;
    uint8_t firstOwner = 0;
    BoardRect rect; ///< -10000 each until set
};

class IslandList
{
public:
    /// Every entry emptied, count 0.
    void clear();
    /// The island's entry emptied (an ascended island); the id is not handed out again.
    void clearEntry(int islandId);
    /// Number of island ids handed out.
    int getTotal() const { return total; }
    bool exists(int islandId) const;
    /// exists, or the "no island" id 127.
    bool existsOrNone(int islandId) const { return islandId == ISLAND_NONE || exists(islandId); }
    /// The next id, in use with the owner and territory; 127 (reported) when all 100 are taken.
    int addIsland(int owner, int territory);
    /// Gives every isle squid still holding id 0 an island: a new id per group that an id
    /// fill reaches, with its grown rectangle. Groups beyond the 100th keep id 127.
    /// Answers the number of islands made.
    int buildFromIsles();

    void setRect(int islandId, float x0, float y0, float x1, float y1);
    BoardRect getRect(int islandId) const;
    /// Sets the owner (not in fort mode outside the editor); the residences inside the
    /// island's rectangle (not the temples and outposts of their list) take the owner of
    /// their tile, and a player without an island
    /// gets this one.
    void setOwner(int islandId, int player);
    int getOwner(int islandId) const;
    int getVortexSid(int islandId) const;
    void setVortexSid(int islandId, int sid);
    /// The vortex of the island under the point (rounded up to its tile); 0 when none.
    int getVortexSidAt(const BoardCoord& p) const;

    /// The island exists with that territory and first owner (in the editor or single
    /// play: with that territory and any owner).
    bool matches(int islandId, int owner, int territory) const;
    /// The first island of the owner's territory (in fort mode also an unowned one); 127 if none.
    int findIsland(int owner, int territory) const;
    int findByTerritory(int territory) const;
    int countOwnedBy(int player) const;
    /// Islands owned by a player other than this one (and not unowned).
    int countOwnedByOthers(int player) const;

    /// Island id of the squid on the tile; 127 off the board, on an empty tile or on a
    /// squid without an island id (bridges and other pieces).
    int getIslandIdAtCell(int x, int y) const;
    int getIslandIdAt(const BoardCoord& p) const;
    /// Territory of the island on the tile (fort mode); -1 when there is none.
    int getTerritoryAtCell(int x, int y) const;
    /// The same for a point rounded up to its tile.
    int getTerritoryAt(const BoardCoord& p) const;
    /// Whether the squid on the tile is an isle.
    bool isIslandAtCell(int x, int y) const;
    bool isIslandAt(float x, float y) const;
    /// Owner of the isle on the tile; 0 when there is none.
    int getIsleOwnerAtCell(int x, int y) const;
    int getIsleOwnerAt(float x, float y) const;

    /// The entry of an id (an id outside 0..99 gives an empty scratch entry).
    const IslandEntry& entry(int islandId) const;

private:
    IslandEntry* find(int islandId);

    int total = 0;
    IslandEntry entries[MAX_ISLANDS];
};

extern IslandList islandList;

/// One flood fill over isle squids, following the sides of each isle's orientation
/// letter. An explicit stack bounds it for any board.
class IslandFill
{
public:
    /// Owner fill from tile (x, y): every isle reached takes the owner.
    void start(int x, int y, int owner);
    /// Id fill from tile (x, y): every isle reached takes the id; the rectangle of the
    /// tiles reached is kept.
    void startIds(int x, int y, int islandId);

    /// Tiles reached by the last id fill: (257, 257, -1, -1) when none.
    BoardRect rect{257.0f, 257.0f, -1.0f, -1.0f};

private:
    template <class Has, class Write>
    void fill(int x, int y, Has&& has, Write&& write);
};
