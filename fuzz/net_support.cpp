/// @file What the packet streams call outside themselves, for their fuzz target: a
/// frame clock the target moves, no timed log, the option interpreter's latency
/// profiles.
#include "core/clock.h"
#include "core/options.h"
#include "core/trace.h"

double frameNow = 0.0;
int frameCount = 0;
int traceLevel = 29;

double now()
{
    return frameNow;
}

void logTimedArgs(const char*, const FormatArg*, int) {}

const unsigned char plainLagPattern[2] = {0x01, 0xFF};
const unsigned char* lagPattern = nullptr;
