/// @file The log of calls into stand-ins.
#include "core/standInCalls.h"

void (*standInCallHook)(const char* name) = nullptr;

void noteStandInCall(const char* name)
{
    if (standInCallHook)
        standInCallHook(name);
}
