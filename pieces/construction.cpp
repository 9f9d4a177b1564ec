/// @file Construction: no process is made yet.
#include "pieces/construction.h"

void startConstruction(int, float) {} // STAND-IN
