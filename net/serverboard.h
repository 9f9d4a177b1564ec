/// @file The game server's side of a battle's connections: logins and reconnects, the
/// forts exchanged in login order, the whole board sent to a player who logs in, and
/// the ready and start handshake.
#pragma once

#include "core/format.h"

#include <cstdint>

class MuxletStream;
struct MxPacket;

/// Writes a line of the server log.
void serverLogLine(const char* line);

/// Set while the game server sends the whole board to a player who logs in.
extern int sendingBoard;
/// The player the board is being sent to (0 when none).
extern int sendingBoardTo;
/// Set when the battle may start (every player ready); the state machine reads it.
extern int startFlag;
/// Forts taken in this battle; the next fort's login order.
extern int fortsReceived;
/// The player whose fort the server took last.
extern int lastLoginPlayerId;

/// The battle's login state back to its start (no fort taken, nobody to start).
void resetServerBoard();
/// Counts the forts of the players who ever logged in again and finds the last of them:
/// a new game server knows them from the player records before anyone logs in to it.
void recountReceivedForts();

void handleLoginRequest(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleReconnect(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleReady(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleBattleStarted(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// The record 1..8 with that subscriber id, 0 when none.
int slotOfSubId(int subId);
/// Takes a login for the slot: the pending connection id moves into it. A slot outside
/// 1..8 or one already logged in is refused: packet 40 refused, the connection closed.
/// Answers 1 when accepted.
int checkPlayerLogin(int transceiverId, int slot);
/// Packet 40: the version, the player id and whether it was accepted.
void sendLoginReply(int playerId, int accepted);
/// Packet 41 to the player: its id, the battle's settings.
void sendLoginBegin(int playerId);
/// The info of every record with a subscriber id, to the player.
void sendAllPlayerInfoTo(int playerId);
/// The record's subscriber id and address, its flags logged in; its info to everyone.
void markLoggedIn(int playerId, int subId);
/// Packet 114 to the player (the server builds its own archipelago first).
void sendArchipelago(int playerId);
/// This machine is the server and the player is the local one.
bool isLocalServerPlayer(int playerId);
/// Takes a player's fort: its login order and predictable count, its template from the
/// image (the local player's from its own fort). Answers 0 when the image is refused.
int receiveFort(int playerId, const uint8_t* data, int size);
/// Packet 42: from's fort to player to, with the predictable count it must be built at.
/// Nothing when from's template is empty or its image would not fit a packet.
void sendFort(int from, int to, int predictable);
/// The whole board to the player: surface squids first, each with its contents, then
/// every walker popped again so its state reaches everyone.
void transmitBoard(int playerId);
/// Builds the player's island at its battle seat from its template.
void makeBattleIsland(int playerId);
/// Packet 110 with the ready bits of players 1..8, to one connection (0: all players).
void sendReadyFlags(int to);
/// Sets startFlag when one player slot is assigned, or all but one are defeated.
void checkAllLoggedIn();
/// One server log line (translated and formatted, at most 1024 characters).
template <class... A>
void serverPrintf(const char* format, const A&... args)
{
    char line[1024];
    xlatSnprintf(line, sizeof line, format, args...);
    serverLogLine(line);
}
