/// @file The battle-end test: no battles run yet.
#include "pieces/battleEnd.h"

void checkBattleEnd() {} // STAND-IN
bool isBattleOver() // STAND-IN
{
    return false;
}
