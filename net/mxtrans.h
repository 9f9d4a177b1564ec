/// @file The transceiver table: the program's connections by id, and the only ways
/// the game sends.
#pragma once

/// Connection ids.
enum : int
{
    FIRST_REAL_PLAYER = 1,   ///< 1..8: the players on the game server
    LAST_REAL_PLAYER = 8,
    GAME_SERVER_ID = 9,      ///< the game server, seen from a client
    ROOT_SERVER_ID = 10,
    CHALLENGE_SERVER_ID = 11,
    UDP_BROADCAST_ID = 12,
    IPX_BROADCAST_ID = 13,
    MIN_TRANSCEIVER_ID = -32,
    MAX_TRANSCEIVER_ID = 21,
};

/// Clears the transceiver table; once at start-up.
void initTransceivers();
/// Flushes the write buffer of every open connection; once per main-loop pass.
void flushTransceivers();
/// The receive pump: accepts, reads, validates and dispatches every waiting packet.
void pumpTransceivers();
/// Whether connection id exists and is open.
int isTransceiverOpen(int id);
