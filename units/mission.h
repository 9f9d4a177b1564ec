/// @file The mission framework's flags as the rest of the program reads them.
#pragma once

class Configuration;

/// A mission runs.
extern int inMission;
/// A tutorial mission runs.
extern bool inTutorial;
/// The mission's subscriber id given to a mission player's starter fort.
int missionSubscriberId();
/// Whether the running mission has goals (a mission review to show).
bool missionHasGoals();
/// The running mission's tell texts, looked up before the tell file; null without a
/// mission.
Configuration* missionTellConfiguration();
/// True while the tutorial stands at that lesson and step letter.
bool isTutorialAt(int lesson, char step);
