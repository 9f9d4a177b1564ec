/// @file The lobby: the zone table; the root and challenge servers are not reached yet.
#include "core/lobby.h"

#include "core/standInCalls.h"

ZoneRecord zoneTable[NUM_ZONE_RECORDS] = {};

void sendRootHello(int) { noteStandInCall("sendRootHello"); } // STAND-IN
void sendChalLogin(int, const Terr&) { noteStandInCall("sendChalLogin"); } // STAND-IN
void launchRootServerChoice(int) {} // STAND-IN
void enterLanSearchState(int) { noteStandInCall("enterLanSearchState"); } // STAND-IN
void resetBattleJoinTracking() { noteStandInCall("resetBattleJoinTracking"); } // STAND-IN
void runBattleJoinMonitor() { noteStandInCall("runBattleJoinMonitor"); } // STAND-IN

const uint8_t* globalBattleOptionBytes() // STAND-IN: the options are not kept yet
{
    static const uint8_t none[BATTLE_OPTION_BYTES] = {};
    return none;
}
void applyBattleOptions(const uint8_t*, int) { noteStandInCall("applyBattleOptions"); } // STAND-IN
