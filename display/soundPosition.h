/// @file How a screen point of the board view sounds: whether it is heard at all, how
/// loud and from which side.
#pragma once

#include "display/Renderer.h"

/// True inside the view rectangle widened by 40 pixels left and right and 30 above and
/// below (its right and bottom edges count as inside).
bool isAudible(const ScreenPos& point);
/// (dx² + dy²) · -1000 / halfWidth², dx and dy from the view's centre, held within
/// -10000..10000.
int volumeAt(const ScreenPos& point);
/// ±dx² · 10000 / halfWidth² with the sign of dx (mirrored by "swapLeftRightSpeakers"),
/// held within -10000..10000.
int panAt(const ScreenPos& point);
