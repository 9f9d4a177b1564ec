/// @file A preview of island ground built the way the terrain builder picks its frames,
/// for people to check that the ground tiles and hanging rock join.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datagen/canvas.h"
#include "tools/datagen/typeFiles.h"

namespace datagen {

/// A GIF of an island shape drawn from the ground and fringe frames (with their keys).
std::vector<uint8_t> islandPreview(const TypeSpec& isle, const std::vector<Picture>& islePictures,
                                   const TypeSpec& fringe, const std::vector<Picture>& fringePictures);

} // namespace datagen
