/// @file GIF encoding of 8-bit pictures through libgd.
#pragma once

#include <cstdint>
#include <vector>

/// Encodes width x height palette indices (rows pitch bytes apart) with the 256-colour
/// palette rgb (768 bytes: red, green, blue per entry, in palette order) as a GIF file
/// image; answers its bytes, empty when gd fails.
std::vector<uint8_t> encodeGifImage(const uint8_t* bits, int width, int height, int pitch,
                                    const uint8_t* rgb);
