/// @file The headless battle's start-up: the game's services without window, sound or
/// interface, and the forts of its players.
#include "tools/battle/battleRun.h"

#include "ai/ai.h"
#include "core/ClientMain.h"
#include "core/battleLogin.h"
#include "core/ConfigInterface.h"
#include "core/Kernel.h"
#include "core/MemStream.h"
#include "core/clock.h"
#include "core/fortIdentity.h"
#include "core/options.h"
#include "core/selection.h"
#include "core/random.h"
#include "core/format.h"
#include "core/state.h"
#include "display/effects.h"
#include "net/Player.h"
#include "net/badges.h"
#include "net/lag.h"
#include "net/metaDisplay.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packets.h"
#include "net/packetCatalogue.h"
#include "pieces/barrier.h"
#include "pieces/blocker.h"
#include "pieces/bombs.h"
#include "pieces/fence.h"
#include "pieces/gunSquids.h"
#include "ui/Gump.h"
#include "ui/fortSpec.h"
#include "units/Dude.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/template.h"
#include "world/transmit.h"
#include "world/unit.h"

#include <cstdio>

namespace battle
{

void startServices(const char* dir, const ConfigLines& lines)
{
    installDirectoryOverride = dir;
    setWorkingDirectory(dir);
    loadOptions("");
    // Before anything else reads the options (every change interprets them all).
    for (const auto& [key, value] : lines)
        setConfigString(key.c_str(), value.c_str());
    initFullTime();
    initPacketTables();
    registerPackets();
    initPlayers();
    initKernel();
    initTypes();
    registerWorldSquidClasses();
    registerMetaSquidClasses();
    registerGunClasses();
    registerBarrierClasses();
    registerFenceClasses();
    registerBombClasses();
    registerBlockerClasses();
    registerEffectFactories();
    initTransceivers();
    initSquids(NUM_SQUIDS);
    // Lists of squids that every game reset empties, as the game's start-up registers
    // them: a residence list kept from the forts entered before the battle would give
    // the host's residences other owners than a client's when a vortex takes an island.
    initSelection();
    initResidenceList();
    initDudeList();
    SquidHash::reinit();
    Spot::init();
    initSidGrid();
    initGumps();
    allocGraphs();
    clearBadgeTable();
    lagPattern = plainLagPattern;
    // No money gump deals the local player's pieces: its brain takes them itself.
    interfaceDealsLocalPieces = 0;
}

namespace
{

void fortName(char (&name)[32], int subId)
{
    std::snprintf(name, sizeof name, "Fort%d", subId);
}

} // namespace

void writeFortFile(const char* name, int subId, const Terr& home)
{
    // In the local player's slot, as the game writes its own fort, with the money chunk
    // of a battle.
    Template& fort = templateSlot(1);
    fort.close();
    const int wasInBattle = inBattleMode;
    inBattleMode = 1;
    fort.create(fortSpecName(name));
    Terr list[NUM_TERRITORIES];
    list[0] = home;
    fort.writeSubscriber(subId, name);
    fort.writeTerrList(list);
    // The chunks a battle reads of the player's own fort.
    fort.writeCoreData();
    fort.writeBadges();
    fort.writeMoney();
    fort.writeTechnology();
    fort.writeDeck();
    fort.write();
    fort.close();
    inBattleMode = wasInBattle;
}

void writeFortFile(int subId, uint32_t seed)
{
    char name[32];
    fortName(name, subId);
    // The tags that would come from the calendar come from the seed.
    randomState = seed;
    coreDataTag = static_cast<int>(seed % 65535) + 1;
    Terr home;
    initRandomTag(home, 7);
    home.setChunkCoords(1, 1);
    home.flags |= TERR_IN_USE | TERR_HOME;
    writeFortFile(name, subId, home);
}

void enterFort(const char* name, int subId, bool descend)
{
    // The player enters the fort once, as the game does, which builds its home island,
    // places its priest and saves it, and descends to the battle with that territory.
    mySubId = subId;
    xlatSnprintf(mySubHandle, sizeof mySubHandle, "%s", name);
    setPendingFortName(name);
    enterState.state = S_FORT_META_INIT;
    runStateMachine();
    if (descend)
        markTerritoryDescended(0);
    resetGame(false);
    // The fort's own loopback pair ends with the fort: the battle connects anew.
    closeAllTransceivers();
    closeAllPendingTransceivers();
}

void makeFort(int subId, uint32_t seed)
{
    writeFortFile(subId, seed);
    // A login's fort image then carries the island built on entry.
    char name[32];
    fortName(name, subId);
    enterFort(name, subId, true);
}

std::vector<uint8_t> fortImage(int subId)
{
    char name[32];
    fortName(name, subId);
    MemStream image;
    Template fort;
    if (fort.open(fortSpecName(name)))
        fort.makeStrippedImage(image);
    fort.close();
    return std::vector<uint8_t>(image.buffer, image.buffer + image.end);
}

void learnFortTechnology(int playerId, int subId)
{
    Player* record = getPlayer(playerId);
    if (!record || playerId == myPlayerId())
        return;
    if (!record->mySid)
        createPlayerSquid(playerId);
    char name[32];
    fortName(name, subId);
    Template fort;
    Section* chunk = fort.open(fortSpecName(name)) ? fort.file->selectSection("Technology", true) : nullptr;
    if (record->mySid && chunk && !chunk->isEmpty())
    {
        fort.loadTypeConversion();
        readContents(*getSquid(record->mySid), chunk->stream, 17);
        dropTypeConversion();
    }
    fort.close();
}

bool hostBattle(int players, bool sharedIsland)
{
    std::vector<uint8_t> buffer(MxClientList::FIXED_SIZE + players * MxClientList::clientsEntrySize);
    MxClientList list(buffer.data(), static_cast<int>(buffer.size()));
    // The shared island of the battle, as the game's test battles of several players
    // have one: with the option archipelago it becomes the scatter of islands between
    // the players' seats, and the central geysers stand on it.
    Terr territory;
    if (sharedIsland)
    {
        territory.setShape(18, 0);
        territory.flags |= TERR_IN_USE;
        territory.tag[0] = 184;
    }
    list.territory(&territory);
    list.battleId(1);
    list.numClients(0);
    list.clientsResize(players);
    for (int i = 0; i < players; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Fort%d", subscriberOf(i + 1));
        const int at = list.clientsOffset(i);
        list.put<uint8_t>(at + CLIENT_ENTRY_INDEX, static_cast<uint8_t>(i));
        list.put<int32_t>(at + CLIENT_ENTRY_PLAYER_ID, i + 1);
        list.put<int32_t>(at + CLIENT_ENTRY_SUB_ID, subscriberOf(i + 1));
        list.putText(at + CLIENT_ENTRY_NAME, CLIENT_ENTRY_NAME_SIZE, name);
        list.putText(at + CLIENT_ENTRY_ADDRESS, CLIENT_ENTRY_ADDRESS_SIZE, "");
    }
    return requestHostedBattle(list.packet()) != 0;
}

void sendVerificationWalk()
{
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
    {
        sendVerify(sid);
        if (sid % 500 == 0)
            flushTransceivers();
    }
    uint8_t buffer[64];
    MxTell t(buffer, sizeof buffer);
    t.tellText("VerifyDone");
    broadcastToPlayers(t.packet());
    flushTransceivers();
}

} // namespace battle
