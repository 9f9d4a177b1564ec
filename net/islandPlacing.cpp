/// @file The island placing gump: not built yet.
#include "net/islandPlacing.h"

Gump* createIslandPlacingGump() { return nullptr; } // STAND-IN
