/// @file The mission framework: no missions yet.
#include "units/mission.h"

int inMission = 0;      // STAND-IN: set by the mission framework
bool inTutorial = false; // STAND-IN: set by the mission loader
int missionSubscriberId() { return 0; } // STAND-IN
bool missionHasGoals() { return false; } // STAND-IN
Configuration* missionTellConfiguration() { return nullptr; } // STAND-IN
