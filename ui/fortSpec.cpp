/// @file Fort names: two fixed texts; no forts are archived yet, and a fort's file is
/// found under "d" by its name.
#include "ui/fortSpec.h"

#include "core/ConfigInterface.h"
#include "core/path.h"
#include "core/strutil.h"

#include <cstdio>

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

void loadArchiveForts() {} // STAND-IN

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

void setCurFort(const char* name) // STAND-IN: only the name; the template keeps its file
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

namespace
{
/// The configured new fort, "MyFort" when the setting is empty.
const char* newFortName()
{
    const char* name = getConfigString("newFort");
    return *name ? name : "MyFort";
}
} // namespace

void makeNewFortCurrent()
{
    setCurFort(newFortName());
}

bool isNewFort()
{
    return strEqualNoCase(curFortName(), newFortName());
}

const char* curFortSpecName() // STAND-IN: a fixed pattern in place of the "fortSpec" setting
{
    return buildPath(FS_DIR, "d", FS_NAME, curFortName(), FS_EXT, "fort", 0);
}

int getFortKind(const char*) { return 1; } // STAND-IN
void setFortKind(int) {} // STAND-IN
void updateWindowTitle() {} // STAND-IN

const char* battleFortSpecName(int playerId) // STAND-IN: the name does not come from the fort names yet
{
    char name[32];
    std::snprintf(name, sizeof name, "%s_%d", curFortName(), playerId);
    return buildPath(FS_DIR, "d", FS_NAME, name, FS_EXT, "fort", 0);
}
