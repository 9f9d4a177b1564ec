/// @file What happens when the window system's connection goes away.
#pragma once

/// With the given SDL video driver ("x11"), ends the process with exit code 1 as soon
/// as the display connection is lost, instead of hanging in exit handlers.
void endProcessWhenDisplayIsLost(const char* videoDriver);
