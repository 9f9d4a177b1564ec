/// @file The source checks of the battle's packets.
#include "net/packetSource.h"

#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/mxtrans.h"

namespace
{
constexpr int kRefusalTraceLevel = 9;
}

bool isBattlePlayerId(int playerId)
{
    return playerId >= FIRST_REAL_PLAYER && playerId <= LAST_REAL_PLAYER;
}

void refusePacket(int transceiverId, const char* packetName, const char* reason)
{
    trace(kRefusalTraceLevel, "%s from %d refused: %s\n", packetName, transceiverId, reason);
}

bool fromMyGameServer(int transceiverId, const char* packetName)
{
    // The role is tested before the connection, so the game server refuses even a packet that
    // arrived over connection 9. overGameServerLink leaves this test out, which is what lets the
    // loopback client through.
    if (server)
    {
        refusePacket(transceiverId, packetName, "the game server takes it from no connection 9");
        return false;
    }
    if (transceiverId != GAME_SERVER_ID)
    {
        refusePacket(transceiverId, packetName, "not from the game server");
        return false;
    }
    return true;
}

bool overGameServerLink(int transceiverId, const char* packetName)
{
    if (transceiverId != GAME_SERVER_ID)
    {
        refusePacket(transceiverId, packetName, "not from the game server");
        return false;
    }
    return true;
}

bool fromPlayerOnServer(int transceiverId, const char* packetName)
{
    if (!server)
    {
        refusePacket(transceiverId, packetName, "only the game server takes it");
        return false;
    }
    // The range test runs first, so isLoggedIn is asked only about ids 1..8. Connection 9 is
    // refused without a login lookup, while connection 3 passes only once it is logged in.
    if (!isBattlePlayerId(transceiverId) || !isLoggedIn(transceiverId))
    {
        refusePacket(transceiverId, packetName, "not a logged-in player");
        return false;
    }
    return true;
}
