/// @file The game options: no option table yet.
#include "ui/gameOptions.h"

#include "core/standInCalls.h"

void resetGameOptions() { noteStandInCall("resetGameOptions"); } // STAND-IN
