/// @file The challenge lobby's state as the rest of the program sees it: the local
/// challenge player, the lobby's battles and the requests sent to the root server.
#pragma once

#include <cstdint>

struct PlayerIdent;
struct MxPacket;

/// The lobby's tables: players 1..39 and battles 1..9 (record 0 of each is never used),
/// eight player slots a battle.
constexpr int CL_NUM_CHAL_PLAYERS = 40;
constexpr int CL_NUM_CHAL_BATTLES = 10;
constexpr int MAX_PLAYER_PER_BATTLE = 8;
/// Challenge player flags the battle join reads and writes.
constexpr uint32_t CPF_VALID = 0x1;
constexpr uint32_t CPF_MASTER = 0x4;               ///< the master of its battle
constexpr uint32_t CPF_CONNECTED_TO_MASTER = 0x2000; ///< connected to its battle's game host

/// A player of the lobby as the battle join needs it.
struct ChalPlayer
{
    uint32_t id = 0;
    uint32_t subId = 0;
    uint32_t flags = 0;
    uint32_t battle = 0; ///< 0: in no battle
    uint32_t slot = 0;   ///< 0..7 in that battle
    char address[40] = {};
};
/// A battle of the lobby: the challenge player index in each slot, 0 free.
struct ChalBattle
{
    uint32_t flags = 0;
    int32_t id = 0;
    uint32_t playerIds[MAX_PLAYER_PER_BATTLE] = {};
};

/// The lobby's records; null for an index outside 1..39 (players) or 1..9 (battles).
ChalPlayer* getChalPlayer(int index);
ChalBattle* getChalBattle(int battle);
/// The local player's challenge player index (0 until the root server announced it).
int myChalPlayerId();
void setMyChalPlayerId(int index);
/// Both tables emptied.
void clearChalTables();

/// The root server's lobby packets (32..37, 103 and 113) applied to the lobby's records.
void handleChalPlayerAdd(MxPacket* packet);
void handleChalPlayerDel(MxPacket* packet);
void handleChalPlayerUpdate(MxPacket* packet);
void handleChalBattleAdd(MxPacket* packet);
void handleChalBattleDel(MxPacket* packet);
void handleChalJoinRefused(MxPacket* packet);
void handleChalBattleOptions(MxPacket* packet);
void handleChatBattleUpdate(MxPacket* packet);
/// The lobby's world: the zone packet (38).
void handleChalZoneInfo(MxPacket* packet);
/// The lobby's two refresh counters raised.
void refreshLobby();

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
