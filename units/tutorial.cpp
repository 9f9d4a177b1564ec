/// @file The tutorial mission's lessons and steps: no lesson runs yet.
#include "units/mission.h"

bool isTutorialAt(int, char)
{
    return false;
} // STAND-IN
