/// @file The battle-end test: a network battle is over when the players whose priests
/// live are allied with one another or all of them offered a draw; every peer ends it
/// by its own test, the game server last.
#include "pieces/battleEnd.h"

#include "core/InputEvent.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/crashState.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/playerPackets.h"
#include "ui/Gump.h"
#include "units/priest.h"

#include <cstdint>

namespace
{

/// Passes of the check since program start or the last battle end; the first five
/// decide nothing, so that a battle's records settle before they are judged.
uint8_t passCount = 0;
constexpr int GRACE_PASSES = 5;

bool slotUsed(const Player& p)
{
    return p.subId != INVALID_SUBSCRIBER_ID;
}

/// Battle mode outside a single-player mission, not being left, the game server reachable.
bool inBattleGate()
{
    return inBattleMode && !inSingle && !leavingBattle && isTransceiverOpen(GAME_SERVER_ID);
}

bool alliedBothWays(int a, int b)
{
    return getPlayer(a)->isAlly(b) && getPlayer(b)->isAlly(a);
}

/// Every temple and altar sid field must equal its mirror: a difference means one was
/// written without its setter.
void checkTempleMirrors()
{
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        const Player* p = getPlayer(id);
        MX_ASSERT_TEXT(p->firstTempleSid == p->debugFirstTempleSid, "p->firstTempleSid == p->debugFirstTempleSid");
        MX_ASSERT_TEXT(p->inProcessTempleSid == p->debugInProcessTempleSid,
                       "p->inProcessTempleSid == p->debugInProcessTempleSid");
        MX_ASSERT_TEXT(p->firstAltarSid == p->debugFirstAltarSid, "p->firstAltarSid == p->debugFirstAltarSid");
        MX_ASSERT_TEXT(p->inProcessAltarSid == p->debugInProcessAltarSid,
                       "p->inProcessAltarSid == p->debugInProcessAltarSid");
    }
}

int loggedInSlots()
{
    int n = 0;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        const Player& p = *getPlayer(id);
        if (slotUsed(p) && (p.flags & PF_LOGGED_IN))
            ++n;
    }
    return n;
}

} // namespace

bool isBattleDecided()
{
    if (!inBattleGate() || isLoginWaitRunning())
        return false;
    int used = 0;
    int reference = INVALID_PLAYER_ID;
    bool open = false;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        if (slotUsed(*getPlayer(id)))
            ++used;
        // isPriestDead also counts a human who never logged in as dead.
        if (isPriestDead(id))
            continue;
        if (reference == INVALID_PLAYER_ID)
            reference = id;
        else if (!alliedBothWays(reference, id))
            open = true;
    }
    return used > 1 && !open;
}

bool allAgreeToDraw(int strict)
{
    if (!inBattleGate() || isLoginWaitRunning())
        return false;
    int n = 0;
    bool all = true, any = false;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        const Player& p = *getPlayer(id);
        if (!slotUsed(p) || !(p.flags & PF_LOGGED_IN))
            continue;
        ++n;
        if (isPriestDead(id))
            continue;
        if (p.flags & PF_DRAW_OFFERED)
            any = true;
        else
            all = false;
    }
    if (boss && !strict)
        return all;
    if (!any || !all || n < 1)
        return false;
    // The game server agrees last: only once it alone is still logged in.
    return boss ? n == 1 : n > 1;
}

bool isBattleOver()
{
    return isBattleDecided() || allAgreeToDraw(1);
}

void checkBattleEnd()
{
    checkTempleMirrors();
    if (!inBattleMode || inSingle || !isTransceiverOpen(GAME_SERVER_ID) || !isBattleRunning())
        return;
    expireEarlyCaptureTimer();
    if (passCount < GRACE_PASSES)
    {
        ++passCount;
        return;
    }
    bool over = isBattleDecided();
    // The game server stays in a decided battle while a client is still logged in.
    if (over && server && loggedInSlots() > 1)
        over = false;
    if (!over && !isBattleDecided())
        over = allAgreeToDraw(1);
    if (over)
    {
        if (topDialog())
            return;
        if (isBattleDecided())
            for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
                getPlayer(id)->flags &= ~PF_DRAW_OFFERED;
        deleteStateFile();
        passCount = 0;
        if (isPriestDead(myPlayerId()))
            battleResult = 2;
        else if (allAgreeToDraw(1))
            battleResult = 5;
        else
            battleResult = 1;
        postCommand(cmdLeaveBattle, 1, 1);
        return;
    }
    if (drawDeadline() != 0.0 && now() >= drawDeadline() && !allAgreeToDraw(0))
    {
        clearDrawDeadline();
        MX_ASSERT(boss);
        withdrawDrawOffer();
    }
}
