/// @file Laying pieces: only the remembered lay positions so far.
#include "pieces/build.h"

BoardCoord lastLayPositions[5];
