/// @file Fuzz target: bytes from a battle's peers through a packet stream into the
/// game's own handlers of the player, login, ready and board packets. A packet from a
/// player or a connection not logged in reaches a game server, one from connection 9 a
/// client; both keep a squid table with the game's types between inputs.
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
    static const int kTypes[] = {39, 43, 44, 45, 46, 47, 52, 61, 74, 75, 82, 98, 99, 101, 110, 111, 119, 120, 121, 122};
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
    inBattleMode = 1;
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
    return 0;
}
