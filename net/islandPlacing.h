/// @file The meta display's island placing gump.
#pragma once

class Gump;

/// Creates the island placing gump (432 x 412); null when none could be made.
Gump* createIslandPlacingGump();
