/// @file Linked barriers as the shots of guns meet them.
#include "pieces/barrier.h"

BoardCoord shotImpactPoint(int, int) { return invalidCoord; } // STAND-IN: no barrier links yet
