/// @file Island dwellers: none are made yet; the requests are counted.
#include "units/Dude.h"

int standInDudesGoing = 0, standInDudesFalling = 0, standInLiveDudes = 0, standInDudesScared = 0;

void spawnDudeGoingTo(int, int) { ++standInDudesGoing; } // STAND-IN
void spawnFallingDude(int, int) { ++standInDudesFalling; } // STAND-IN
void spawnDudeGoingHome(int) {} // STAND-IN
int liveDudeCount() { return standInLiveDudes; } // STAND-IN
void scareDudesNear(float, float) { ++standInDudesScared; } // STAND-IN
