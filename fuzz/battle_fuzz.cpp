/// @file Fuzz target: bytes from a battle's peers through a packet stream into the
/// game's own handlers of the player, login, ready, keep-alive, board, debug, money and
/// chat packets of the walks, of laying pieces and their process records, of the guns'
/// records, of bombs, meltdowns and rain walls, of the aviaries and flyers, of the
/// workshops' upgrades and the ascensions, of the daises' reward orders and records, of the tells and of the lobby's packets. A
/// packet from a player or a connection not logged in reaches a game server, one from
/// connection 9 a client, one from the root, challenge or LAN connections a
/// machine in the lobby; all keep a squid table with the game's types between inputs.
/// The battle server packet (27), which starts a whole battle, is left to the tests
/// between processes.
#include "game_support.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/state.h"
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/ClientBoard.h"
#include "net/Player.h"
#include "net/squidCoder.h"
#include "net/SocketAddress.h"
#include "net/muxletLatency.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packets.h"
#include "net/serverboard.h"
#include "pieces/gunSquids.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <cstdio>

namespace
{

const int kIds[] = {-1, 3, GAME_SERVER_ID, ROOT_SERVER_ID, CHALLENGE_SERVER_ID, UDP_BROADCAST_ID, 14, 0};

int noLookup(const char*, uint32_t*)
{
    return 0;
}

void ignore(int, MuxletStream*, MxPacket*) {}

/// The types whose handlers this target is for; every other handler is set aside.
bool isBattleType(int type)
{
    static const int kTypes[] = {11, 15, 26, 29, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 55, 56, 57, 115, 116, 62, 63, 80, 83, 84, 85,
                                 47, 48, 49, 50, 52, 58, 59, 60, 61, 65, 64, 74, 75, 79, 82, 98, 99, 100, 101, 102, 103, 105, 108, 109, 110, 111, 112,
                                 113, 114, 119, 120, 121, 122, 123, 124, 92, 95, 97, 117, 118, 125, 88, 81, 106, 107};
    for (int t : kTypes)
        if (t == type)
            return true;
    return false;
}

/// Four players logged in, the local one first.
void seatPlayers()
{
    initPlayers();
    for (int id = 1; id <= 4; ++id)
    {
        Player& p = *getPlayer(id);
        p.subId = 1000 + id;
        std::snprintf(p.name, sizeof p.name, "P%d", id);
        p.flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN;
    }
    setMyPlayerId(1, 1);
}

/// An empty board: the table and the indexes over it, together.
void clearBoard()
{
    initSquids(0);
    SquidHash::init();
    Spot::init();
    initSidGrid();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    fuzzgame::loadSourceTypes();
    registerGunClasses();
    initPacketTables();
    registerPackets();
    for (int type = MX_LAST_STREAM_TYPE + 1; type < MX_NUM_PACKET_TYPES; ++type)
        if (packetHandler(type) && !isBattleType(type))
            registerPacketHandler(type, ignore);

    initTransceivers();
    initKernel();
    initSquids(NUM_SQUIDS);
    SquidHash::reinit();
    Spot::init();
    initSidGrid();
    setHostLookup(noLookup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int inputs = 0;
    if (size < 1)
        return 0;
    // A table that many inputs filled starts over now and then; every input starts a
    // verification of its own.
    if (++inputs % 64 == 0)
        clearBoard();
    resetVerification();
    resetCompressionDecoder();
    const int id = kIds[data[0] & 7];
    server = boss = id == -1 || id == 3;
    // The lobby's connections reach a machine in the lobby, in one of the states that
    // take their answers; the battle's a machine in a running battle.
    const bool lobby = id == ROOT_SERVER_ID || id == CHALLENGE_SERVER_ID || id == UDP_BROADCAST_ID;
    static const int kLobbyStates[] = {S_META_CHAL_CONNECTED_MONITOR, S_META_AWAITING_FIND_SERVER,
                                       S_META_ROOT_AWAITING_REPLY, S_META_CHAL_CONNECTED};
    curState = StateRecord{};
    nextState = enterState = pendState = StateRecord{};
    curState.state = lobby ? kLobbyStates[(data[0] >> 3) & 3] : S_BATT_RUNNING;
    inMetamapMode = lobby ? 1 : 0;
    inBattleMode = lobby ? 0 : 1;
    hostingBattle = 0;
    inSingle = 0;
    seatPlayers();
    resetServerBoard();
    setLatencyProfile(nullptr);

    MuxletListener listener("mxlocal,*:9101,s", 65536);
    Socket peer;
    peer.openSocket(SocketAddress("mxlocal,*:9101,c"));
    listener.accept();
    MuxletStream* stream = getPendingStream(-1);
    if (!stream)
        return 0;
    if (id >= 0)
    {
        removePending(-1);
        setTransceiver(id, stream);
    }
    peer.write(data + 1, static_cast<int>(size - 1), 1);
    for (int i = 0; i < 100; ++i)
    {
        frameNow += 0.05;
        pumpTransceivers();
        if (!isTransceiverOpen(id))
            break;
    }
    closeAllPendingTransceivers();
    closeAllTransceivers();
    closeAllTemplates();
    // A client list copied for a battle that this input asked for is not entered here.
    delete[] nextState.clientList;
    nextState = StateRecord{};
    return 0;
}
