/// @file Bombs: not built yet.
#include "pieces/bombs.h"

void armDroppedBomb(int) {} // STAND-IN
