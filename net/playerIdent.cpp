/// @file The identity resolver and the subscriber id generator.
#include "net/playerIdent.h"

#include "core/clock.h"
#include "core/fortIdentity.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/ch.h"
#include "net/lobbyLists.h"
#include "net/mxtrans.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{

constexpr const char* kSomeone = "SOMEONE";

bool known(const PlayerIdent& id)
{
    return id.subId != 0 && id.name[0] != '\0';
}

void setName(PlayerIdent& id, const char* name)
{
    std::snprintf(id.name, sizeof id.name, "%s", name ? name : "");
}

bool isLocal(const PlayerIdent& id)
{
    const int me = myPlayerId();
    return (id.playerId != 0 && id.playerId == me) || (id.subId != 0 && id.subId == mySubId) ||
           (id.name[0] && strEqualNoCase(id.name, localDefaultName())) || (id.ip != 0 && id.ip == loopbackIp());
}

/// The first record 1..8 that matches by player id, subscriber id or name.
bool matchRecord(PlayerIdent& id)
{
    for (int pid = FIRST_REAL_PLAYER; pid <= LAST_REAL_PLAYER; ++pid)
    {
        const Player& p = *getPlayer(pid);
        const bool match = (id.playerId == pid) || (id.subId != 0 && p.subId == id.subId) ||
                           (id.name[0] && p.name[0] && strEqualNoCase(p.name, id.name));
        if (!match)
            continue;
        id.playerId = pid;
        id.subId = p.subId;
        setName(id, p.name);
        return true;
    }
    return false;
}

void copyNameOrSomeone(char* dst, PlayerIdent& id)
{
    id.resolve();
    std::snprintf(dst, 40, "%s", id.name[0] ? id.name : kSomeone);
}

} // namespace

uint32_t loopbackIp()
{
    // The bytes 127, 0, 0, 1 in address order.
    return 127u | (1u << 24);
}

int PlayerIdent::resolve()
{
    if (isLocal(*this))
    {
        setName(*this, mySubHandle[0] ? mySubHandle : localDefaultName());
        ip = loopbackIp();
        subId = mySubId > 0 ? mySubId : 0;
        playerId = myPlayerId();
        return 1;
    }
    if (inBattleMode && matchRecord(*this) && known(*this))
        return 1;
    if (inMetamapMode)
        lookupChallengePlayer(*this);
    if (known(*this))
        return 1;
    if (lookupContact(*this))
        playerId = 0;
    return known(*this) ? 1 : 0;
}

void nameFromSubId(char* dst, int subId)
{
    PlayerIdent id;
    id.subId = subId;
    copyNameOrSomeone(dst, id);
}

void nameFromPlayerId(char* dst, int playerId)
{
    PlayerIdent id;
    id.playerId = playerId;
    copyNameOrSomeone(dst, id);
}

void nameFromIp(char* dst, uint32_t ip)
{
    PlayerIdent id;
    id.ip = ip;
    copyNameOrSomeone(dst, id);
}

uint32_t ipFromPlayerId(int playerId)
{
    PlayerIdent id;
    id.playerId = playerId;
    id.resolve();
    return id.ip;
}

uint32_t ipFromSubId(int subId)
{
    PlayerIdent id;
    id.subId = subId;
    id.resolve();
    return id.ip;
}

uint32_t ipFromName(const char* name)
{
    PlayerIdent id;
    setName(id, name);
    id.resolve();
    return id.ip;
}

int subIdFromPlayerId(int playerId)
{
    PlayerIdent id;
    id.playerId = playerId;
    id.resolve();
    return id.subId;
}

int subIdFromName(const char* name)
{
    PlayerIdent id;
    setName(id, name);
    id.resolve();
    return id.subId;
}

int playerIdFromSubId(int subId)
{
    PlayerIdent id;
    id.subId = subId;
    id.resolve();
    return id.playerId;
}

int playerIdFromName(const char* name)
{
    PlayerIdent id;
    setName(id, name);
    id.resolve();
    return id.playerId;
}

int generateSubId()
{
    static bool seeded = false;
    if (!seeded)
    {
        seeded = true;
        std::srand(static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(now() * 1000.0));
        for (int i = 0; i < 100; ++i)
            std::rand();
    }
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        uint32_t bits = 0;
        for (int b = 0; b < 32; ++b)
            if (std::rand() % 100 < 50)
                bits |= 1u << b;
        const int value = static_cast<int>(bits & 0x07FFFFFFu);
        if (value > 64)
            return value;
    }
    trace(9, "Expired retry count in generateSubId()\n");
    return -1;
}
