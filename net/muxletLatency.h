/// @file Latency profiles: weighted delays that received packets are held back by,
/// to play a battle as over a slow line. The profiles and the current one are the
/// option interpreter's (lagPattern, set by the option "lag"); a stream takes the
/// current one at its first read and keeps it.
#pragma once

#include <cstdint>

/// Weight lists end at this byte; weight i stands for delays of i x 100 .. i x 100 + 99 ms.
constexpr uint8_t LATENCY_PROFILE_END = 0xFF;
constexpr int MAX_LATENCY_WEIGHTS = 50;

/// The profile that streams without one take at their next read; null: none, and
/// packets go to their handlers as soon as they are read.
const uint8_t* currentLatencyProfile();
void setLatencyProfile(const uint8_t* profile);
/// Start-up, after the options are first read: the default profile (weight 1 at 0).
void useDefaultLatencyProfile();

/// The sum of a profile's weights.
int latencyProfileWeight(const uint8_t* profile);
