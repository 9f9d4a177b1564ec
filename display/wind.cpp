/// @file The wind: one horizontal speed that the main loop stirs once per game frame.
#include "display/effects.h"

#include "core/random.h"

float windX = 0.0f;

void updateWind()
{
    // Per frame, not per second: the wind settles faster at higher frame rates. The
    // gusts keep it within 0.06 / (1 - 0.9) = 0.6 either way.
    windX *= 0.9f;
    if (randomInt(100) < 10)
        windX += randomFloat(-0.06f, 0.06f);
}
