/// @file Computer players: none play yet.
#include "ai/ai.h"

void runComputerPlayers() {}
