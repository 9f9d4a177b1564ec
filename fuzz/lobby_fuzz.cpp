/// @file Fuzz target: bytes from the challenge server through a packet stream into the
/// lobby's handlers (players, battles, slots, refusals, the layout, options and
/// descriptions), on a lobby that holds the local player and a battle with its master,
/// and then the meta display laid out over whatever the bytes left in the mirror.
#include "game_support.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/fortIdentity.h"
#include "core/lobby.h"
#include "core/state.h"
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/SocketAddress.h"
#include "net/ch.h"
#include "net/metaDisplay.h"
#include "net/muxletLatency.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packets.h"
#include "ui/Gump.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cstring>
#include <vector>

namespace
{

// Answers 0 for any name and leaves the output address unwritten, so host names in the input never
// start a real lookup.
int noLookup(const char*, uint32_t*)
{
    return 0;
}

void ignore(int, MuxletStream*, MxPacket*) {}

bool isLobbyType(int type)
{
    static const int kTypes[] = {32, 33, 34, 35, 36, 37, 38, 103, 113, 123};
    for (int t : kTypes)
        if (t == type)
            return true;
    return false;
}

// Builds a packet in zeroed storage of the fixed size plus extra bytes for trailing text, lets
// fill set its fields, and hands it straight to the state handler with no stream. The storage is
// freed on return.
template <class P, class F>
void deliver(int extra, F fill)
{
    std::vector<uint8_t> buffer(P::FIXED_SIZE + extra, 0);
    P p(buffer.data(), static_cast<int>(buffer.size()));
    fill(p);
    handleChalStatePacket(CHALLENGE_SERVER_ID, nullptr, p.packet());
}

/// The local player 7 in slot 0 of battle 3, whose master is player 8 in slot 2.
void seedLobby()
{
    // The battle goes in first, because both players added below name it as theirs.
    deliver<MxChalBattleAdd>(0, [](MxChalBattleAdd& b) {
        b.battleId(3);
        b.flags(2);
        b.x(60.0f);
        b.y(50.0f);
    });
    for (int id : {7, 8})
        deliver<MxChalPlayerAdd>(16, [id](MxChalPlayerAdd& p) {
            p.chalPlayerId(static_cast<uint8_t>(id));
            // Player 7 is matched to the local subscriber through mySubId, so initialisation must
            // have set it before any seeding.
            p.subscriberId(id == 7 ? mySubId : 2002);
            p.oldestMinor(32);
            p.minor(37);
            p.chalFlags(id == 7 ? 1u : 5u);
            p.x(10.0f);
            p.y(12.0f);
            p.battleId(3);
            p.battleSlot(static_cast<uint8_t>(id == 7 ? 0 : 2));
            p.nameText(id == 7 ? "Me" : "Master");
        });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    fuzzgame::loadSourceTypes();
    initPacketTables();
    registerPackets();
    // Runs after registerPackets so that it can replace what that installed: handled types above
    // the stream types, other than those in isLobbyType, now do nothing. Types without a handler
    // stay without one.
    for (int type = MX_LAST_STREAM_TYPE + 1; type < MX_NUM_PACKET_TYPES; ++type)
        if (packetHandler(type) && !isLobbyType(type))
            registerPacketHandler(type, ignore);
    initTransceivers();
    initKernel();
    initGumps();
    initSquids(NUM_SQUIDS);
    setHostLookup(noLookup);
    mySubId = 1002;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Globals outlive a run, so state is rebuilt for each input; otherwise a result could depend
    // on the inputs before it.
    curState = StateRecord{};
    curState.state = S_META_CHAL_CONNECTED_MONITOR;
    inMetamapMode = 1;
    inBattleMode = 0;
    inSingle = 0;
    playerIdKnown = 1;
    initSquids(0);
    SquidHash::init();
    Spot::init();
    initKernel();
    resetChallengeState();
    // Set after the reset and before the seeding, so the local id is already 7 when player 7 is
    // added.
    setMyChalPlayerId(7);
    seedLobby();
    setLatencyProfile(nullptr);

    MuxletListener listener("mxlocal,*:9102,s", 65536);
    Socket peer;
    peer.openSocket(SocketAddress("mxlocal,*:9102,c"));
    listener.accept();
    MuxletStream* stream = getPendingStream(-1);
    if (!stream)
        return 0;
    // The accepted stream moves from the pending list to the challenge server's slot, where
    // pumpTransceivers reads it as that server's connection.
    removePending(-1);
    setTransceiver(CHALLENGE_SERVER_ID, stream);
    peer.write(data + 1, static_cast<int>(size - 1), 1);
    // Ten steps of 0.05 advance both clocks by 0.5 in total, giving queued packets and processes
    // several frames to run. A closed connection ends the loop early.
    for (int i = 0; i < 10; ++i)
    {
        frameNow += 0.05;
        frameGameTime += 0.05;
        pumpTransceivers();
        runProcesses();
        if (!isTransceiverOpen(CHALLENGE_SERVER_ID))
            break;
    }
    // Reached after an early break too, so the display also meets a lobby left half changed.
    updateMetaDisplay();
    updateMetaPlayerIslands();
    clearMetaSquids();
    closeAllPendingTransceivers();
    closeAllTransceivers();
    killGumpsExceptType();
    flushGumpKillList();
    return 0;
}
