/// @file Battle login, keep-alive and server migration: no battle is joined yet.
#include "core/battleLogin.h"

#include "core/standInCalls.h"

void keepAliveTick() {} // STAND-IN
void loginWait(int) {} // STAND-IN
void startLoginWait() { noteStandInCall("startLoginWait"); } // STAND-IN
void stopLoginWait() { noteStandInCall("stopLoginWait"); } // STAND-IN
bool isLoginWaitRunning() { return false; } // STAND-IN
void clearLastHeardFrames() { noteStandInCall("clearLastHeardFrames"); } // STAND-IN
void clearBattleTerritory() { noteStandInCall("clearBattleTerritory"); } // STAND-IN
void resetBattleValues() { noteStandInCall("resetBattleValues"); } // STAND-IN

void sendLoginRequest() { noteStandInCall("sendLoginRequest"); } // STAND-IN
void showConnectedText() { noteStandInCall("showConnectedText"); } // STAND-IN
void takeClientList(const uint8_t*) { noteStandInCall("takeClientList"); } // STAND-IN
void startServerMigration() { noteStandInCall("startServerMigration"); } // STAND-IN
void migrateServer(int) {} // STAND-IN

void startChampionBattle() { noteStandInCall("startChampionBattle"); } // STAND-IN
void startTestServer() {} // STAND-IN
void joinTestBattle() {} // STAND-IN

double battleCountingTime() { return 0.0; } // STAND-IN
void uncountGamePlayed() {} // STAND-IN
void countGameCompleted() {} // STAND-IN
