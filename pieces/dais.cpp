/// @file The temple: no dais menu opens yet.
#include "pieces/dais.h"

int activeDaisSid = 0; // STAND-IN: set by the dais menu
bool isPriestSacrificing(int) { return false; } // STAND-IN
void applySacrificeReward(int, int) {} // STAND-IN
bool canSacrificeAt(int, int) { return false; } // STAND-IN: no sacrifice before the temple is built
void sendPriestToNextBridge(int, int) {} // STAND-IN
