/// @file State the screen's source files share: lock depths, the present batch, the
/// surface the display shows, and the flush of its changes to the window.
#pragma once

#include "display/Screen.h"

namespace screen_detail
{

/// Set by the first mode.
extern int screenModeSet;
extern int drawLockDepth;
extern int cloudLockDepth;
extern int presentBatchDepth;
/// Set while a DrawTargetSave redirects drawing into testBuffer.
extern bool redirected;

/// The surface whose picture the display shows (the window's or the primary), or null.
Surface* shownSurface();
/// Sends the shown surface's recorded changes to the window.
void flushDisplay();

} // namespace screen_detail
