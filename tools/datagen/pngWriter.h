/// @file PNG files of the generator (the desktop icon), written through libgd.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

/// rgba holds width * height pixels of 4 bytes, rows top to bottom. libgd keeps seven
/// bits of alpha, so alpha values come back rounded to even steps. Empty when the
/// sizes do not match or the encoder fails.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba);

} // namespace datagen
