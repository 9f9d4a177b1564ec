/// @file Computer players: none play yet; money given to them is counted.
#include "ai/ai.h"

#include "core/standInCalls.h"
#include "core/state.h"
#include "net/Player.h"

int standInAiMoney[9] = {};

void runComputerPlayers() {} // STAND-IN

ComputerPlayer* getAi(int playerId) // STAND-IN: the brain a player record carries
{
    const Player* p = playerId > 0 ? getPlayer(playerId) : nullptr;
    return p && !inMetamapMode ? p->brain : nullptr;
}
void makeAi(int) {} // STAND-IN
void deleteAi(int) { noteStandInCall("deleteAi"); } // STAND-IN

void aiAddMoney(int playerId, int amount) // STAND-IN
{
    if (playerId >= 0 && playerId < 9)
        standInAiMoney[playerId] += amount;
}

void crankAiMoney() {} // STAND-IN
void setAiParam(int) {} // STAND-IN
void aiDebugToggle(const InputEvent&) {} // STAND-IN
void aiNoteSquid(int, int, int) {} // STAND-IN
void aiOnAttacked(int, int, int) {} // STAND-IN
void aiNoteGeyser(int, int) {} // STAND-IN
