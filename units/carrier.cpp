/// @file Carriers: not built yet.
#include "units/carrier.h"

int isPriestOrRainWalker(int) { return 0; } // STAND-IN
void strandUnit(int) {} // STAND-IN
void returnToSurface(int) {} // STAND-IN
int isUnitStranded(int) { return 0; } // STAND-IN
int issueUnitOrder(int, const BoardCoord&) { return 0; } // STAND-IN
int getOrderCursor(int, const BoardCoord&, int) { return 18; } // STAND-IN: the view's shape
bool hasDropDelay(int) { return false; } // STAND-IN
void startCargoDisplay(int) {} // STAND-IN
void openContainerMenu(int) {} // STAND-IN
