/// @file A writer of Smacker movies (version 2) for the data tools and the tests: 8-bit
/// frames with their palettes and one track of uncompressed PCM sound, coded with the
/// format's four Huffman trees and its mono, full, solid and skip blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace smk
{

/// Colours of a palette as 8-bit red, green, blue triplets.
using Palette = std::array<uint8_t, 256 * 3>;

/// The 8-bit level a palette value shows after the file's 6-bit coding: the nearest of
/// the 64 levels the format can store.
uint8_t storedLevel(uint8_t level);
/// A palette as a decoder gives it back (storedLevel of every value).
Palette storedPalette(const Palette& palette);

/// One frame: width * height palette indices row after row, the palette it shows, and
/// the sound samples played with it (interleaved, 16-bit, may be empty).
struct Frame
{
    std::vector<uint8_t> pixels;
    Palette palette{};
    std::vector<int16_t> sound;
};

/// The movie's size (multiples of 4, as the blocks are 4 x 4), its frame time and the
/// format of its sound track (rate 0: no track).
struct Movie
{
    int width = 0;
    int height = 0;
    int frameMicroseconds = 100000;
    int soundRate = 0;
    int soundChannels = 1; ///< 1 or 2
    std::vector<Frame> frames;
};

/// The whole file; empty (with the reason in error) when the movie cannot be written:
/// no frames, a size not a multiple of 4 or above 4096, a frame of the wrong size, a
/// sound channel count other than 1 or 2, or a frame's sound not of whole sample frames.
std::vector<uint8_t> writeSmacker(const Movie& movie, std::string& error);

} // namespace smk
