/// @file The meta world display: nothing is shown yet.
#include "net/metaDisplay.h"

#include "core/standInCalls.h"

void clearMetaSquids() { noteStandInCall("clearMetaSquids"); } // STAND-IN
void updateMetaDisplay() { noteStandInCall("updateMetaDisplay"); } // STAND-IN
void updateMetaPlayerIslands() { noteStandInCall("updateMetaPlayerIslands"); } // STAND-IN
void clearZoneSquid(int) {} // STAND-IN
int getMyMetaSquid() { return 0; } // STAND-IN
void notifyFortChanged() {} // STAND-IN
void showPlayerInfo(int) {} // STAND-IN
const Image* metaIslandImage(int, int) { return nullptr; } // STAND-IN
