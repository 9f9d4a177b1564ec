/// @file The tutorial mission's lessons and steps: no lesson runs yet.
#include "units/tutorial.h"

#include "core/trace.h"
#include "units/mission.h"

bool isTutorialAt(int, char)
{
    return false;
} // STAND-IN

Mission* makeTutorialMission() // STAND-IN: no tutorial mission can run yet
{
    trace(29, "The tutorial missions cannot run yet.\n");
    return nullptr;
}
