/// @file Player records: none yet; the local player is unknown.
#include "net/Player.h"

void initPlayers() {}
/// The local player of fort mode until player records exist.
int myPlayerId()
{
    return 1;
}
void applyMyPendingReward() {}
