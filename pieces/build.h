/// @file Laying pieces, as far as the shell and the command handler see it.
#pragma once

#include "world/BoardCoord.h"

/// The local player's five last lay positions, newest first (invalid when unset).
extern BoardCoord lastLayPositions[5];
