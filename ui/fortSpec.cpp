/// @file Fort names: two fixed texts; no forts are archived yet.
#include "ui/fortSpec.h"

namespace
{
char currentFort[256];
char pendingFort[256];
} // namespace

void initFortNames()
{
    currentFort[0] = '\0';
    pendingFort[0] = '\0';
}

void loadArchiveForts() {}

const char* curFortName()
{
    return currentFort;
}
