/// @file Lobby lists: empty until the lobby lands.
#include "net/lobbyLists.h"

void loadContactList() {}
int loadRootServers()
{
    return 0;
}
void clearBadgeTable() {}
