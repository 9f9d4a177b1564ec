/// @file Battle login, keep-alive and server migration: no battle is joined yet.
#include "core/battleLogin.h"

#include "core/crashState.h"
#include "core/standInCalls.h"
#include "net/Player.h"

void keepAliveTick() {} // STAND-IN
void loginWait(int) {} // STAND-IN
void startLoginWait() { noteStandInCall("startLoginWait"); } // STAND-IN
void stopLoginWait() { noteStandInCall("stopLoginWait"); } // STAND-IN
bool isLoginWaitRunning() { return false; } // STAND-IN
void clearLastHeardFrames() { noteStandInCall("clearLastHeardFrames"); } // STAND-IN
void clearLastHeardFrame(int) {} // STAND-IN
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

void getBattleTerritory(uint8_t* out) // STAND-IN: the battle's territory is not kept yet
{
    for (int i = 0; i < 6; ++i)
        out[i] = 0;
}
double earlyCaptureSecondsLeft() { return 0.0; } // STAND-IN
double battleStartTime() { return 0.0; } // STAND-IN
bool archipelagoBuilt() { return false; } // STAND-IN
void createArchipelago(MxPacket*) { noteStandInCall("createArchipelago"); } // STAND-IN

void markHostGone()
{
    for (int id = 0; id < MAX_PLAYERS; ++id)
    {
        Player& p = *getPlayer(id);
        if (p.flags & PF_HOST)
            p.flags = (p.flags & ~(PF_LOGGED_IN | PF_READY)) | PF_GONE;
    }
    writeStateFile();
}
