/// @file The players' packets: player info (43), alliances (61, 119, 120, 121) and draw
/// offers (111). The game server applies and relays what a player may say of itself;
/// a client applies what its game server sends.
#pragma once

class MuxletStream;
struct MxPacket;

/// Game server only: the record's player info to connection toId.
void sendPlayerInfo(int playerId, int toId);
/// Game server only: the record's player info to every logged-in player.
void broadcastPlayerInfo(int playerId);

/// The local player's draw offer to the game server.
void offerDraw();
/// Every offer withdrawn here and at the players.
void withdrawDrawOffer();
/// The time until which a relayed draw offer stands (0 when none was relayed).
double drawDeadline();
/// The relayed offer's deadline forgotten (the offer lapsed).
void clearDrawDeadline();

/// Alliance requests and answers of the local player to the game server.
void requestAlliance(int otherPlayerId);
void completeAlliance(int requesterId);
void breakAlliance(int otherPlayerId);

void handlePlayerInfo(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleAlliances(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleDrawOffer(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleAllianceRequest(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleAllianceComplete(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleAllianceBroken(int transceiverId, MuxletStream* stream, MxPacket* packet);
