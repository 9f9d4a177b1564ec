/// @file Player info, alliances and draw offers on the wire.
#include "net/playerPackets.h"

#include "core/clock.h"
#include "core/crashState.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/lobbyLists.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "net/peerText.h"
#include "net/PlayerSquid.h"
#include "pieces/battleEnd.h"
#include "ui/tellText.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

namespace
{

/// Network status lines of the player records.
enum : int
{
    NET_LINE_NOT_LOGGED_IN = 2,
    NET_LINE_CONNECTING = 3,
    NET_LINE_DEPARTED = 5,
    NET_LINE_DRAW_OFFERED = 6,
    NET_LINE_ALLIED = 7,
    NET_LINE_ALLIANCE_BROKEN = 8,
};

// One bit for each player slot: bit i stands for player id i, slot 0 included.
constexpr uint32_t kPlayerMaskBits = (1u << MAX_PLAYERS) - 1;
constexpr double kDrawSeconds = 20.0;

// Row a, column i is 1 when player a counts i as an ally. The two directions are stored separately
// and may differ; setAlliances() writes a whole row at a time and keeps it equal to the player's
// allyMask.
uint8_t allianceTable[MAX_PLAYERS][MAX_PLAYERS];
// The time on the now() clock at which the current draw offer runs out; 0 means that no deadline
// is set.
double drawDeadlineTime = 0.0;

void sendToServer(MxPacket* p)
{
    sendToTransceiver(GAME_SERVER_ID, p);
}

/// A tell about another player: the player's name reaches it as it stands.
void showTellWith(const char* format, const char* name, int id = -1)
{
    const std::string quoted = quoteTellArgument(name);
    // A negative id means that the format takes the name alone; otherwise the format must also
    // have a place for the number, as "AllianceRequested(%s,%d)" does.
    showTell((id < 0 ? formatString(format, quoted) : formatString(format, quoted, id)).c_str());
}

/// Both ids are battle players and differ.
bool validPair(int transceiverId, const char* packetName, int a, int b)
{
    // Later code indexes records and shifts masks by these ids, so both must be in range before a
    // handler uses them. A pair of equal ids is refused as well.
    if (!isBattlePlayerId(a) || !isBattlePlayerId(b) || a == b)
    {
        refusePacket(transceiverId, packetName, "player ids outside 1..8");
        return false;
    }
    return true;
}

/// On the game server the sender must be one of the players the packet names.
bool senderIsOneOf(int transceiverId, const char* packetName, int a, int b)
{
    if (transceiverId == a || transceiverId == b)
        return true;
    refusePacket(transceiverId, packetName, "about other players");
    return false;
}

/// The checks every alliance packet passes before it acts: from a player on the game
/// server (who must be A, or A or B), or from the game server on a client.
bool acceptPair(int transceiverId, const char* packetName, int a, int b, bool senderMayBeB)
{
    if (server)
    {
        if (!fromPlayerOnServer(transceiverId, packetName) || !validPair(transceiverId, packetName, a, b))
            return false;
        // Passing a twice leaves A as the only accepted sender. A request must come from A, while
        // completing or breaking an alliance may come from either side.
        return senderIsOneOf(transceiverId, packetName, a, senderMayBeB ? b : a);
    }
    return fromMyGameServer(transceiverId, packetName) && validPair(transceiverId, packetName, a, b);
}

// Does nothing on a client, so a handler that runs on both sides can call it without a check of
// its own.
void sendPair(MxPacket* p)
{
    if (server)
        broadcastToPlayers(p);
}

// Sends the mask stored in the record, not one handed in, so setAlliances() must run first.
void broadcastMask(int playerId)
{
    uint8_t buffer[MxAlliances::FIXED_SIZE];
    MxAlliances a(buffer, sizeof buffer);
    a.playerId(static_cast<uint8_t>(playerId));
    a.allianceMask(static_cast<int32_t>(getPlayer(playerId)->allyMask));
    broadcastToPlayers(a.packet());
}

/// A's and B's tells, and everybody else's status line.
void announcePair(int a, int b, const char* tell, int netLine)
{
    // Each of the two players gets the tell with the other one's name. For a pair 2 and 5, player
    // 2 reads the name of 5, player 5 the name of 2, and player 3 gets the status line.
    const int me = myPlayerId();
    if (me == a)
        showTellWith(tell, playerName(b));
    else if (me == b)
        showTellWith(tell, playerName(a));
    else
        showNetMessage(netLine, a, 1, b);
}

// A nonzero offer marks one player. Zero withdraws the offers of all players at once, and playerId
// is then not used.
void applyDrawOffer(int playerId, int offer)
{
    if (offer)
    {
        getPlayer(playerId)->flags |= PF_DRAW_OFFERED;
        showNetMessage(NET_LINE_DRAW_OFFERED, playerId, 1, 0);
        return;
    }
    // The own flag has to be read before the loop below clears it: only a player whose own offer
    // was still standing is told that it was not accepted.
    if (Player* me = getPlayer(myPlayerId()); me && myPlayerId() != INVALID_PLAYER_ID && (me->flags & PF_DRAW_OFFERED))
        showTell("DrawNotAccepted");
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        getPlayer(id)->flags &= ~PF_DRAW_OFFERED;
}

void sendDrawPacket(int playerId, int offer, bool toServer)
{
    uint8_t buffer[MxDrawOffer::FIXED_SIZE];
    MxDrawOffer d(buffer, sizeof buffer);
    d.playerId(static_cast<uint8_t>(playerId));
    d.offer(static_cast<uint8_t>(offer));
    if (toServer)
        sendToServer(d.packet());
    else
        broadcastToPlayers(d.packet());
}

void sendPairPacket(int type, int a, int b)
{
    uint8_t buffer[MxAllianceRequest::FIXED_SIZE];
    // The three alliance packets share one layout.
    MxAllianceRequest r(buffer, sizeof buffer);
    // Replaces the request's type with the wanted one; the two id fields are then written through
    // the request's accessors for all three packets.
    r.packet()->setType(type);
    r.playerA(static_cast<uint8_t>(a));
    r.playerB(static_cast<uint8_t>(b));
    sendToServer(r.packet());
}

} // namespace

