/// @file A minimal PNG writer (8-bit RGBA, stored deflate blocks) for the desktop icon.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

/// rgba holds width * height pixels of 4 bytes, rows top to bottom.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba);

} // namespace datagen
