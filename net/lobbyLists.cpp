/// @file Lobby lists: no contacts or servers are known yet.
#include "net/lobbyLists.h"

#include "core/standInCalls.h"

namespace
{
void emptyText(char* out, int size)
{
    if (out && size > 0)
        out[0] = '\0';
}
} // namespace

void loadContactList() {} // STAND-IN
void clearContactFlags(int) { noteStandInCall("clearContactFlags"); } // STAND-IN
void setContactFlags(int, const char*, int, bool) {} // STAND-IN
bool lookupContact(PlayerIdent&) { return false; } // STAND-IN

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

void addRootServer(const char*) {} // STAND-IN
void setRootServerNumber(int) {} // STAND-IN
void saveRootServers() {} // STAND-IN
