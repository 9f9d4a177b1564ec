/// @file Lobby lists: no contacts or servers are known yet; badge counts are kept.
#include "net/lobbyLists.h"

#include "core/standInCalls.h"

namespace
{
int badgeCounts[255];

void emptyText(char* out, int size)
{
    if (out && size > 0)
        out[0] = '\0';
}
} // namespace

void loadContactList() {} // STAND-IN
void clearContactFlags(int) { noteStandInCall("clearContactFlags"); } // STAND-IN

int loadRootServers() { return 0; }    // STAND-IN
int getRootServerCount() { return 1; } // STAND-IN: one entry made from the settings

const char* getRootServer(int, char* out, int size) // STAND-IN
{
    emptyText(out, size);
    return out;
}

int getChallengeServer(int, char* out, int size) // STAND-IN
{
    emptyText(out, size);
    return 0;
}

void clearBadgeTable() {} // STAND-IN: the badge counts of this run only

int getBadgeCount(int key) // STAND-IN
{
    return key >= 0 && key < 255 ? badgeCounts[key] : 0;
}

void setBadgeCount(int key, int count) // STAND-IN
{
    if (key >= 0 && key < 255)
        badgeCounts[key] = count;
}
