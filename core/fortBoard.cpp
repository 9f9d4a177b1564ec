/// @file The local fort's board: the chunk map cleared and marked, the fort's territory
/// list built into islands and the island counts.
#include "core/fortBoard.h"


#include "core/fortIdentity.h"
#include "core/trace.h"
#include "net/Player.h"
#include "world/graph.h"
#include "world/islandList.h"
#include "world/islandbuilder.h"

void clearChunkMap(int inUse)
{
    theChunkMap.clear();
    theChunkMap.setValid(inUse != 0);
}

void buildTerritoriesAndIslands(const Terr* list, int count)
{
    if (!list)
        return;
    IslandBuilder builder;
    builder.setWholeMap(&theChunkMap);
    builder.playerId = myPlayerId();
    int placed = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!list[i].isInUse() || list[i].isAway())
            continue;
        // The fort list keeps "own" and "away" in bits 1 and 2, where the chunk map
        // keeps "skipped" and "home": only shape, place and seed travel over.
        Terr terr = list[i];
        terr.flags = TERR_IN_USE;
        builder.placeTerritory(terr, i, false);
        ++placed;
    }
    if (placed && !builder.build(ISLAND_NONE))
        trace(29, "The fort's islands ran out of sids.\n");
}

void rebuildGraphs()
{
    rebuildGraphs(true);
}

int countOwnedIslands(int playerId)
{
    return islandList.countOwnedBy(playerId);
}

bool islandZeroExists()
{
    return islandList.exists(0);
}