bool alliedInTable(int a, int i)
{
    // Answers one direction only, and false for ids out of range. A mutual alliance needs a second
    // call with the ids swapped.
    return a >= 0 && a < MAX_PLAYERS && i >= 0 && i < MAX_PLAYERS && allianceTable[a][i];
}

void setAlliances(int playerId, uint32_t mask)
{
    Player* p = getPlayer(playerId);
    // Must come before the shift and the table row below, which both rely on a valid playerId.
    if (!MX_ASSERT_TEXT(p, "playerId < MAX_PLAYERS"))
        return;
    // Every player is its own ally, and bits beyond the last slot are dropped. Player 3 with mask
    // 0x10 is stored as 0x18.
    mask = (mask | (1u << playerId)) & kPlayerMaskBits;
    p->allyMask = mask;
    for (int i = 0; i < MAX_PLAYERS; ++i)
        allianceTable[playerId][i] = (mask >> i) & 1;
    const int me = myPlayerId();
    // The contact flags describe the local player's allies, so they cannot be worked out until the
    // own id is known.
    if (!playerIdKnown || me == INVALID_PLAYER_ID)
        return;
    // The ally flags are cleared and rebuilt from the whole table, so an alliance that ended in
    // either direction loses its mark. Only players who name each other and have a subscriber id
    // get it back.
    clearContactFlags(CONTACT_ALLY);
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        const Player& other = *getPlayer(id);
        if (id != me && other.subId != INVALID_SUBSCRIBER_ID && alliedInTable(me, id) && alliedInTable(id, me))
            addContact(other.subId, other.name, CONTACT_ALLY);
    }
}

void Player::setAlly(int playerId)
{
    if (playerId < 0 || playerId >= MAX_PLAYERS)
        return;
    // The record is updated before sending because sendAlliances() reads allyMask from it. This
    // changes this player's side only; the other player's mask stays as it is.
    setAlliances(getPlayerId(), allyMask | (1u << playerId));
    sendAlliances();
}

void Player::clearAlly(int playerId)
{
    const int self = getPlayerId();
    // The own bit is never cleared; setAlliances() would set it again anyway.
    if (playerId < 0 || playerId >= MAX_PLAYERS || playerId == self)
        return;
    setAlliances(self, allyMask & ~(1u << playerId));
    sendAlliances();
}

void Player::sendAlliances() const
{
    if (!inNetworkBattle())
        return;
    if (server)
    {
        broadcastMask(getPlayerId());
        return;
    }
    // A client reports its mask to the game server, where handleAlliances() stores it and
    // broadcasts it to the players.
    uint8_t buffer[MxAlliances::FIXED_SIZE];
    MxAlliances a(buffer, sizeof buffer);
    a.playerId(static_cast<uint8_t>(getPlayerId()));
    a.allianceMask(static_cast<int32_t>(allyMask));
    sendToServer(a.packet());
}

