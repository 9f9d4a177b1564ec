/// @file The streams' timed log lines, formatted only when the trace level shows them.
#pragma once

#include "core/trace.h"

constexpr int MUXLET_LOG_LEVEL = 31;

template <class... A>
void muxletLog(const char* format, const A&... args)
{
    if (traceLevel >= MUXLET_LOG_LEVEL)
        logTimed(format, args...);
}
