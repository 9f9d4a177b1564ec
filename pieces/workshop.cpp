/// @file Workshops: not built yet.
#include "pieces/workshop.h"

void rejectPiece(int) {} // STAND-IN