void sendPlayerInfo(int playerId, int toId)
{
    Player* p = getPlayer(playerId);
    if (!MX_ASSERT_TEXT(server, "server") || !p)
        return;
    // Leaves room after the fixed part for the longest name the record can hold.
    uint8_t buffer[MxPlayerInfo::FIXED_SIZE + sizeof p->name];
    MxPlayerInfo info(buffer, sizeof buffer);
    info.nameText(p->name);
    info.subscriberId(p->subId);
    // The address of the player's own connection; the host's reads "*", which every
    // receiver turns into the address it reached the host at.
    const char* address = (p->flags & PF_LOGGED_IN) && isBattlePlayerId(playerId)
                              ? formatSocketAddress(getTransceiverAddress(playerId), 1, 0, 0)
                              : "";
    info.addressText(address);
    info.flags(static_cast<int32_t>(p->flags));
    info.allianceMask(static_cast<int32_t>(p->allyMask));
    info.playerId(static_cast<uint8_t>(playerId));
    info.loginOrder(static_cast<uint8_t>(p->loginOrder));
    info.loginPredictableCount(static_cast<uint16_t>(p->loginPredictableCount));
    info.pendingReward(static_cast<uint8_t>(p->pendingReward));
    info.stateA(p->stateBytes[0]);
    info.stateB(p->stateBytes[1]);
    info.daisLevel(p->coreData.daisLevel);
    sendToTransceiver(toId, info.packet());
}

void broadcastPlayerInfo(int playerId)
{
    if (!MX_ASSERT_TEXT(server, "server"))
        return;
    // A separate packet is built for each logged-in player, through sendPlayerInfo().
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (isLoggedIn(id))
            sendPlayerInfo(playerId, id);
}

void handlePlayerInfo(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // The game server keeps the records itself: a player may not rewrite them.
    if (!fromMyGameServer(transceiverId, "MxPlayerInfo"))
        return;
    MxPlayerInfo info(packet);
    const int id = info.playerId();
    if (!isBattlePlayerId(id))
    {
        refusePacket(transceiverId, "MxPlayerInfo", "player id outside 1..8");
        return;
    }
    Player& p = *getPlayer(id);
    char text[64];
    info.nameText(text, sizeof text);
    // In edit mode the local player's own name is kept, so an incoming record does not overwrite
    // it.
    if (!(inEditMode && id == myPlayerId()))
        copyPeerText(p.name, sizeof p.name, text);
    p.subId = info.subscriberId();

    info.addressText(text, sizeof text);
    char address[64];
    // The star stands for the host's address as this client reached it; whatever follows the star
    // is appended unchanged.
    if (text[0] == '*')
        std::snprintf(address, sizeof address, "%s%s", getTransceiverAddressText(transceiverId), text + 1);
    else
        std::snprintf(address, sizeof address, "%s", text);
    copyPeerText(p.address, sizeof p.address, address);
    // All flags come from the packet except PF_READY, which keeps its local value.
    p.flags = (static_cast<uint32_t>(info.flags()) & ~PF_READY) | (p.flags & PF_READY);
    p.loginOrder = info.loginOrder();
    p.loginPredictableCount = info.loginPredictableCount();
    p.stateBytes[0] = info.stateA();
    p.stateBytes[1] = info.stateB();
    if (p.subId != INVALID_SUBSCRIBER_ID)
    {
        if (p.flags & PF_LOGGED_IN)
            addContact(p.subId, p.name, CONTACT_PRESENT);
        else
            clearContactFlagsOf(p.subId, CONTACT_PRESENT);
    }
    // Runs after the subscriber id and name are stored, because rebuilding the ally contacts reads
    // both from the record.
    setAlliances(id, static_cast<uint32_t>(info.allianceMask()));
    if (!inEditMode)
        applyCoreRecord(id);
    // Set after applyCoreRecord(), so the level in the packet is the one that stands.
    p.coreData.daisLevel = info.daisLevel();
    // Once the battle is over the record is still updated, but the state file and the status lines
    // are left alone.
    if (isBattleOver())
        return;
    writeStateFile();
    if (p.flags & PF_LOGGED_IN)
    {
        showNetMessage(NET_LINE_DEPARTED, id, 0, 0);
        showNetMessage(NET_LINE_CONNECTING, id, 1, 0);
    }
    else
    {
        showNetMessage(NET_LINE_CONNECTING, id, 0, 0);
        showNetMessage(NET_LINE_NOT_LOGGED_IN, id, 0, 0);
        // A seat that was never logged in gets no departed line, only the not-logged-in one.
        if (p.flags & PF_EVER_LOGGED_IN)
            showNetMessage(NET_LINE_DEPARTED, id, 1, 0);
    }
}

void handleAlliances(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxAlliances a(packet);
    const int id = a.playerId();
    if (server)
    {
        // A player sets its own mask only.
        if (!fromPlayerOnServer(transceiverId, "MxAlliances"))
            return;
        // On the game server a player's transceiver id is also its player id, so the two can be
        // compared directly.
        if (id != transceiverId)
        {
            refusePacket(transceiverId, "MxAlliances", "another player's mask");
            return;
        }
        setAlliances(id, static_cast<uint32_t>(a.allianceMask()));
        // Broadcasts the stored mask, which setAlliances() has already trimmed and given the
        // player's own bit.
        broadcastMask(id);
        return;
    }
    if (!fromMyGameServer(transceiverId, "MxAlliances"))
        return;
    if (!isBattlePlayerId(id))
    {
        refusePacket(transceiverId, "MxAlliances", "player id outside 1..8");
        return;
    }
    setAlliances(id, static_cast<uint32_t>(a.allianceMask()));
}

