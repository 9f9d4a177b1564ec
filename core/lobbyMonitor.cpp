/// @file The lobby monitor: the players of a challenge battle connect to its master
/// (connection 9 on each joiner, slots 1..8 on the master) before the battle begins,
/// and the master takes only joiners that the lobby's records place in its battle.
#include "core/lobby.h"

#include "core/options.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/MuxletStream.h"
#include "net/ch.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"

#include <cstring>

namespace
{

/// The battle being joined as the monitor saw it last; -1 for none.
struct JoinTrack
{
    // A challenge player index, compared each time the monitor runs. JOIN_REFUSED sets it to -2,
    // which matches neither a real index nor the -1 for no master and so forces a new start.
    int master = -1;
    int masterSlot = -1;
    int battle = -1;
    int slot = -1;
    // Whether the join request has gone out for this tracked battle; a change in any other field
    // starts again with false.
    bool sent = false;
};
JoinTrack joinTrack;

/// The kinds of packet 124.
constexpr int JOIN_REQUEST = 0;
constexpr int JOIN_ACCEPTED = 1;
constexpr int JOIN_REFUSED = 2;

// Covers the joiners' slots as well as the connection to the master, so it serves whichever role
// the player had before.
void closeBattleConnections()
{
    closeAllPendingTransceivers();
    for (int id = FIRST_REAL_PLAYER; id <= GAME_SERVER_ID; ++id)
        closeTransceiver(id);
}

// Uses the address in the master's record, which handleChalPlayerAddress fills.
void connectToMaster(const ChalPlayer& master)
{
    connectTransceiver(GAME_SERVER_ID, master.address, gameServerPort, nullptr);
}

/// Packet 124 answering a request, written on the requesting (pending) stream.
void answerJoin(MuxletStream* stream, int kind, uint32_t mySubId)
{
    // The parameter hides the global mySubId; callers pass the id from the master's challenge
    // record. The remaining fields are zero because a joiner reads only the kind and this id.
    if (!stream)
        return;
    uint8_t buffer[MxBattleJoin::FIXED_SIZE];
    MxBattleJoin a(buffer, sizeof buffer);
    a.kind(kind);
    a.subscriberId(static_cast<int32_t>(mySubId));
    a.requesterPlayerId(0);
    a.requesterSubscriberId(0);
    a.battle(0);
    a.slot(0);
    stream->writePacket(a.packet());
    // Flushed at once so that the answer leaves before an accepted connection is moved to its
    // slot.
    stream->flush();
}

/// Whether the request's identity is the one the lobby's records hold for its player,
/// in the master's own battle, from the address the root server gave for it.
bool requestMatchesRecords(const MxBattleJoin& r, const ChalPlayer& me, int transceiverId)
{
    const ChalPlayer* p = getChalPlayer(r.requesterPlayerId());
    // The master can't join itself, so a request under its own record is turned down.
    if (!p || !(p->flags & CPF_VALID) || p == &me)
        return false;
    // In both requests and answers subscriberId is the master's; the joiner's own id travels in
    // requesterSubscriberId.
    if (static_cast<uint32_t>(r.subscriberId()) != me.subId || p->subId != static_cast<uint32_t>(r.requesterSubscriberId()))
        return false;
    if (r.battle() <= 0 || static_cast<uint32_t>(r.battle()) != me.battle || p->battle != me.battle)
        return false;
    // The range test comes before the cast, and it also bounds the connection id that
    // handleBattleJoin makes from the slot.
    if (r.slot() < 0 || r.slot() >= MAX_PLAYER_PER_BATTLE || p->slot != static_cast<uint32_t>(r.slot()))
        return false;
    // An empty address in the record leaves nothing to compare; otherwise the two texts must be
    // identical.
    return p->address[0] == '\0' || std::strcmp(p->address, getTransceiverAddressText(transceiverId)) == 0;
}

} // namespace

void resetBattleJoinTracking()
{
    joinTrack = JoinTrack{};
}

int findBattleMaster()
{
    const ChalPlayer* me = getChalPlayer(myChalPlayerId());
    const ChalBattle* battle = me ? getChalBattle(static_cast<int>(me->battle)) : nullptr;
    if (!battle)
        return -1;
    // The first player in the battle's list with the master flag wins. The result is an index for
    // getChalPlayer, not a subscriber id.
    for (uint32_t index : battle->playerIds)
        if (const ChalPlayer* p = getChalPlayer(static_cast<int>(index)); p && (p->flags & CPF_MASTER))
            return static_cast<int>(index);
    return -1;
}

void sendJoinedState()
{
    ChalPlayer* me = getChalPlayer(myChalPlayerId());
    if (!me)
        return;
    // The flag is set in the local record first, so the packet reports it together with the
    // player's other flags. The master calls this for itself, a joiner once it has been accepted.
    me->flags |= CPF_CONNECTED_TO_MASTER;
    uint8_t buffer[MxChalPlayerState::FIXED_SIZE];
    MxChalPlayerState s(buffer, sizeof buffer);
    s.subscriberId(static_cast<int32_t>(me->subId));
    s.chalFlags(me->flags);
    sendToTransceiver(CHALLENGE_SERVER_ID, s.packet());
}

