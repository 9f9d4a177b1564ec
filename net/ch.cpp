/// @file The challenge lobby's state: no lobby is reached yet.
#include "net/ch.h"

#include "core/standInCalls.h"
#include "net/Player.h"
#include "net/playerIdent.h"

int CoreData::getLevel() const { return rank; } // STAND-IN: the level from rank and technologies
void resetChallengeState() { noteStandInCall("resetChallengeState"); } // STAND-IN
void setLobbyConnected(int, int) { noteStandInCall("setLobbyConnected"); } // STAND-IN
void setLobbyZone(int) { noteStandInCall("setLobbyZone"); } // STAND-IN
bool inChalBattle() { return false; } // STAND-IN
int chalBattleFreeSlots(int) { return 8; } // STAND-IN
void sailToZone(int) { noteStandInCall("sailToZone"); } // STAND-IN
void sendChalJoinBattle(int) {} // STAND-IN
void sendChalSailPos(float, float) {} // STAND-IN
void sendChalBattleUpdate(int, const char*, int) {} // STAND-IN
bool lookupChallengePlayer(PlayerIdent&) { return false; } // STAND-IN
