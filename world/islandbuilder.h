/// @file The island builder: territory pieces marked in a chunk map, registered in the
/// island list when the map is the board's, and built into island squids.
#pragma once

#include <cstdint>

#include "world/ChunkMap.h"
#include "world/terrainBuilder.h"

/// The first four bytes of a territory record as a little-endian word: bits 0-5 shape,
/// 6-7 quarter turns, 16-19 xChunkCoord, 20-23 yChunkCoord.
uint32_t packTerritory(const Terr& terr);

/// A builder works on a chunk map within a rectangle of its cells for one player; the
/// rectangle and its setters (set, setWholeMap, setGlobal) are the `ChunkRect` of the
/// game's screens.
class IslandBuilder
{
public:
    void set(ChunkMap* map, int x0, int y0, int x1, int y1, int player);
    /// The rectangle (1, 1, 15, 15) and player 1.
    void setWholeMap(ChunkMap* map);
    /// Works on the board's chunk map for the player (the rectangle is kept).
    void setGlobal(int player);
    bool inWorld() const { return cMap == &theChunkMap; }
    bool rectIsValid() const { return x0 != -1 && y0 != -1 && x1 != -1 && y1 != -1; }

    /// Marks the piece's cells; in the world the island list gets a new island whose id
    /// is written and answered, elsewhere the index itself is.
    int placeTerritory(const Terr& terr, int index, bool atOrigin);
    /// 1 when every cell of the piece lies inside the rectangle on a cell with no island.
    /// With buildFort it is the island placing's `buildIsland`: a piece that fits is
    /// built into the fort, one that does not is refused.
    int fits(uint32_t packedCode) const;
    void placeTerritories(const Terr* list, int first, int end);
    /// Builds the island squids of the rectangle for one island (127 for all); answers 0
    /// when the terrain build ran out of sids.
    int build(int islandId);
    /// The shared island of a battle; answers its island id.
    int buildBattle(const Terr& terr);
    /// The player's template territories 0..19 through placeTerritories.
    void placeMyTerritories();
    /// On the game server: one residence at random on the island.
    void addResidences(int islandId);
    /// On the game server: a residence, the priest, and the island marked finished.
    void finishIsland(int islandId);
    /// A rain factory placed near the local player for a moment while island 0 is
    /// finished.
    void addRandom();
    /// One territory of the local player's fort in fort mode; answers its island id.
    int buildFort(const Terr& terr, int index);
    /// The player's home island at its battle seat, with its saved squids on the game
    /// server; answers its island id.
    int placeFort();
    TerrainImage makeImage() const;

    ChunkMap* cMap = nullptr;
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    int playerId = 0;

private:
    bool ready() const;
};

/// The picture of one territory on a 14 x 14 chunk map.
TerrainImage buildIslandImage(const Terr& terr);
/// The picture of the local player's fort on a 14 x 14 chunk map whose cells carry
/// territory indexes; the map is copied into copyMap when one is given.
TerrainImage buildMyFortImage(ChunkMap* copyMap);
/// A new fort's island 0 finished by the local player's builder (addRandom): its
/// residence and priest, and the finished mark.
void addRandomIsland();
