/// @file The transceiver table: slots, listeners, connecting, accepting, closing and
/// the receive pump.
#include "net/mxtrans.h"

#include "core/format.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "net/Player.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/lag.h"
#include "net/socket.h"

#include <cstdio>

namespace
{

// Keeps one stream pointer for each id 0..21; accepted connections not logged in yet have negative
// ids and are reached through getPendingStream instead. A slot is filled by connecting, by opening
// a local or broadcast socket, or by moving a pending stream in, and closeTransceiver empties it.
// Code that reads a slot must expect null.
MuxletStream* transceivers[NUM_TRANSCEIVERS] = {};
// The first packet of a connection still being made. The slot owns it: onConnected frees it after
// sending, freeDeferred when the connection is closed or replaced.
MxPacket* deferredFirstPacket[NUM_TRANSCEIVERS] = {};
MuxletListener* tcpListener = nullptr;
MuxletListener* listeningMxLocal = nullptr;

bool inTable(int id)
{
    return id >= 0 && id < NUM_TRANSCEIVERS;
}

int bufferSizeOf(int id)
{
    return id == ROOT_SERVER_ID || id == CHALLENGE_SERVER_ID || id == UDP_BROADCAST_ID || id == IPX_BROADCAST_ID
               ? SMALL_TRANSCEIVER_BUFFER
               : TRANSCEIVER_BUFFER;
}

void freeDeferred(int id)
{
    freePacket(deferredFirstPacket[id]);
    deferredFirstPacket[id] = nullptr;
}

/// The outgoing connection completed: the packet kept for that moment leaves now.
void onConnected(int id, MuxletStream* stream, MxPacket*)
{
    // Comparing the stream drops a late event from a connection that has since been replaced;
    // without it the new connection's packet would leave on the old stream.
    if (!inTable(id) || !deferredFirstPacket[id] || transceivers[id] != stream)
        return;
    MxPacket* first = deferredFirstPacket[id];
    // Cleared before the write, so that closing this id during writePacket cannot free the same
    // packet a second time.
    deferredFirstPacket[id] = nullptr;
    stream->writePacket(first);
    freePacket(first);
}

// A listener that did not open is deleted here, so callers need to test only for null.
MuxletListener* openListener(const char* format, int port)
{
    char text[48];
    std::snprintf(text, sizeof text, format, port);
    auto* listener = new MuxletListener(text, TRANSCEIVER_BUFFER);
    if (listener->isOpen())
        return listener;
    delete listener;
    return nullptr;
}

void closeListener(MuxletListener*& listener)
{
    delete listener;
    listener = nullptr;
}

} // namespace

void initTransceivers()
{
    closeListener(tcpListener);
    closeListener(listeningMxLocal);
    // The slots are only set to null, without closing or freeing what they held, so this must run
    // before the first connection is made.
    for (int id = 0; id < NUM_TRANSCEIVERS; ++id)
    {
        transceivers[id] = nullptr;
        deferredFirstPacket[id] = nullptr;
    }
    registerPacketHandler(MX_CONNECTED, onConnected);
    registerPacketHandler(MX_TERMINATED, handleStreamTerminated);
}

void openLocalPair(int port)
{
    // The loopback listener is replaced even when one is open, so that it matches the port the
    // client end dials below. serveOnPort keeps an existing one.
    closeListener(listeningMxLocal);
    listeningMxLocal = openListener("mxlocal,*:%d,s", port);
    if (!MX_ASSERT_TEXT(listeningMxLocal, "listeningMxLocal->isOpen()") ||
        !MX_ASSERT_TEXT(!transceivers[GAME_SERVER_ID], "!transceivers[GAME_SERVER_ID]"))
        return;
    char text[48];
    std::snprintf(text, sizeof text, "mxlocal,*:%d,c", port);
    auto* stream = new MuxletStream(text, GAME_SERVER_ID, TRANSCEIVER_BUFFER);
    if (!MX_ASSERT_TEXT(stream->isOpen(), "transceivers[GAME_SERVER_ID]->isOpen()"))
    {
        // A stream is given up through closeStream, here and in the other functions of this table,
        // while listeners are deleted.
        stream->closeStream();
        return;
    }
    stream->setBuffered(1);
    transceivers[GAME_SERVER_ID] = stream;
}

