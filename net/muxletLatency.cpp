/// @file The current latency profile, kept by the option interpreter.
#include "net/muxletLatency.h"

#include "core/options.h"

const uint8_t* currentLatencyProfile()
{
    return lagPattern;
}

void setLatencyProfile(const uint8_t* profile)
{
    lagPattern = profile;
}

void useDefaultLatencyProfile()
{
    lagPattern = plainLagPattern;
}

int latencyProfileWeight(const uint8_t* profile)
{
    int total = 0;
    for (int i = 0; profile && i < MAX_LATENCY_WEIGHTS && profile[i] != LATENCY_PROFILE_END; ++i)
        total += profile[i];
    return total;
}
