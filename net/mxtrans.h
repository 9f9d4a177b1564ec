/// @file The transceiver table: the program's connections by id, the listeners of a
/// host, and the only ways the game sends. Main thread only.
#pragma once

#include "net/MxPacket.h"
#include "net/SocketAddress.h"

class MuxletStream;

/// Connection ids.
enum : int
{
    FIRST_REAL_PLAYER = 1,   ///< 1..8: the players on the game server
    LAST_REAL_PLAYER = 8,
    END_REAL_PLAYERS = 9,
    GAME_SERVER_ID = 9,      ///< the game server, seen from a client
    ROOT_SERVER_ID = 10,     ///< the root server (4096-byte buffers)
    CHALLENGE_SERVER_ID = 11,
    UDP_BROADCAST_ID = 12,   ///< the LAN broadcast socket over UDP
    IPX_BROADCAST_ID = 13,   ///< never open here: there is no IPX
    NUM_TRANSCEIVERS = 22,   ///< 14..21 are not assigned
    MIN_TRANSCEIVER_ID = -32,///< -31..-1: accepted connections not logged in yet
    MAX_TRANSCEIVER_ID = 21,
};

/// Stream buffer sizes: the root server's and the broadcast sockets', every other.
constexpr int SMALL_TRANSCEIVER_BUFFER = 4096;
constexpr int TRANSCEIVER_BUFFER = 65536;

/// How many packets the pump reads from one connection at most per pass, so that a
/// flooding peer cannot hold the main loop; the rest waits for the next pass.
constexpr int MAX_READS_PER_PUMP = 64;

/// Clears the listeners, the table and the deferred packets and registers the
/// handlers of the stream events; once at start-up.
void initTransceivers();
/// A host that also plays: the loopback listener on the port, and connection 9 to it.
void openLocalPair(int port);
/// The game server's end of the local pair becomes the connection of playerId (the fort,
/// where nobody logs in: the requests of the local player then come from its id).
/// Answers the id, or 0 when no loopback connection waited.
int acceptLocalPlayer(int playerId);
/// Opens the TCP and loopback listeners on the port (each only once; SPX does not
/// exist here).
void serveOnPort(int port);
/// The LAN broadcast socket (connection 12) on rootServerBroadcastPort.
void openBroadcast();
void closeBroadcast();
/// This machine's LAN address, port 0; "0.0.0.0" when it has none.
SocketAddress getLocalLanAddress();

/// Connects id to the address (the text's port unless port is given), TCP with
/// no delay, non-blocking, with write buffering. Answers 1 at once when id already
/// holds a completed connection; 0 when the socket does not open. firstPacket (may be
/// null) is sent as soon as the connection completes.
int connectTransceiver(int id, const char* addressText, int port, MxPacket* firstPacket);
/// Moves the pending connection into slot transId (1..8 on the game server, 9 on a
/// client), with write buffering; answers transId, or 0 when refused.
int acceptPendingTransceiver(int pendingId, int transId);
/// Puts a stream into an empty slot and gives it the id; 0 when refused.
int setTransceiver(int id, MuxletStream* stream);
/// Closes the connection (a pending one for negative ids) and frees its deferred
/// packet; lag sampling forgets it first when it measures it.
void closeTransceiver(int id);
void closeAllTransceivers();
void closeAllPendingTransceivers();
/// On the game server only: slots 1..8.
void closeAllPlayerTransceivers();

/// The peer of a connection; "0.0.0.0" port 0 for an empty slot.
SocketAddress getTransceiverAddress(int id);
/// That address as text without port or letters.
const char* getTransceiverAddressText(int id);
/// Whether connection id exists and is open.
int isTransceiverOpen(int id);
/// 1 connected, 0 not yet (or an empty slot), -1 failed.
int isTransceiverWritable(int id);
/// The stream of an id (-31..-1 pending, 0..21 the table), null when none.
MuxletStream* getTransceiver(int id);

/// Sends one packet: nothing to an empty slot, nor to a player 1..8 who is not logged
/// in. Answers 1 when the packet was queued.
int sendToTransceiver(int id, MxPacket* packet);
/// One datagram to an explicit address (LAN broadcasts and their answers).
int sendDatagram(int id, MxPacket* packet, const SocketAddress& address);
int sendKeepAliveTo(int id);
/// To every logged-in player 1..8 with a connection, except the local player.
void broadcastToPlayers(MxPacket* packet);
/// On the game server: the same, also skipping exceptId.
void serverBroadcast(int exceptId, MxPacket* packet);

void flushTransceiver(int id);
/// Flushes the write buffer of every open connection; once per main-loop pass.
void flushTransceivers();
/// The receive pump: accepts (loopback first), reads the pending connections, then
/// each slot until no whole packet is left or MAX_READS_PER_PUMP were read.
void pumpTransceivers();
