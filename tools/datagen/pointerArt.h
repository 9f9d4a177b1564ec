/// @file The pointer pictures of the data set and their shape table "pointers.shp".
#pragma once

#include <cstdint>
#include <vector>

#include "display/pointer.h"

namespace datagen {

struct PointerHotSpot
{
    int x, y;
};
/// Hot spot of each image (index 0 unused), from the picture's top-left pixel.
extern const PointerHotSpot POINTER_HOT_SPOTS[NUM_POINTER_IMAGES + 1];

/// The 32 x 32 picture of an image (1..18), transparent pixels 255.
std::vector<uint8_t> pointerPicture(int image);
/// The shape table: 19 frames, frame 0 empty.
std::vector<uint8_t> buildPointerTable();

} // namespace datagen
