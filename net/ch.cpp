/// @file The challenge lobby's state: no lobby is reached yet.
#include "net/ch.h"

#include "core/standInCalls.h"

void resetChallengeState() { noteStandInCall("resetChallengeState"); } // STAND-IN
void setLobbyConnected(int, int) { noteStandInCall("setLobbyConnected"); } // STAND-IN
void setLobbyZone(int) { noteStandInCall("setLobbyZone"); } // STAND-IN
bool inChalBattle() { return false; } // STAND-IN
int chalBattleFreeSlots(int) { return 8; } // STAND-IN
void sailToZone(int) { noteStandInCall("sailToZone"); } // STAND-IN
void sendChalJoinBattle(int) {} // STAND-IN
void sendChalSailPos(float, float) {} // STAND-IN
void sendChalBattleUpdate(int, const char*, int) {} // STAND-IN
