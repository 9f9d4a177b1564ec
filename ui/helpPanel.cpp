/// @file The help panel and the piece list: not built yet.
#include "ui/helpPanel.h"

Gump* openHelp(const char*, int, void*) { return nullptr; } // STAND-IN
void dumpPieceList() {} // STAND-IN
