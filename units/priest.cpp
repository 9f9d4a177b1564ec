/// @file Priests: none are placed yet.
#include "units/priest.h"

#include "core/standInCalls.h"

void placePriests() { noteStandInCall("placePriests"); } // STAND-IN
void clearPriestState(int) { noteStandInCall("clearPriestState"); } // STAND-IN
void updatePriestState(int) {} // STAND-IN
void priestCaptured(int, int) {} // STAND-IN
void addPriestStatusLine(int) {} // STAND-IN
void viewPriest(int) {} // STAND-IN
void cheatCapturePriest(int) {} // STAND-IN
int findPriest(int) { return 0; } // STAND-IN: nobody has a priest yet