int acceptLocalPlayer(int playerId)
{
    if (!listeningMxLocal)
        return 0;
    // The result of accept() is not used, so the new connection is found by comparing the pending
    // ids before and after. Index k stands for id -k and index 0 stays unused. With -1 occupied
    // before and -2 filled by the call, -2 is moved to playerId.
    bool taken[-MIN_TRANSCEIVER_ID] = {};
    for (int k = 1; k < -MIN_TRANSCEIVER_ID; ++k)
        taken[k] = getPendingStream(-k) != nullptr;
    listeningMxLocal->accept();
    for (int k = 1; k < -MIN_TRANSCEIVER_ID; ++k)
        if (!taken[k] && getPendingStream(-k))
            return acceptPendingTransceiver(-k, playerId);
    return 0;
}

void serveOnPort(int port)
{
    if (!MX_ASSERT_TEXT(port > 0 && port < 0x10000, "port > 0 && port < 0x10000"))
        return;
    trace(29, "Serving on port %d\n\n", port);
    // A listener that is already open stays on its old port, whatever port is given now.
    if (!tcpListener)
        tcpListener = openListener("tcp,*:%d,sn", port);
    if (!listeningMxLocal)
        listeningMxLocal = openListener("mxlocal,*:%d,s", port);
}

void openBroadcast()
{
    // There is no IPX here: the LAN search always goes over UDP.
    if (transceivers[UDP_BROADCAST_ID])
        return;
    char text[48];
    std::snprintf(text, sizeof text, "udp,*:%d,s", rootServerBroadcastPort);
    auto* stream = new MuxletStream(text, UDP_BROADCAST_ID, SMALL_TRANSCEIVER_BUFFER);
    if (!stream->isOpen())
    {
        stream->closeStream();
        return;
    }
    transceivers[UDP_BROADCAST_ID] = stream;
}

void closeBroadcast()
{
    closeTransceiver(UDP_BROADCAST_ID);
    closeTransceiver(IPX_BROADCAST_ID);
}

SocketAddress getLocalLanAddress()
{
    SocketAddress a;
    if (!localIpv4Address(a))
        a.setIp(0, 0);
    a.setPort(0);
    return a;
}

int connectTransceiver(int id, const char* addressText, int port, MxPacket* firstPacket)
{
    if (!MX_ASSERT_TEXT(inTable(id), "id < NUM_TRANSCEIVERS") || !addressText)
        return 0;
    MuxletStream* current = transceivers[id];
    // A connection still being made, or one no longer open, does not count as connected and is
    // replaced below.
    if (current && current->isOpen() && !(current->flags & MX_CONNECT_PENDING))
        return 1;

    SocketAddress address;
    parseSocketAddress(address, addressText, port);
    address.forceStreamProtocol();
    address.addFlagLetters("cnb");
    auto* stream = new MuxletStream(address, id, bufferSizeOf(id));
    if (!stream->isOpen())
    {
        stream->closeStream();
        return 0;
    }
    stream->setBuffered(1);
    // The old connection is closed only after the new socket has opened, so a failed attempt
    // leaves the slot as it was. It must also precede the assignment, because closeTransceiver
    // empties the slot.
    if (current)
        closeTransceiver(id);
    transceivers[id] = stream;
    freeDeferred(id);
    if (firstPacket)
        deferredFirstPacket[id] = finalizePacket(firstPacket, 0, nullptr);
    return 1;
}

int acceptPendingTransceiver(int pendingId, int transId)
{
    // The role decides which slots are allowed. Each later check runs only if the earlier ones
    // held, so the table is not indexed with an id outside its range.
    bool ok = server ? MX_ASSERT_TEXT(transId >= FIRST_REAL_PLAYER && transId < END_REAL_PLAYERS,
                                      "FIRST_REAL_PLAYER <= transId && transId < END_REAL_PLAYERS")
                     : MX_ASSERT_TEXT(transId == GAME_SERVER_ID, "transId == GAME_SERVER_ID");
    ok = ok && MX_ASSERT_TEXT(!transceivers[transId], "transceivers[transId] == NULL");
    ok = ok && MX_ASSERT_TEXT(pendingId < 0, "pendingId < 0");
    MuxletStream* stream = ok ? getPendingStream(pendingId) : nullptr;
    if (!stream)
        return 0;
    // Taken off the pending list before it gets its new id; otherwise two ids would lead to one
    // stream and closing the pending one would pull it from under the slot.
    removePending(pendingId);
    stream->transceiverId = transId;
    stream->setBuffered(1);
    transceivers[transId] = stream;
    return transId;
}

