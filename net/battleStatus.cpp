/// @file The battle status gump: not shown yet.
#include "net/battleStatus.h"

#include "core/standInCalls.h"

void refreshBattleStatusGump() { noteStandInCall("refreshBattleStatusGump"); } // STAND-IN
