/// @file The battle screen: not built yet.
#include "ui/battleScreen.h"

#include "core/standInCalls.h"

void initUberGump() {} // STAND-IN
PanelRect battleScreenPanelRect() { return PanelRect{}; } // STAND-IN
void rebuildRootGump() { noteStandInCall("rebuildRootGump"); } // STAND-IN
