/// @file The game server's logins: a player who logs in is given its slot, the battle's
/// settings, every record, the forts of the players before it in login order and the
/// whole board; its own fort goes to everyone. A refused login changes nothing.
#include "net/serverboard.h"

#include "core/MemStream.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/debugFlags.h"
#include "core/fortIdentity.h"
#include "core/lobby.h"
#include "core/strutil.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/music.h"
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "net/peerText.h"
#include "net/playerPackets.h"
#include "net/squidCoder.h"
#include "ui/fortSpec.h"
#include "units/mission.h"
#include "units/nugget.h"
#include "world/MainSquid.h"
#include "world/islandbuilder.h"
#include "world/terrainBuilder.h"
#include "world/transmit.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <vector>

int sendingBoard = 0;
int sendingBoardTo = 0;
int startFlag = 0;
int fortsReceived = 0;
int lastLoginPlayerId = 0;

namespace
{

constexpr int kVersionMajor = 10;
constexpr int kVersionMinor = 37;
/// The extra data of each of the three packets sent with "spamDuringConnect".
constexpr int kSpamBytes = 63000;

// Shared by acceptance and refusal; the refusals in this file pass player id 0 with accepted 0.
void fillLoginReply(MxLoginReply& r, int playerId, int accepted)
{
    r.versionMajor(kVersionMajor);
    r.versionMinor(kVersionMinor);
    r.playerId(static_cast<uint8_t>(playerId));
    r.accepted(static_cast<uint8_t>(accepted));
    r.earlyCaptureSeconds(earlyCaptureSecondsLeft());
}

/// Packet 40 refused, written on the requesting stream itself (a pending connection
/// has no slot yet that a send could name).
void refuseOnStream(MuxletStream* stream)
{
    uint8_t buffer[MxLoginReply::FIXED_SIZE];
    MxLoginReply r(buffer, sizeof buffer);
    fillLoginReply(r, 0, 0);
    if (stream)
        stream->writePacket(r.packet());
}

// Sends three packets whose extra bytes count 0 to 255 over and over (byte 257 holds 1), each
// flushed before the next is queued. If the packet cannot be resized, none is sent.
void sendSpam(int playerId)
{
    std::vector<uint8_t> buffer(MxVersionReply::FIXED_SIZE + kSpamBytes);
    MxVersionReply v(buffer.data(), static_cast<int>(buffer.size()));
    v.versionMajor(kVersionMajor);
    v.versionMinor(kVersionMinor);
    if (!v.extraDataResize(kSpamBytes))
        return;
    for (int i = 0; i < kSpamBytes; ++i)
        v.extraData(i, static_cast<uint8_t>(i % 256));
    for (int n = 0; n < 3; ++n)
    {
        sendToTransceiver(playerId, v.packet());
        flushTransceivers();
    }
}

void sendBattleOptions(int playerId)
{
    uint8_t buffer[MxBattleOptions::FIXED_SIZE + BATTLE_OPTION_BYTES];
    MxBattleOptions o(buffer, sizeof buffer);
    o.battleId(0);
    o.dataPut(globalBattleOptionBytes(), BATTLE_OPTION_BYTES);
    sendToTransceiver(playerId, o.packet());
    // checkPlayerLogin() sets PF_EVER_LOGGED_IN before this runs, so the first player's own login
    // is already among those counted; hence the limit of 1 and not 0. Later logins receive the
    // options without the server applying them again.
    if (countEverLoggedInPlayers() <= 1)
        applyBattleOptions(globalBattleOptionBytes(), BATTLE_OPTION_BYTES);
}

/// The record's fort template as the battle keeps it: the local player's own fort, or
/// the image another player sent.
int takeFortImage(int playerId, const uint8_t* data, int size)
{
    Template& fort = templateSlot(playerId);
    // The image is ignored for the local player: a template already open is kept, otherwise the
    // current fort file is opened.
    if (isLocalServerPlayer(playerId))
        return fort.isOpen() || fort.open(curFortSpecName()) ? 1 : 0;
    // A first login from another machine comes through here twice, once to test the image and once
    // in receiveFort(), so whatever the slot held is closed before it is created again.
    fort.close();
    fort.create(battleFortSpecName(playerId), true);
    if (fort.loadStrippedImage(data, size))
        return 1;
    // A refused image must not leave a half-filled template open, since sendFort() takes an open
    // template for a fort that can be sent.
    fort.close();
    return 0;
}

/// Every world squid of the client range that is a provisional squid of this machine's
/// own client goes; an astral factory that still answers for its own test stays.
void destroyProvisionalSquids()
{
    // The client range may reach past the squids in use, so the loop also stops at numSquids.
    for (int sid = FIRST_CLIENT_SID; sid <= LAST_CLIENT_SID && sid < numSquids; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        if (!m || m->isFree() || m->isDead() || m->isVoid() || !m->isAbstract())
            continue;
        if (m->isAstral() && (m->getGenus() & gFACTORY))
            continue;
        m->destroySquid(0);
    }
}

void flushAll()
{
    flushTransceivers();
}

} // namespace

