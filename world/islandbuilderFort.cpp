/// @file The island builder's fort work: a player's territories placed and built in fort
/// mode or at a battle seat, islands finished with residence and priest, fort pictures.
#include <memory>

#include "core/mxassert.h"
#include "core/fortBoard.h"
#include "net/Player.h"
#include "units/addRandom.h"
#include "units/priest.h"
#include "world/ChunkMap.h"
#include "core/state.h"
#include "world/RiftTypeNumbers.h"
#include "world/graph.h"
#include "world/islandList.h"
#include "world/islandbuilder.h"
#include "world/squidTable.h"
#include "world/template.h"

namespace
{
// Places a player's territories from the template slot, builds them and finishes the islands.
// buildFort handles one piece at its own chunk coordinates, while placeFort puts the home piece at
// the origin of the player's battle seat. Finishing is done only with boss set and relies on the
// island's cells being marked already, since the tile rectangle is taken from them.
CellRect tileRectOf(const ChunkMap& map, int islandId)
{
    CellRect r = map.getIslandBounds(islandId);
    return {r.x0 * CHUNK_SIZE_IN_TILES, r.y0 * CHUNK_SIZE_IN_TILES, r.x1 * CHUNK_SIZE_IN_TILES,
            r.y1 * CHUNK_SIZE_IN_TILES};
}
} // namespace

void IslandBuilder::placeMyTerritories()
{
    if (!MX_ASSERT_TEXT(playerId != 0, "playerId != INVALID_PLAYER_ID"))
        return;
    Terr list[NUM_TERRITORIES];
    templateSlot(playerId).readTerrList(list);
    placeTerritories(list, 0, NUM_TERRITORIES);
}

void IslandBuilder::addResidences(int islandId)
{
    if (!boss || !MX_ASSERT_TEXT(cMap, "cMap"))
        return;
    CellRect t = tileRectOf(*cMap, islandId);
    addRandomResidences(t.x0, t.y0, t.x1, t.y1, islandId, 1);
}

// Adds the residence first, then the priest, and marks the island last.
void IslandBuilder::finishIsland(int islandId)
{
    if (!boss || !MX_ASSERT_TEXT(cMap, "cMap"))
        return;
    addResidences(islandId);
    CellRect t = tileRectOf(*cMap, islandId);
    addRandomPriest(t.x0, t.y0, t.x1, t.y1, islandId);
    // The flag is set on a local copy, so it takes effect only through setIslandInfo below.
    Terr terr = cMap->getIslandInfo(islandId);
    terr.flags |= TERR_FINISHED;
    cMap->setIslandInfo(islandId, terr);
}

void IslandBuilder::addRandom()
{
    if (!MX_ASSERT_TEXT(inWorld(), "inWorld()"))
        return;
    // The factory has to stand while finishIsland runs and is removed right after; a zero sid
    // means there is none to remove.
    int factory = addRandomNearMe(rainFactoryType, 1);
    finishIsland(0);
    if (factory)
        getSquid(factory)->destroySquid(0);
}

int IslandBuilder::buildFort(const Terr& terr, int index)
{
    MX_ASSERT_TEXT(inFortMode, "inFortMode");
    int island = placeTerritory(terr, index, false);
    build(island);
    finishIsland(island);
    rebuildGraphs(true);
    // A builder with player 0 updates the local player's slot instead.
    templateSlot(playerId ? playerId : myPlayerId()).updateTerrList();
    return island;
}

int IslandBuilder::placeFort()
{
    if (!MX_ASSERT_TEXT(playerId != 0, "playerId != INVALID_PLAYER_ID"))
        return ISLAND_NONE;
    Template& fort = templateSlot(playerId);
    Terr list[NUM_TERRITORIES];
    fort.readTerrList(list);
    // Territory 0 is used when none carries TERR_HOME; otherwise the first one that does wins.
    int home = 0;
    for (int i = 0; i < NUM_TERRITORIES; ++i)
        if (list[i].flags & TERR_HOME)
        {
            home = i;
            break;
        }
    CellRect r = cMap ? cMap->getPlayerIslandRect(playerId, list[home]) : CellRect{};
    x0 = r.x0;
    y0 = r.y0;
    x1 = r.x1;
    y1 = r.y1;
    int island = placeTerritory(list[home], home, true);
    if (Player* record = getPlayer(playerId))
        record->island = island;
    // The fort's squids come to the player as a hand-over would give them: its priest
    // takes the player as its home player, and so stays the player's in the battle.
    ++handOverCount;
    build(island);
    // Loads the home territory alone, as the end is exclusive. It must stay between the two
    // handOverCount changes, and a return added there would leave the count raised.
    if (server && fort.isOpen())
        fort.readTerritories(home, home + 1);
    --handOverCount;
    rebuildGraphs(true);
    return island;
}

TerrainImage buildMyFortImage(ChunkMap* copyMap)
{
    Template& fort = myTemplate();
    if (!MX_ASSERT_TEXT(fort.isOpen(), "myFortData.isOpen()"))
        return {};
    auto map = std::make_unique<ChunkMap>(14, 14);
    IslandBuilder b;
    // The fort's own player id is needed here, because placeMyTerritories picks the template slot
    // by it and refuses player 0.
    b.set(map.get(), 0, 0, 14, 14, fort.getPlayerId());
    b.placeMyTerritories();
    TerrainImage image = b.makeImage();
    if (copyMap)
    {
        // A map of another size is left untouched, and the picture is still answered.
        if (MX_ASSERT_TEXT(copyMap->getWidth() == map->getWidth() && copyMap->getHeight() == map->getHeight(),
                           "copyChunkMap->xLen == cm.xLen && copyChunkMap->yLen == cm.yLen"))
            *copyMap = *map;
    }
    return image;
}
