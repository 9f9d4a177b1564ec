/// @file RIFF WAVE files of 16-bit PCM samples, as the sound and music readers take them.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

/// Sample rate of every sound and music file of the data set.
constexpr int SAMPLE_RATE = 22050;

/// A canonical 44-byte-header WAVE file: "fmt " of 16 bytes (PCM), then "data" with
/// the samples (interleaved left, right for two channels), little-endian.
std::vector<uint8_t> encodeWave(const std::vector<int16_t>& samples, int channels);

/// Floating samples (-1..1, clipped) to 16-bit, with a fixed rounding.
std::vector<int16_t> toPcm16(const std::vector<double>& samples);

} // namespace datagen
