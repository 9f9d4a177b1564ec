/// @file The battle-end test: no battles run yet.
#include "pieces/battleEnd.h"

void checkBattleEnd() {}
bool isBattleOver()
{
    return false;
}
