/// @file The challenge lobby's state: the player and battle records; the root server's
/// lobby packets are not applied yet.
#include "net/ch.h"

#include "core/standInCalls.h"
#include "net/Player.h"
#include "net/playerIdent.h"

namespace
{
ChalPlayer chalPlayers[CL_NUM_CHAL_PLAYERS];
ChalBattle chalBattles[CL_NUM_CHAL_BATTLES];
int localChalPlayer = 0;
} // namespace

ChalPlayer* getChalPlayer(int index)
{
    return index >= 1 && index < CL_NUM_CHAL_PLAYERS ? &chalPlayers[index] : nullptr;
}

ChalBattle* getChalBattle(int battle)
{
    return battle >= 1 && battle < CL_NUM_CHAL_BATTLES ? &chalBattles[battle] : nullptr;
}

int myChalPlayerId()
{
    return localChalPlayer;
}

void setMyChalPlayerId(int index)
{
    localChalPlayer = getChalPlayer(index) ? index : 0;
}

void clearChalTables()
{
    for (ChalPlayer& p : chalPlayers)
        p = ChalPlayer{};
    for (ChalBattle& b : chalBattles)
        b = ChalBattle{};
    localChalPlayer = 0;
}

void handleChalPlayerAdd(MxPacket*) {} // STAND-IN
void handleChalPlayerDel(MxPacket*) {} // STAND-IN
void handleChalPlayerUpdate(MxPacket*) {} // STAND-IN
void handleChalBattleAdd(MxPacket*) {} // STAND-IN
void handleChalBattleDel(MxPacket*) {} // STAND-IN
void handleChalJoinRefused(MxPacket*) {} // STAND-IN
void handleChalBattleOptions(MxPacket*) {} // STAND-IN
void handleChatBattleUpdate(MxPacket*) {} // STAND-IN
void handleChalZoneInfo(MxPacket*) {} // STAND-IN
void refreshLobby() {} // STAND-IN: the meta display and the battle status count them

int CoreData::getLevel() const { return rank; } // STAND-IN: the level from rank and technologies
void resetChallengeState() // STAND-IN: only the records, which are cleared
{
    noteStandInCall("resetChallengeState");
    clearChalTables();
}
void setLobbyConnected(int, int) { noteStandInCall("setLobbyConnected"); } // STAND-IN
void setLobbyZone(int) { noteStandInCall("setLobbyZone"); } // STAND-IN
bool inChalBattle() { return false; } // STAND-IN
int chalBattleFreeSlots(int) { return 8; } // STAND-IN
void sailToZone(int) { noteStandInCall("sailToZone"); } // STAND-IN
void sendChalJoinBattle(int) {} // STAND-IN
void sendChalSailPos(float, float) {} // STAND-IN
void sendChalBattleUpdate(int, const char*, int) {} // STAND-IN
bool lookupChallengePlayer(PlayerIdent&) { return false; } // STAND-IN