void serverLogLine(const char* line)
{
    trace(29, "%s", line);
}

void resetServerBoard()
{
    sendingBoard = 0;
    sendingBoardTo = 0;
    startFlag = 0;
    fortsReceived = 0;
    lastLoginPlayerId = 0;
}

int slotOfSubId(int subId)
{
    // Records with no subscriber carry this same value, so looking it up could name an unassigned
    // slot.
    if (subId == INVALID_SUBSCRIBER_ID)
        return 0;
    Player* p = findPlayerBySubId(subId);
    return p ? p->getPlayerId() : 0;
}

bool isLocalServerPlayer(int playerId)
{
    // The test for INVALID_PLAYER_ID keeps an unknown local id from matching a caller's equally
    // unknown id.
    return server && playerId != INVALID_PLAYER_ID && playerId == myPlayerId();
}

void sendLoginReply(int playerId, int accepted)
{
    serverPrintf("sendLoginReply\n");
    uint8_t buffer[MxLoginReply::FIXED_SIZE];
    MxLoginReply r(buffer, sizeof buffer);
    fillLoginReply(r, playerId, accepted);
    sendToTransceiver(playerId, r.packet());
}

// Either moves the connection into the slot and flags the record, or answers with a refusal and
// closes the connection. A caller may pass slot 0 on purpose to get the refusal, as
// handleReconnect() does. On a 0 answer the caller must stop, because the connection may be gone.
int checkPlayerLogin(int transceiverId, int slot)
{
    serverPrintf("checkPlayerLogin: ");
    Player* p = isBattlePlayerId(slot) ? getPlayer(slot) : nullptr;
    if (p && !(p->flags & PF_LOGGED_IN))
    {
        // Here the connection already carries the slot's number, so there is no pending one to
        // move.
        if (simulconnect && transceiverId == slot)
        {
            serverPrintf("server->client connection accepted for %d\n", slot);
        }
        else
        {
            serverPrintf("set %d to %d\n", transceiverId, slot);
            // A connection that cannot take the slot leaves the record as it was.
            if (getTransceiver(slot))
                closeTransceiver(slot);
            // The flags change only after this succeeds.
            if (acceptPendingTransceiver(transceiverId, slot) != slot)
                return 0;
        }
        p->flags = (p->flags & ~PF_GONE) | PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        return 1;
    }
    serverPrintf("Logon denied\n");
    uint8_t buffer[MxLoginReply::FIXED_SIZE];
    MxLoginReply r(buffer, sizeof buffer);
    fillLoginReply(r, 0, 0);
    // The refusal goes to the connection's own stream, as no slot belongs to it, and is flushed at
    // once because the connection is closed right after.
    if (MuxletStream* s = getTransceiver(transceiverId))
    {
        s->writePacket(r.packet());
        s->flush();
    }
    closeTransceiver(transceiverId);
    // A player's own connection that is closed so leaves its record as if it ended.
    if (isBattlePlayerId(transceiverId))
    {
        Player& gone = *getPlayer(transceiverId);
        gone.flags = (gone.flags & ~(PF_LOGGED_IN | PF_READY)) | PF_GONE;
        broadcastPlayerInfo(transceiverId);
    }
    return 0;
}

