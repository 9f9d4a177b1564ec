/// @file The pointer's carried piece: nothing is carried until pieces exist.
#include "ui/cursor.h"

#include "core/standInCalls.h"

void updateCursor() {}    // STAND-IN
void clearCursorSid() {}  // STAND-IN
void clearCursorIfSid(int) {} // STAND-IN
void carryCopyOfSid(int, int) {} // STAND-IN
bool cursorGhostShown() { return false; } // STAND-IN
void moveCursorGhost(int, int) {} // STAND-IN
void dropCursorPiece() { noteStandInCall("dropCursorPiece"); } // STAND-IN
void buildCursorType(int, int, int) {} // STAND-IN
void rotateCursorPiece(int) {} // STAND-IN
int hideCursorGhost(int) { return 0; } // STAND-IN
void showCursorGhost() {} // STAND-IN
int collectCursorDrawItems(float, float, float, float, DrawRecord*, int) { return 0; } // STAND-IN
void drawCursorItem(const DrawRecord&) {} // STAND-IN
void forgetCursorManaProcess(BaseProcess*) {} // STAND-IN
