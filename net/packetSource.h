/// @file Who may say what: the checks that the handlers of the battle's packets make of
/// the connection a packet came from and of the player ids it carries, each refusal
/// written as one trace line.
#pragma once

/// A battle player id 1..8.
bool isBattlePlayerId(int playerId);
/// On a client: the packet came from its game server (connection 9).
bool fromMyGameServer(int transceiverId, const char* packetName);
/// The packet came over connection 9: from the game server on a client, or on the game
/// server from its own loopback client, which its own player's login answers reach.
bool overGameServerLink(int transceiverId, const char* packetName);
/// On the game server: the packet came from a logged-in player's connection 1..8.
bool fromPlayerOnServer(int transceiverId, const char* packetName);
/// Writes the refusal of a packet: its name, the connection and the reason.
void refusePacket(int transceiverId, const char* packetName, const char* reason);