void sendLoginBegin(int playerId)
{
    serverPrintf("%d: sendLoginBegin\n", playerId);
    uint8_t buffer[MxLoginBegin::FIXED_SIZE];
    MxLoginBegin b(buffer, sizeof buffer);
    b.yourPlayerId(playerId);
    uint8_t territory[MxLoginBegin::archipelagoSize];
    getBattleTerritory(territory);
    b.archipelago(territory);
    b.musicMood(getMusicMood());
    b.geyserBudget(getGeyserBudget());
    sendToTransceiver(playerId, b.packet());
    if (spamDuringConnect)
        sendSpam(playerId);
}

void sendAllPlayerInfoTo(int playerId)
{
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (getPlayer(id)->subId != INVALID_SUBSCRIBER_ID)
            sendPlayerInfo(id, playerId);
}

void markLoggedIn(int playerId, int subId)
{
    serverPrintf("%d: SendPlayerData\n", playerId);
    Player& p = *getPlayer(playerId);
    p.subId = subId;
    // The local player has no remote connection to read an address from, so its record keeps the
    // one it has.
    if (playerId != myPlayerId())
        copyPeerText(p.address, sizeof p.address, getTransceiverAddressText(playerId));
    p.flags = (p.flags & ~PF_GONE) | PF_LOGGED_IN | PF_EVER_LOGGED_IN;
    // Comes after the changes to the record, so that what is sent already shows the new subscriber
    // id, address and flags. The loop below then brings this player up to date on everyone who
    // ever logged in, including those now gone.
    broadcastPlayerInfo(playerId);
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (getPlayer(id)->flags & PF_EVER_LOGGED_IN)
            sendPlayerInfo(id, playerId);
}

void sendArchipelago(int playerId)
{
    static const char kRandom[] = "$Random";
    // sizeof counts the terminator as well: 8 bytes for the 7 characters of the text.
    uint8_t buffer[MxCreateArchipelago::FIXED_SIZE + sizeof kRandom];
    MxCreateArchipelago a(buffer, sizeof buffer);
    a.zero(0);
    a.kind(static_cast<uint8_t>(archipelagoPercent));
    a.textText(kRandom);
    // The server builds from the very packet it sends to the clients, so both start from the same
    // values. Later logins find the archipelago built and only cause the packet to be sent.
    if (!archipelagoBuilt())
    {
        MX_ASSERT_TEXT(server, "server");
        createArchipelago(a.packet());
    }
    if (!isLocalServerPlayer(playerId))
        sendToTransceiver(playerId, a.packet());
}

// Call it once per first login and only after the login is accepted: each call uses up a place in
// the login order, even when the image is then refused.
int receiveFort(int playerId, const uint8_t* data, int size)
{
    serverPrintf("%d: getting Fort Data of %d bytes\n", playerId, size);
    Player& p = *getPlayer(playerId);
    // The first fort gets order 0 and the count becomes 1, so orders run from 0 to fortsReceived -
    // 1, which is the range handleLoginRequest() walks.
    p.loginOrder = fortsReceived++;
    // Noted before the island is built. Whoever logs in later is sent this stored value with the
    // fort, not the count of that later moment.
    p.loginPredictableCount = predictableCount;
    lastLoginPlayerId = playerId;
    return takeFortImage(playerId, data, size);
}

