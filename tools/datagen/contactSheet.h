/// @file Contact sheets: every frame of a type side by side in one GIF, for people to
/// look at (not part of the data set).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datagen/canvas.h"

namespace datagen {

/// A GIF of the pictures in rows, team colour shown as colour slot `slot`, each frame's
/// hot spot marked with one pixel.
std::vector<uint8_t> contactSheet(const std::vector<Picture>& pictures, int slot);

} // namespace datagen
