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

// Zero and the empty string mark unset keys, so a record with only one of the two counts as
// unfinished and resolve() goes on to its next source.
bool known(const PlayerIdent& id)
{
    return id.subId != 0 && id.name[0] != '\0';
}

void setName(PlayerIdent& id, const char* name)
{
    std::snprintf(id.name, sizeof id.name, "%s", name ? name : "");
}

// One matching key is enough. Zero and empty keys are skipped, because an unset key would
// otherwise match an unset value of the local player.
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
        // The record replaces all three keys, so an identity found by name alone leaves with its
        // player and subscriber ids too; ip is not touched.
        id.playerId = pid;
        id.subId = p.subId;
        setName(id, p.name);
        return true;
    }
    return false;
}

/// The identity completed from one key.
PlayerIdent resolvedFrom(int playerId, int subId, const char* name, uint32_t ip)
{
    PlayerIdent id;
    id.playerId = playerId;
    id.subId = subId;
    setName(id, name);
    id.ip = ip;
    id.resolve();
    return id;
}

void copyNameOrSomeone(char* dst, const PlayerIdent& id)
{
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
    // A record that matches without giving both id and name does not end the search: what it
    // filled in stays and is passed on to the later lookups.
    if (inBattleMode && matchRecord(*this) && known(*this))
        return 1;
    if (inMetamapMode)
        lookupChallengePlayer(*this);
    if (known(*this))
        return 1;
    // A person found among the contacts holds no battle seat here, so the player id is reset to 0.
    if (lookupContact(*this))
        playerId = 0;
    return known(*this) ? 1 : 0;
}

void nameFromSubId(char* dst, int subId)
{
    // Player id 0, a null name and address 0 count as unset, so the subscriber id alone drives the
    // lookup.
    copyNameOrSomeone(dst, resolvedFrom(0, subId, nullptr, 0));
}

void nameFromPlayerId(char* dst, int playerId)
{
    copyNameOrSomeone(dst, resolvedFrom(playerId, 0, nullptr, 0));
}

void nameFromIp(char* dst, uint32_t ip)
{
    copyNameOrSomeone(dst, resolvedFrom(0, 0, nullptr, ip));
}

uint32_t ipFromPlayerId(int playerId)
{
    return resolvedFrom(playerId, 0, nullptr, 0).ip;
}

uint32_t ipFromSubId(int subId)
{
    return resolvedFrom(0, subId, nullptr, 0).ip;
}

uint32_t ipFromName(const char* name)
{
    return resolvedFrom(0, 0, name, 0).ip;
}

int subIdFromPlayerId(int playerId)
{
    return resolvedFrom(playerId, 0, nullptr, 0).subId;
}

int subIdFromName(const char* name)
{
    return resolvedFrom(0, 0, name, 0).subId;
}

int playerIdFromSubId(int subId)
{
    return resolvedFrom(0, subId, nullptr, 0).playerId;
}

int playerIdFromName(const char* name)
{
    return resolvedFrom(0, 0, name, 0).playerId;
}

int generateSubId()
{
    static bool seeded = false;
    // Seeds on the first call only; seeding again would restart the sequence that later ids are
    // drawn from. This sets the state of std::rand() for the whole program.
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
        // The mask keeps bits 0 to 26, so the value is never negative: 32 set bits give 134217727.
        // A value of 0 to 64 is rejected and drawn again.
        const int value = static_cast<int>(bits & 0x07FFFFFFu);
        if (value > 64)
            return value;
    }
    trace(9, "Expired retry count in generateSubId()\n");
    return -1;
}
