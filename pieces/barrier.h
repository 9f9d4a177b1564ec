/// @file Linked barriers as the shots of guns meet them.
#pragma once

#include "world/BoardCoord.h"

/// Where a shot from the gun to the target first meets an enemy link, else the invalid
/// coordinate.
BoardCoord shotImpactPoint(int gunSid, int targetSid);
