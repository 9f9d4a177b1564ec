/// @file The system pointer: colour pointers made from 32-bit pictures, the desktop's
/// arrow, and whether the system draws the pointer at all.
#pragma once

#include <cstdint>

/// A pointer picture the system can show; opaque to its users.
struct PlatformCursor;

/// Makes a pointer from width x height pixels 0xAARRGGBB (alpha 0 is transparent) with
/// its hot spot; null when the system cannot make one (no display).
PlatformCursor* platformCreateCursor(const uint32_t* argb, int width, int height, int hotX, int hotY);
void platformFreeCursor(PlatformCursor* cursor);
/// Shows the pointer picture; null shows the desktop's arrow.
void platformSetCursor(PlatformCursor* cursor);
/// Whether the system draws the pointer over the window.
void platformShowCursor(bool show);
bool platformCursorShown();
