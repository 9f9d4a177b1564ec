/// @file GIF files of the generator (8-bit pictures with a 256-colour table), written
/// through the program's own libgd encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datagen/palette.h"

namespace datagen {

/// The GIF file of width x height palette indices; empty (never a broken file) when the
/// sizes do not match the pixels or the encoder fails.
std::vector<uint8_t> encodeGif(int width, int height, const std::vector<uint8_t>& pixels,
                               const Palette& palette);

} // namespace datagen