void offerDraw()
{
    // Changes nothing by itself: PF_DRAW_OFFERED is set when handleDrawOffer() accepts the offer.
    sendDrawPacket(myPlayerId(), 1, true);
}

void withdrawDrawOffer()
{
    // Clears the flags here first; the game server then sends offer 0 with player id 0, which
    // makes the clients do the same.
    applyDrawOffer(0, 0);
    if (server)
        sendDrawPacket(0, 0, false);
}

double drawDeadline()
{
    return drawDeadlineTime;
}

void clearDrawDeadline()
{
    drawDeadlineTime = 0.0;
}

void handleDrawOffer(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxDrawOffer d(packet);
    const int id = d.playerId();
    const int offer = d.offer() ? 1 : 0;
    if (server)
    {
        // A player offers its own draw; only the game server withdraws them all.
        if (!fromPlayerOnServer(transceiverId, "MxDrawOffer"))
            return;
        if (!offer || id != transceiverId)
        {
            refusePacket(transceiverId, "MxDrawOffer", "not the sender's own offer");
            return;
        }
        applyDrawOffer(id, 1);
        broadcastToPlayers(packet);
        // Each accepted offer restarts the wait: offers at 100 and 110 seconds leave the deadline
        // at 130.
        drawDeadlineTime = now() + kDrawSeconds;
        return;
    }
    if (!fromMyGameServer(transceiverId, "MxDrawOffer"))
        return;
    // The id is checked only for an offer, since a withdrawal carries player id 0 and must get
    // through.
    if (offer && !isBattlePlayerId(id))
    {
        refusePacket(transceiverId, "MxDrawOffer", "player id outside 1..8");
        return;
    }
    applyDrawOffer(id, offer);
}

void requestAlliance(int otherPlayerId)
{
    sendPairPacket(MxAllianceRequest::TYPE, myPlayerId(), otherPlayerId);
}

void completeAlliance(int requesterId)
{
    // The requester stays A and the local player is B, which is why the handler has to accept B as
    // the sender.
    sendPairPacket(MxAllianceComplete::TYPE, requesterId, myPlayerId());
}

void breakAlliance(int otherPlayerId)
{
    sendPairPacket(MxAllianceBroken::TYPE, myPlayerId(), otherPlayerId);
}

void handleAllianceRequest(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxAllianceRequest r(packet);
    const int a = r.playerA(), b = r.playerB();
    if (!acceptPair(transceiverId, "MxAllianceRequest", a, b, false))
        return;
    sendPair(packet);
    // A request changes no mask. Only player B sees the tell, and not when B ignores the
    // subscriber id of A.
    if (myPlayerId() == b && !isSubIdIgnored(getPlayer(a)->subId))
        showTellWith("AllianceRequested(%s,%d)", playerName(a), a);
}

void handleAllianceComplete(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxAllianceComplete c(packet);
    const int a = c.playerA(), b = c.playerB();
    if (!acceptPair(transceiverId, "MxAllianceComplete", a, b, true))
        return;
    if (server)
    {
        Player& pa = *getPlayer(a);
        Player& pb = *getPlayer(b);
        // Both masks change together so that the alliance is mutual. With A = 2 and B = 5, player
        // 5 gains bit 0x04 and player 2 gains bit 0x20. Clients take their masks from the two
        // broadcasts, not from the pair packet, which only makes them announce it.
        setAlliances(b, pb.allyMask | (1u << a));
        setAlliances(a, pa.allyMask | (1u << b));
        broadcastMask(b);
        broadcastMask(a);
        sendPair(packet);
    }
    announcePair(a, b, "AllianceComplete(%s)", NET_LINE_ALLIED);
}

void handleAllianceBroken(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxAllianceBroken c(packet);
    const int a = c.playerA(), b = c.playerB();
    if (!acceptPair(transceiverId, "MxAllianceBroken", a, b, true))
        return;
    if (server)
    {
        Player& pa = *getPlayer(a);
        Player& pb = *getPlayer(b);
        // Either player can end the alliance for both: each loses the other's bit, while their
        // other alliances are kept.
        setAlliances(b, pb.allyMask & ~(1u << a));
        setAlliances(a, pa.allyMask & ~(1u << b));
        broadcastMask(b);
        broadcastMask(a);
        sendPair(packet);
    }
    announcePair(a, b, "AllianceBroken(%s)", NET_LINE_ALLIANCE_BROKEN);
}
