/// @file The challenge lobby's state as the rest of the program sees it: the local
/// challenge player, the lobby's battles and the requests sent to the root server.
#pragma once

struct PlayerIdent;

/// Creates the lobby state when there is none, else clears it.
void resetChallengeState();
/// The lobby's connection mark and whether it takes input.
void setLobbyConnected(int connected, int inputAllowed);
/// The lobby's current zone.
void setLobbyZone(int zone);
/// In metamap mode, with the local player known: whether its challenge player sits in
/// a battle.
bool inChalBattle();
/// The number of empty player slots among a challenge battle's 8.
int chalBattleFreeSlots(int battle);
/// Tells the root server and sails to the zone's position.
void sailToZone(int zone);
/// Sends a join request for a challenge battle slot to the root server.
void sendChalJoinBattle(int code);
/// Sends the local player's sail position to the root server.
void sendChalSailPos(float x, float y);
/// Sends a challenge battle's description text and option value to the root server.
void sendChalBattleUpdate(int battle, const char* text, int value);
/// Completes an identity from the lobby's challenge players that match its subscriber
/// id or name; answers whether one matched.
bool lookupChallengePlayer(PlayerIdent& ident);
