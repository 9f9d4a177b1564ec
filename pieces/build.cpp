/// @file Laying pieces: not built yet.
#include "pieces/build.h"

void buildFortPiece(int, int) {} // STAND-IN
void requestScrap(int, int) {} // STAND-IN
