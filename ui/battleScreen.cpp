/// @file The battle screen: not built yet.
#include "ui/battleScreen.h"

#include "core/standInCalls.h"

PanelRect battleScreenPanelRect() { return PanelRect{}; } // STAND-IN
void rebuildRootGump() { noteStandInCall("rebuildRootGump"); } // STAND-IN
