/// @file The gump table: an empty tree until the interface lands.
#include "ui/Gump.h"

#include "core/standInCalls.h"

Gump* rootGump = nullptr;      // STAND-IN: the root gump made by initGumps
Gump* fullScreenGump = nullptr; // STAND-IN: set by a gump shown over the whole screen

void initGumps() {}         // STAND-IN
void initUberGump() {}      // STAND-IN
void flushGumpKillList() {} // STAND-IN
void idleGumps() {}         // STAND-IN
bool noDialogOpen() { return true; } // STAND-IN

Gump* findGump(int) { return nullptr; } // STAND-IN
void closeGump(int, int) {}             // STAND-IN
void killGumpsExceptType() { noteStandInCall("killGumpsExceptType"); } // STAND-IN
void killGumpAndClearHandle(int& handle) { handle = 0; } // STAND-IN
bool transientGumpOpen() { return false; } // STAND-IN
void killTransientGumps() {}               // STAND-IN
bool captureGumpExists() { return false; } // STAND-IN

Gump* dispatchGumpEvent(const InputEvent&, int, int, int) { return nullptr; }   // STAND-IN
Gump* redispatchGumpEvent(const InputEvent&, int, int, int) { return nullptr; } // STAND-IN
void sendEventToGump(int, const InputEvent&, int, int) {} // STAND-IN
Gump* pickGump(int, int) { return nullptr; }              // STAND-IN
int mouseOverGumps(const InputEvent&, int, int) { return 0; } // STAND-IN
void sendPointerToTrackers(const InputEvent&, int, int) {}    // STAND-IN

int collectGumpDrawItems(int, int, int, int, DrawRecord*, int) { return 0; } // STAND-IN
void paintGump(Gump*) {}      // STAND-IN
void invalidateAllGumps() {}  // STAND-IN