void sendFort(int from, int to, int predictable)
{
    Template& fort = templateSlot(from);
    // A slot whose fort was never taken, or was refused, has nothing to send.
    if (!fort.isOpen())
        return;
    serverPrintf("sendFort from %d to %d\n", from, to);
    // Every fort travels as the chunks a battle needs: the local player's own fort is
    // stripped as a client's would be.
    MemStream image;
    if (isLocalServerPlayer(from))
        fort.makeStrippedImage(image);
    else
        fort.serialize(image);
    const int size = image.end;
    // The image travels whole in one packet, or not at all.
    if (size <= 0 || size > MX_MAX_PACKET_LENGTH - MxFortData::FIXED_SIZE)
    {
        serverPrintf("sendFort: the fort of %d (%d bytes) does not fit a packet\n", from, size);
        return;
    }
    // The buffer is sized for the fixed part plus the image; the check above keeps that sum within
    // MX_MAX_PACKET_LENGTH.
    std::vector<uint8_t> buffer(MxFortData::FIXED_SIZE + size);
    MxFortData f(buffer.data(), static_cast<int>(buffer.size()));
    f.playerId(from);
    f.predictableCount(predictable);
    f.fortFilePut(image.buffer, size);
    sendToTransceiver(to, f.packet());
}

void makeBattleIsland(int playerId)
{
    serverPrintf("%d: makeBattleIsland... ", playerId);
    IslandBuilder builder;
    builder.setGlobal(playerId);
    builder.placeFort();
    serverPrintf("predictableCount = %d\n", predictableCount);
}

void transmitBoard(int playerId)
{
    // Names the receiver only while the board is being sent. It is back at 0 before the walkers
    // are popped again, so those pops do not count as part of this player's board.
    sendingBoardTo = playerId;
    beginCompressionBatch(true);
    transmitBoardSquids(playerId);
    beginCompressionBatch(false);
    sendingBoardTo = 0;
    for (int sid = 2; sid < numSquids; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        // Contained walkers are left out, as they do not stand on the board themselves and depop
        // and pop are for those that do.
        if (!m || m->isFree() || m->isDead() || m->isVoid() || m->isContained() || !(m->getGenus() & gWALKER))
            continue;
        m->depop(0);
        m->pop(0);
    }
}

void sendReadyFlags(int to)
{
    if (!MX_ASSERT_TEXT(boss, "boss"))
        return;
    int32_t bits = 0;
    // Bit n stands for player n: with players 1 and 3 ready the bits are 2 + 8 = 10. Bit 0 is not
    // used by a player, and the top bit is left to the start signal in handleReady().
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (getPlayer(id)->flags & PF_READY)
            bits |= 1 << id;
    uint8_t buffer[MxReady::FIXED_SIZE];
    MxReady r(buffer, sizeof buffer);
    r.readyBits(bits);
    if (to == 0)
        broadcastToPlayers(r.packet());
    else
        sendToTransceiver(to, r.packet());
}

void checkAllLoggedIn()
{
    const int assigned = countAssignedPlayers();
    // With 4 assigned players the flag is set once 3 are defeated. With none assigned nothing
    // happens. The flag is only ever set here; resetServerBoard() clears it.
    if (assigned == 1 || (assigned > 1 && countDefeatedPlayers() >= assigned - 1))
        startFlag = 1;
}

