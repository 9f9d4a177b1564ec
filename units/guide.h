/// @file The guide that runs the current mission, as the shell calls it.
#pragma once

/// The start-up hook of the guide (does nothing).
void initGuide();
/// Once per main-loop pass: updates the tutorial guide.
void updateGuide();
