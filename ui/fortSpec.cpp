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

namespace
{
void copyFortName(char (&to)[256], const char* name)
{
    int i = 0;
    for (; name && name[i] && i < 255; ++i)
        to[i] = name[i];
    to[i] = '\0';
}
} // namespace

void setCurFort(const char* name)
{
    copyFortName(currentFort, name);
}

void setPendingFortName(const char* name)
{
    copyFortName(pendingFort, name);
}

const char* pendingFortName()
{
    return pendingFort;
}