// Works in three stages: it finds the slot and tests the fort while the record's login is
// untouched, then takes the connection through checkPlayerLogin(), then sends the battle in a
// fixed order. Settings, records and archipelago go before the forts, and the forts before the
// board. A relogin follows the same path but brings no new fort and builds no island.
void handleLoginRequest(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    if (!server)
    {
        closeTransceiver(transceiverId);
        return;
    }
    MxLoginRequest login(packet);
    serverPrintf("Login requested by %d\n", transceiverId);
    const int subId = login.subscriberId();
    const int slot = slotOfSubId(subId);
    // The battle's start forgets whether the id is known; the id itself may be left
    // over from fort mode.
    if ((!playerIdKnown || myPlayerId() == INVALID_PLAYER_ID) && mySubId > 0)
        if (int me = slotOfSubId(mySubId))
            setMyPlayerId(me, me);
    // No record carries this subscriber id. The refusal is written, but the connection is not
    // closed here.
    if (slot == 0)
    {
        refuseOnStream(stream);
        return;
    }
    Player& p = *getPlayer(slot);
    if (simulconnect && transceiverId < 0 && !(p.flags & PF_LOGGED_IN))
        closeTransceiver(slot);
    // Must be read before checkPlayerLogin(), which sets PF_EVER_LOGGED_IN; read later, every
    // login would look like a relogin and no fort would be taken.
    const bool relogin = (p.flags & PF_EVER_LOGGED_IN) != 0;
    // A first login brings the fort the battle builds: an image that cannot be read is
    // refused before the slot changes at all.
    if (!relogin && !(p.flags & PF_LOGGED_IN) && !isLocalServerPlayer(slot) &&
        !takeFortImage(slot, login.fortFileData(), login.fortFileCount()))
    {
        serverPrintf("Logon denied: the fort of %d cannot be read\n", slot);
        refuseOnStream(stream);
        closeTransceiver(transceiverId);
        return;
    }
    if (!relogin)
        applyCoreRecord(slot);
    // checkPlayerLogin() has by now dealt with the connection, so there is nothing left to answer.
    if (!checkPlayerLogin(transceiverId, slot))
        return;

    flushAll();
    sendLoginBegin(slot);
    flushAll();
    sendBattleOptions(slot);
    flushAll();
    // Only before the battle's first fort; clearing later would forget what the forts already
    // taken have used.
    if (fortsReceived == 0)
        clearUsedChars();
    sendAllPlayerInfoTo(slot);
    flushAll();
    sendArchipelago(slot);
    flushAll();
    // Reads again the image tested above, this time giving it its login order. A relogin keeps the
    // order, count and template of its first login.
    if (!relogin)
        receiveFort(slot, login.fortFileData(), login.fortFileCount());
    markLoggedIn(slot, subId);
    sendLoginReply(slot, 1);
    flushAll();
    // The outer loop goes by login order, not by player id: if player 3 logged in first and player
    // 1 second, fort 3 is sent before fort 1. On a first login the player's own fort is skipped,
    // as it goes out below to everyone. On a relogin it is sent here in its old place.
    for (int k = 0; k < fortsReceived; ++k)
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        {
            const Player& other = *getPlayer(id);
            if ((other.flags & PF_EVER_LOGGED_IN) && other.loginOrder == k && (relogin || id != slot))
            {
                sendFort(id, slot, other.loginPredictableCount);
                flushAll();
            }
        }
    // The local player shares the server's own board, so nothing has to be sent to it.
    if (!isLocalServerPlayer(slot))
    {
        transmitBoard(slot);
        flushAll();
    }
    if (!relogin)
    {
        // The new fort goes to each logged-in player, the new one included, since markLoggedIn()
        // has flagged it. This has to come before makeBattleIsland(), so that the clients are told
        // the predictable count at which the server itself starts to build.
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
            if (isLoggedIn(id))
            {
                // receiveFort() has just stored this count for the new player, so nothing between
                // there and here may change predictableCount.
                MX_ASSERT_TEXT(getPlayer(lastLoginPlayerId)->loginPredictableCount == predictableCount,
                               "getPlayer(lastLoginPlayerId)->predictableCount == predictableCount");
                sendFort(slot, id, predictableCount);
            }
        if (inMission)
            buildStarterFort();
        else
            makeBattleIsland(slot);
    }
    sendDebugFlags(slot);
    flushAll();
    flushAll();
    // The server's own player counts as ready from the first login on, and is flagged before the
    // ready bits are collected for the new player.
    if (Player* me = getPlayer(myPlayerId()); me && myPlayerId() != INVALID_PLAYER_ID)
        me->flags |= PF_READY;
    sendReadyFlags(slot);
    flushAll();
    checkAllLoggedIn();
}

