/// @file The mission framework's flags as the rest of the program reads them.
#pragma once

/// A mission runs.
extern int inMission;
/// A tutorial mission runs.
extern bool inTutorial;
/// The mission's subscriber id given to a mission player's starter fort.
int missionSubscriberId();
