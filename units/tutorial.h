/// @file The tutorial mission: lessons of steps, timed tells and the demo.
#pragma once

class Mission;

/// The factory of the mission type "Tutorial".
Mission* makeTutorialMission();
