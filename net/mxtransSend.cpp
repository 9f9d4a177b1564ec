/// @file The transceiver table: sending, broadcasting and the flush.
#include "net/mxtrans.h"

#include "core/mxassert.h"
#include "net/Player.h"
#include "core/state.h"
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/Player.h"

namespace
{

// Turns an id outside the table into null without the assertion of getTransceiver, so the senders
// below answer 0 for it.
MuxletStream* streamOf(int id)
{
    return id >= MIN_TRANSCEIVER_ID && id < NUM_TRANSCEIVERS ? getTransceiver(id) : nullptr;
}

bool isPlayerId(int id)
{
    return id >= FIRST_REAL_PLAYER && id <= LAST_REAL_PLAYER;
}

} // namespace

int sendToTransceiver(int id, MxPacket* packet)
{
    // The login test covers ids 1..8 only. Pending connections have negative ids and pass, so they
    // can be answered before they log in.
    if (!packet || (isPlayerId(id) && !isLoggedIn(id)))
        return 0;
    MuxletStream* s = streamOf(id);
    return s ? s->writePacket(packet) : 0;
}

int sendDatagram(int id, MxPacket* packet, const SocketAddress& address)
{
    MuxletStream* s = streamOf(id);
    return s && packet ? s->writeDatagram(packet, address) : 0;
}

int sendKeepAliveTo(int id)
{
    MuxletStream* s = streamOf(id);
    return s ? s->sendKeepAlive() : 0;
}

void broadcastToPlayers(MxPacket* packet)
{
    const int me = myPlayerId();
    // Empty slots and players not logged in are skipped inside sendToTransceiver; a failed send
    // does not stop the round.
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (id != me)
            sendToTransceiver(id, packet);
}

void serverBroadcast(int exceptId, MxPacket* packet)
{
    if (!MX_ASSERT_TEXT(server, "server"))
        return;
    const int me = myPlayerId();
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (id != me && id != exceptId)
            sendToTransceiver(id, packet);
}

void flushTransceiver(int id)
{
    // Id 0 is refused here, although flushTransceivers also visits slot 0.
    if (!MX_ASSERT_TEXT(id > 0 && id < NUM_TRANSCEIVERS, "id > INVALID_PLAYER_ID && id < NUM_TRANSCEIVERS"))
        return;
    if (MuxletStream* s = getTransceiver(id))
        s->flush();
}

void flushTransceivers()
{
    for (int id = 0; id < NUM_TRANSCEIVERS; ++id)
        if (MuxletStream* s = getTransceiver(id))
            s->flush();
    // Pending streams are not in the table, so the loop above misses them and their queued answers
    // would stay in the buffers.
    flushPendingStreams();
}