// On 0 the stream is neither stored nor closed, so it stays with the caller.
int setTransceiver(int id, MuxletStream* stream)
{
    if (!MX_ASSERT_TEXT(inTable(id), "id < NUM_TRANSCEIVERS") ||
        !MX_ASSERT_TEXT(!transceivers[id], "transceivers[id] == NULL") || !stream)
        return 0;
    stream->transceiverId = id;
    transceivers[id] = stream;
    return 1;
}

void closeTransceiver(int id)
{
    if (id < 0)
    {
        // Lag sampling has to drop its pointer while the stream still exists, hence before
        // closePending.
        if (MuxletStream* s = getPendingStream(id))
            forgetLagStream(s);
        closePending(id);
        return;
    }
    if (!MX_ASSERT_TEXT(id < NUM_TRANSCEIVERS, "id < NUM_TRANSCEIVERS"))
        return;
    // The slot is emptied before the stream closes, so that code run by the close finds nothing
    // under this id and cannot close it twice.
    MuxletStream* stream = transceivers[id];
    transceivers[id] = nullptr;
    freeDeferred(id);
    if (stream)
    {
        forgetLagStream(stream);
        stream->closeStream();
    }
}

void closeAllTransceivers()
{
    for (int id = 0; id < NUM_TRANSCEIVERS; ++id)
        closeTransceiver(id);
}

void closeAllPendingTransceivers()
{
    // Runs from -1 down to -31; -32 is only the limit.
    for (int id = -1; id > MIN_TRANSCEIVER_ID; --id)
        closeTransceiver(id);
}

void closeAllPlayerTransceivers()
{
    if (!server)
        return;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        closeTransceiver(id);
}

MuxletStream* getTransceiver(int id)
{
    if (!MX_ASSERT_TEXT(id >= MIN_TRANSCEIVER_ID && id < NUM_TRANSCEIVERS,
                        "-mxMAX_PENDING <= id && id < NUM_TRANSCEIVERS"))
        return nullptr;
    return id < 0 ? getPendingStream(id) : transceivers[id];
}

SocketAddress getTransceiverAddress(int id)
{
    // The range is tested first because getTransceiver asserts on a bad id, whereas this query
    // simply answers the zero address.
    MuxletStream* s = id >= MIN_TRANSCEIVER_ID && id < NUM_TRANSCEIVERS ? getTransceiver(id) : nullptr;
    if (s)
        return s->peerAddress;
    SocketAddress none;
    none.setIp(0, 0);
    return none;
}

const char* getTransceiverAddressText(int id)
{
    return formatSocketAddress(getTransceiverAddress(id), 0, 0, 0);
}

int isTransceiverOpen(int id)
{
    MuxletStream* s = id >= MIN_TRANSCEIVER_ID && id < NUM_TRANSCEIVERS ? getTransceiver(id) : nullptr;
    return s && s->isOpen() ? 1 : 0;
}

int isTransceiverWritable(int id)
{
    MuxletStream* s = id >= MIN_TRANSCEIVER_ID && id < NUM_TRANSCEIVERS ? getTransceiver(id) : nullptr;
    return s ? s->socket.isWritable() : 0;
}

void pumpTransceivers()
{
    // The loopback first, so that a host's own client takes the lowest pending id.
    if (listeningMxLocal)
        listeningMxLocal->accept();
    if (tcpListener)
        tcpListener->accept();
    // Read before the slots, so a pending connection that is moved into a slot here still gets its
    // turn in the loop below during the same pass.
    readPendingStreams();
    // The slot is looked up again before each packet, because a connection may be closed or
    // replaced while it is being read. A null or empty packet ends the turn of that slot alone.
    for (int id = 0; id < NUM_TRANSCEIVERS; ++id)
        for (int reads = 0; reads < MAX_READS_PER_PUMP && transceivers[id]; ++reads)
        {
            MxPacket* p = transceivers[id]->readPacket(1);
            if (!p || p->length() == 0)
                break;
        }
}
