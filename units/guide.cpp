/// @file The guide: no missions yet.
#include "units/guide.h"

void initGuide() {}
void updateGuide() {}
