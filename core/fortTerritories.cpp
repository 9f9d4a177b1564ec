/// @file The fort's territory list: building its islands, recovering territories left
/// in a battle, taking one down into the challenge world and adding one.
#include "core/ConfigInterface.h"
#include "core/format.h"
#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/pending.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"

int descendedTerritory = invalidTerrId;

void initRandomTag(TerrEntry& entry, int kind)
{
    entry.setKind(kind);
    entry.bytes[1] = static_cast<uint8_t>((entry.bytes[1] | TERR_ENTRY_IN_USE | TERR_ENTRY_OWN) & ~TERR_ENTRY_FRESH);
    entry.bytes[3] = static_cast<uint8_t>(randomInt(254) + 1);
}

void recoverTerritories()
{
    Template& fort = myTemplate();
    if (!fort.isOpen())
        return;
    TerrEntry list[NUM_TERRITORIES];
    fort.readTerrList(list);
    for (TerrEntry& entry : list)
        if (entry.away())
        {
            entry.setFlag(TERR_ENTRY_AWAY, false);
            trace(29, "Territory recovered from Battle!\n");
        }
    fort.writeTerrList(list);
    fort.getState()[0] &= static_cast<uint8_t>(~FORT_STATE_TERRITORY_AWAY);
}

void buildFortIslands(int newFort)
{
    Template& fort = myTemplate();
    TerrEntry list[NUM_TERRITORIES];
    fort.readTerrList(list);
    // The list holds entries 0..19; a 21st would be read past its end.
    buildTerritoriesAndIslands(list, NUM_TERRITORIES);
    if (newFort)
    {
        if (islandZeroExists())
            addRandomIsland();
    }
    else
        fort.readTerritories(0, NUM_TERRITORIES);
    rebuildGraphs();
}

TerrEntry markTerritoryDescended(int terrId)
{
    Template& fort = myTemplate();
    TerrEntry list[NUM_TERRITORIES];
    if (fort.readOnly)
        trace(29, "WARNING: You cannot descend with a read-only fort.\n");
    MX_ASSERT_TEXT(inFortMode, "inFortMode");
    if (!MX_ASSERT_TEXT(terrId != invalidTerrId && terrId >= 0 && terrId < NUM_TERRITORIES,
                        "terrId != invalidTerrId"))
        return TerrEntry{};
    descendedTerritory = terrId;
    fort.readTerrList(list);
    list[terrId].setFlag(TERR_ENTRY_AWAY, true);
    setChunkMapTerritory(terrId, list[terrId]);
    fort.writeTerrList(list);
    fort.saveFort();
    return list[terrId];
}

void descendToChallenge(int terrId)
{
    TerrEntry entry = markTerritoryDescended(terrId);
    nextState.state = S_META_INIT;
    nextState.territory = entry;
    nextState.serverNum = getConfigInt("curServer");
}

int addTerritory(int kind)
{
    Template& fort = myTemplate();
    TerrEntry list[NUM_TERRITORIES];
    fort.readTerrList(list);
    if (kind == -1)
        kind = randomInt(20) + 1;
    int slot = -1;
    for (int i = 0; i < NUM_TERRITORIES && slot < 0; ++i)
        if (!list[i].inUse())
            slot = i;
    if (slot >= 0)
    {
        list[slot] = TerrEntry{};
        initRandomTag(list[slot], kind);
        fort.writeTerrList(list);
    }
    notifyFortChanged();
    return slot;
}

void buildStarterFort()
{
    Template& fort = myTemplate();
    mySubId = missionSubscriberId();
    fort.readOnly = true;
    xlatSnprintf(mySubHandle, sizeof mySubHandle, "%s", translateText("Ты"));
    setConfigString("fort.mySubHandle", mySubHandle);
    updateWindowTitle();
    createPlayerSquid(myPlayerId());
    TerrEntry list[NUM_TERRITORIES];
    fort.readTerrList(list);
    buildTerritoriesAndIslands(list, NUM_TERRITORIES);
    fort.readTerritories(0, NUM_TERRITORIES);
    rebuildGraphs();
    placePriests();
    centerViewOnMyPlayer();
    xlatSnprintf(playerRecord(myPlayerId()).name, sizeof playerRecord(0).name, "%s", mySubHandle);
}
