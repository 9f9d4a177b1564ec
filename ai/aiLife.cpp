/// @file Making and removing computer players: createAi from a settings record, the
/// command MakeAi with its take-over by the next player, deleteAi and deleteAllAis,
/// and the lookups of a player's brain.
#include "ai/Ai.h"
#include "ai/ai.h"

#include "core/options.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "display/playerColors.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "units/mission.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/islandList.h"
#include "world/squidTable.h"

#include <cmath>

namespace
{

constexpr int FIRST_PLAYER = 1, LAST_PLAYER = 8;

bool isComputerSlot(int playerId)
{
    return playerId >= FIRST_PLAYER && playerId <= LAST_PLAYER;
}

/// Settings of a brain made by command outside a mission: quicker than a mission's.
void commandDefaults(AiSettings& s)
{
    s.setDefaults();
    if (inMission)
        return;
    s.bridgeDrawRate = 0.0f;
    s.stuffRefreshRate = 1.0f;
    s.timeBetweenMoves = 2.0f;
    s.geyserAttachments = 3;
    s.collectors = 6;
}

/// Squids of the buried genus (the buried items of the board) are destroyed.
void destroyBuriedSquids()
{
    for (int sid = 1; sid < numSquids; ++sid)
    {
        Squid* s = getSquid(sid);
        if (s->isFree() || s->isDead() || s->getType() < firstObjectType)
            continue;
        if (s->getGenus() & gBURIED)
            s->destroySquid(0);
    }
}

} // namespace

void createAi(int playerId, const AiSettings& settings)
{
    Player* p = isComputerSlot(playerId) ? getPlayer(playerId) : nullptr;
    if (!p)
        return;
    if (settings.color > 0 && settings.color <= 8)
        setPlayerColorSlot(playerId, settings.color);
    if (p->brain)
        return;
    if (settings.noTemple)
    {
        const int vortex = islandList.getVortexSid(p->island);
        if (vortex != 0 && !getSquid(vortex)->isFree())
            getSquid(vortex)->destroySquid(0x400000);
        return;
    }
    Ai* brain = new Ai(playerId, settings);
    p->setBrain(brain);
    if (inSingle)
        copyText(p->name, sizeof p->name, settings.name[0] ? settings.name : defaultAiName());
    // A player of a single-player battle's fort (not the local one) has no Player squid
    // yet: it gets one, and then learns its technologies as any other, or its brain
    // would plan no workshop and lay nothing but bridges.
    if (getPlayerSid(playerId) == 0)
        createPlayerSquid(playerId);
    if (settings.techList[0])
        learnTypes(playerId, settings.techList);
    brain->scanProductionPlan();
    trace(29, "The computer player %d (%s) plans %d workshops from its technologies.\n", playerId, p->name,
          brain->productionPlanCount);
}

void makeAi(int playerId)
{
    if (!inBattleMode)
        return;
    // The parameter comes from a command: only the records 0..8 exist.
    if (playerId < 0 || playerId > LAST_PLAYER)
    {
        trace(29, "MakeAi: there is no player %d\n", playerId);
        return;
    }
    AiSettings settings;
    commandDefaults(settings);
    if (playerId != 0)
    {
        settings.techList[0] = '\0';
        const float money = getMoney();
        settings.startMoney = std::isfinite(money) ? static_cast<int32_t>(money) : 0;
        createAi(playerId, settings);
        return;
    }
    // Take-over: the next player plays the local player's squids off its home island.
    const int next = myPlayerId() + 1;
    if (myPlayerId() < FIRST_PLAYER || next > LAST_PLAYER)
    {
        trace(29, "MakeAi: no player follows player %d\n", myPlayerId());
        return;
    }
    if (getPlayer(next)->brain)
        return;
    handOverSquids(next);
    createAi(next, settings);
    destroyBuriedSquids();
}

void deleteAi(int playerId)
{
    Player* p = playerId >= 0 && playerId <= LAST_PLAYER ? getPlayer(playerId) : nullptr;
    if (!p || !p->brain)
        return;
    delete p->brain;
    p->brain = nullptr;
}

void deleteAllAis()
{
    for (int id = FIRST_PLAYER; id <= LAST_PLAYER; ++id)
        deleteAi(id);
}

Ai* getAi(int playerId)
{
    if (!isComputerSlot(playerId) || inMetamapMode)
        return nullptr;
    return getPlayer(playerId)->brain;
}

bool Squid::isComputerOwned() const
{
    return isComputerSlot(owner) && getPlayer(owner)->brain != nullptr;
}
