/// @file A small GIF87a writer for the generator's contact sheets (8-bit pictures with a
/// 256-colour table).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datagen/palette.h"

namespace datagen {

std::vector<uint8_t> encodeGif(int width, int height, const std::vector<uint8_t>& pixels,
                               const Palette& palette);

} // namespace datagen
