/// @file Lag sampling: no connections to sample yet.
#include "net/lag.h"

void updateLag() {}