void sendBattleJoin()
{
    const ChalPlayer* me = getChalPlayer(myChalPlayerId());
    const ChalPlayer* master = getChalPlayer(findBattleMaster());
    // Without both records the request could not name the two sides, so nothing is sent.
    if (!me || !master)
        return;
    uint8_t buffer[MxBattleJoin::FIXED_SIZE];
    MxBattleJoin r(buffer, sizeof buffer);
    r.kind(JOIN_REQUEST);
    r.subscriberId(static_cast<int32_t>(master->subId));
    r.requesterPlayerId(myChalPlayerId());
    r.requesterSubscriberId(static_cast<int32_t>(me->subId));
    r.battle(static_cast<int32_t>(me->battle));
    r.slot(static_cast<int32_t>(me->slot));
    sendToTransceiver(GAME_SERVER_ID, r.packet());
}

void runBattleJoinMonitor()
{
    const ChalPlayer* me = getChalPlayer(myChalPlayerId());
    if (!me)
        return;
    // Battle 0 means the player sits in none. Connections from an earlier battle are dropped, and
    // the cleared tracking makes the next battle count as a change.
    if (me->battle == 0)
    {
        closeBattleConnections();
        resetBattleJoinTracking();
        return;
    }
    const int master = findBattleMaster();
    const ChalPlayer* masterRecord = getChalPlayer(master);
    const int masterSlot = masterRecord ? static_cast<int>(masterRecord->slot) : -1;
    const int battle = static_cast<int>(me->battle), slot = static_cast<int>(me->slot);
    // A new master, battle or slot makes the old connections useless: for example, moving from
    // slot 2 to 3 changes the id the master would assign. The new values are stored first, so this
    // branch does not run again until something changes.
    if (master != joinTrack.master || masterSlot != joinTrack.masterSlot || battle != joinTrack.battle ||
        slot != joinTrack.slot)
    {
        joinTrack = JoinTrack{master, masterSlot, battle, slot, false};
        closeBattleConnections();
        if (master == myChalPlayerId())
            sendJoinedState();
        else if (masterRecord)
            connectToMaster(*masterRecord);
    }
    if (!masterRecord || master == myChalPlayerId())
        return;
    // Tries again on later runs while the connection is not open.
    if (!isTransceiverOpen(GAME_SERVER_ID))
        connectToMaster(*masterRecord);
    // The request waits until the connection can be written to, and the flag keeps later runs from
    // repeating it.
    if (isTransceiverWritable(GAME_SERVER_ID) > 0 && !joinTrack.sent)
    {
        joinTrack.sent = true;
        sendBattleJoin();
    }
}

void handleBattleJoin(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    MxBattleJoin r(packet);
    const ChalPlayer* me = getChalPlayer(myChalPlayerId());
    if (!me)
        return;
    switch (r.kind())
    {
    case JOIN_REQUEST:
    {
        // A connection not yet taken into a slot has a negative id, so an id of 0 or more is one
        // already joined.
        if (transceiverId >= 0 || findBattleMaster() != myChalPlayerId())
        {
            refusePacket(transceiverId, "MxBattleJoin", "a request reaches only the battle's master, unjoined");
            return;
        }
        if (!requestMatchesRecords(r, *me, transceiverId))
        {
            answerJoin(stream, JOIN_REFUSED, me->subId);
            return;
        }
        answerJoin(stream, JOIN_ACCEPTED, me->subId);
        // Battle slots count from 0 and connection ids from 1, so slot 2 becomes connection 3. Any
        // earlier connection on that id is closed first to make room.
        const int slotId = r.slot() + 1;
        closeTransceiver(slotId);
        // Slots 1..8 are the game server's: the master takes the joiner as one for now.
        const int wasServer = server;
        // The old value is put back right after the call, so the rest of the program does not see
        // the player as the game server.
        server = 1;
        acceptPendingTransceiver(transceiverId, slotId);
        server = wasServer;
        break;
    }
    case JOIN_ACCEPTED:
        // Only an answer over the connection to the master counts, and it must carry the
        // subscriber id of the master being tracked.
        if (transceiverId == GAME_SERVER_ID)
            if (const ChalPlayer* master = getChalPlayer(joinTrack.master);
                master && master->subId == static_cast<uint32_t>(r.subscriberId()))
                sendJoinedState();
        break;
    case JOIN_REFUSED:
        if (transceiverId == GAME_SERVER_ID)
            joinTrack.master = -2; // no index at all: the next frame starts over
        break;
    default:
        refusePacket(transceiverId, "MxBattleJoin", "an unknown kind");
        break;
    }
}
