/// @file The random generators.
#include "core/random.h"

#include "core/clock.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

// Steps a 32-bit linear congruential state and hands out its upper 16 bits. The free functions
// share randomState, while a RandomGenerator keeps its own seed, so draws from one never disturb
// the other's sequence.
uint32_t randomState = 55;

int randomStep(uint32_t& state)
{
    if (state == 0)
        state = 0x0BAD0BADu;
    state = state * 65539u + 3u;
    return static_cast<int>(state >> 16);
}

int randomInt(int n)
{
    // Drawn before n is checked, so the shared state advances even when the answer is 0;
    // RandomGenerator::below does not draw then.
    int v = randomStep(randomState);
    return n > 0 ? v % n : 0;
}

int randomRange(int lo, int hi)
{
    int v = randomStep(randomState);
    return hi > lo ? lo + v % (hi - lo) : lo;
}

float randomFloat(float lo, float hi)
{
    int v = randomStep(randomState);
    float span = std::fabs(hi - lo);
    float step = static_cast<float>(v) * (1.0f / 65536.0f) * span;
    return lo + step;
}

void seedRandomFromTime()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (int k = 0; k < 100; ++k)
        std::rand();
    uint32_t a = static_cast<uint32_t>(std::rand());
    uint32_t b = static_cast<uint32_t>(std::rand());
    uint32_t c = static_cast<uint32_t>(std::rand());
    // The product wraps modulo 2^32. A product of 0 is harmless because randomStep replaces a zero
    // state.
    randomState = a * b * c;
}

int RandomGenerator::next()
{
    // Stepping an unsigned copy lets the multiplication wrap without signed overflow.
    uint32_t s = static_cast<uint32_t>(seed);
    int v = randomStep(s);
    seed = static_cast<int32_t>(s);
    return v;
}

int RandomGenerator::below(int n)
{
    return n > 0 ? next() % n : 0;
}

int RandomGenerator::range(int lo, int hi)
{
    return lo + below(hi - lo);
}

void RandomGenerator::seedFromClock()
{
    // The product exceeds 32 bits; keep its low 32 bits without signed overflow.
    int64_t product = static_cast<int64_t>(now() * 1013.0);
    int32_t t = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(product)));
    // For t = 160 this gives 160 * 33 + 10 = 5290.
    uint32_t mixed = static_cast<uint32_t>(t) * 33u + static_cast<uint32_t>(t >> 4);
    seed = static_cast<int32_t>(mixed);
}
