/// @file Geysers: none spawn yet.
#include "units/nugget.h"

void updateGeysers() {}