void recountReceivedForts()
{
    fortsReceived = 0;
    // Starting at -1 lets order 0 count as the highest so far. With orders 0 and 1 recorded,
    // fortsReceived becomes 2 and the player with order 1 is the last. If nobody ever logged in,
    // lastLoginPlayerId keeps its value.
    int highest = -1;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        const Player& other = *getPlayer(id);
        if (!(other.flags & PF_EVER_LOGGED_IN))
            continue;
        ++fortsReceived;
        if (other.loginOrder > highest)
        {
            highest = other.loginOrder;
            lastLoginPlayerId = id;
        }
    }
}

// A lighter path than a login: the slot is taken back and the records are exchanged, but no
// settings, forts or board are sent.
void handleReconnect(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!server)
        return;
    const int subId = MxReconnect(packet).subscriberId();
    serverPrintf("Reconnecting %d\n", transceiverId);
    const int slot = slotOfSubId(subId);
    if (slot == 0)
        return;
    Player& p = *getPlayer(slot);
    // A reconnect comes back to a slot that logged in before; anything else would be a
    // login that brings no fort.
    if (!(p.flags & PF_EVER_LOGGED_IN))
    {
        serverPrintf("Reconnect of %d refused: it never logged in\n", slot);
        // Slot 0 is no battle player, so this call always takes the refusing branch: it answers on
        // the connection and closes it.
        checkPlayerLogin(transceiverId, 0);
        return;
    }
    if (!checkPlayerLogin(transceiverId, slot))
        return;
    sendLoginReply(slot, 1);
    // The subscriber is this machine's own, so its record is marked as the host come back.
    if (subId == mySubId)
        p.flags |= PF_HOST | PF_HOST_RECONNECTED;
    markLoggedIn(slot, subId);
    recountReceivedForts();
    destroyProvisionalSquids();
    if (Player* me = getPlayer(myPlayerId()); me && myPlayerId() != INVALID_PLAYER_ID)
        me->flags |= PF_READY;
    sendReadyFlags(slot);
    checkAllLoggedIn();
}

// Runs on both sides. The server flags the sender by its connection, not by the bits it sent, and
// tells all players. A client takes over the bits and answers once for itself.
void handleReady(int transceiverId, MuxletStream*, MxPacket* packet)
{
    const int32_t bits = MxReady(packet).readyBits();
    if (server)
    {
        if (transceiverId == GAME_SERVER_ID)
            return;
        if (!fromPlayerOnServer(transceiverId, "MxReady"))
            return;
        getPlayer(transceiverId)->flags |= PF_READY;
        sendReadyFlags(0);
        // The start time is still 0, so the sender gets a second packet with just the top bit set,
        // which makes the client set its startFlag. Player bits 1 to 8 cannot collide with it.
        if (battleStartTime() == 0.0)
        {
            uint8_t buffer[MxReady::FIXED_SIZE];
            MxReady start(buffer, sizeof buffer);
            start.readyBits(static_cast<int32_t>(0x80000000u));
            sendToTransceiver(transceiverId, start.packet());
        }
        return;
    }
    if (!fromMyGameServer(transceiverId, "MxReady"))
        return;
    if (bits & static_cast<int32_t>(0x80000000u))
        startFlag = 1;
    Player* me = getPlayer(myPlayerId());
    // Read before the loop below, which may set this player's own flag; read afterwards, the
    // answer to the server could be skipped. A missing or unknown local player counts as ready, so
    // me is not used further down.
    const bool wasReady = !me || myPlayerId() == INVALID_PLAYER_ID || (me->flags & PF_READY);
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (bits & (1 << id))
            getPlayer(id)->flags |= PF_READY;
    if (!wasReady)
    {
        me->flags |= PF_READY;
        // Sending the packet back is this client's own report of being ready. PF_READY is now set,
        // so later packets are not answered and the exchange ends.
        sendToTransceiver(GAME_SERVER_ID, packet);
    }
}

void handleBattleStarted(int transceiverId, MuxletStream*, MxPacket*)
{
    if (!fromPlayerOnServer(transceiverId, "MxPacket82"))
        return;
    getPlayer(transceiverId)->flags |= PF_BATTLE_STARTED;
}
