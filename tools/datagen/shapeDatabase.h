/// @file Writing the master shape database: every type's block head first, so that each
/// block's marker lies within the loader's search window, then the frame headers and
/// shapes of every block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/canvas.h"

namespace datagen {

/// One shape of the format (header and rows, no table head) for a picture, transparent
/// colour 255, through the program's own shape scanner.
std::vector<uint8_t> encodeShape(const Picture& picture);

/// The database of the blocks in order (block n = world type 70 + n). A block whose
/// head would push the next marker beyond the search window is an error.
std::vector<uint8_t> buildShapeDatabase(const std::vector<std::vector<Picture>>& blocks,
                                        std::vector<std::string>& errors);

/// Words the loader examines after a marker before it gives up.
constexpr int MARKER_SEARCH_WORDS = 1000;

} // namespace datagen
