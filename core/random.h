/// @file Random numbers: one program-wide linear congruential generator and seeded
/// generator objects for sequences that every peer repeats.
#pragma once

#include <cstdint>

/// The generator step: a zero state becomes 0x0BAD0BAD, then state * 65539 + 3;
/// answers bits 16..31 of the new state (0..65535).
int randomStep(uint32_t& state);

/// The program-wide state, 55 at program start.
extern uint32_t randomState;

int randomInt(int n);              ///< 0..n-1
int randomRange(int lo, int hi);   ///< lo..hi-1
float randomFloat(float lo, float hi); ///< from lo toward hi, below hi
void seedRandomFromTime();

struct RandomGenerator
{
    int32_t seed = 0;

    RandomGenerator() = default;
    explicit RandomGenerator(int32_t s) : seed(s) {}

    int next();               ///< 0..65535
    int below(int n);         ///< next() % n, or 0 without drawing when n <= 0
    int range(int lo, int hi); ///< lo + below(hi - lo)
    void seedFromClock();
};
