/// @file The player squid: its life, the sore-loser mark, the learnt types and the
/// local player's pending reward.
#include "net/PlayerSquid.h"

#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/selection.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/token.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "pieces/dais.h"
#include "pieces/deck.h"
#include "ui/ui.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <cstring>

namespace
{

// Ties a player record to the squid that carries the player's learnt types: postPop writes the
// squid's sid into the record, and onDestroy removes it and marks the player gone. The type
// functions find the squid through that sid and do nothing useful without it, so createPlayerSquid
// has to run before types are learnt. For the local player, postPop also starts a chain of two
// timed events that ends in a mark in the fort's state. A pending reward is taken from the record
// and either changes the dais level or is passed on as a sacrifice reward.
constexpr float kSoreLoserCheckSeconds = 5.0f;
constexpr float kSoreLoserMarkSeconds = 60.0f;
/// The local player's level at which an icon reward counts.
constexpr int kIconRewardLevel = 43;

// Goes from player id to record to sid to squid. The cast answers null when the sid belongs to
// another kind of squid, so callers need a single null test.
PlayerSquid* playerSquidOf(int playerId)
{
    Player* p = getPlayer(playerId);
    if (!p || !p->mySid)
        return nullptr;
    return dynamic_cast<PlayerSquid*>(getSquid(p->mySid));
}

/// A type the players may learn: a buildable piece that is not a flyer (flyers come
/// from their aviaries).
bool isLearnable(int typeNum, bool flyersToo)
{
    RiftType* t = getType(typeNum);
    return typeNum >= firstObjectType && typeNum < numTypes && t && t->group != NO_GROUP &&
           (flyersToo || t->group != grFLYER);
}

// Reports a bad number through the assertion and passes the result on, so callers can leave early.
bool validTypeNum(int typeNum)
{
    return MX_ASSERT_TEXT(typeNum > 0 && typeNum < numTypes, "typeNum > 0 && typeNum < numTypes");
}

} // namespace

bool inNetworkBattle()
{
    return inBattleMode && !inSingle;
}

void PlayerSquid::onDestroy(int popFlags)
{
    // The record is fetched before the base class destroys the squid, so owner need not be read
    // afterwards.
    Player* p = getPlayer(owner);
    // The sid is cleared only if the record still points here; the link to a newer squid stays
    // intact.
    if (p && p->mySid == getSid())
        p->mySid = 0;
    FormSquid::onDestroy(popFlags);
    if (p)
        p->flags = (p->flags & ~PF_LOGGED_IN) | PF_GONE;
}

void PlayerSquid::postPop(int popFlags)
{
    // Later lookups depend on this link, and createPlayerSquid reads its answer from it.
    if (Player* p = getPlayer(owner))
        p->mySid = getSid();
    if (owner == myPlayerId() && owner != INVALID_PLAYER_ID && !inSingle)
    {
        auto* check = new RegularProcess(PLAYER_EVENT_SORE_LOSER_CHECK, getSid(), kSoreLoserCheckSeconds);
        // The first event is due a full interval from the current game time, not at once.
        check->next = frameGameTime + kSoreLoserCheckSeconds;
    }
    if (debugCheat)
        frame = 1;
    FormSquid::postPop(popFlags);
}

void PlayerSquid::onContentsChanged(int sid, int how)
{
    sendEventToSquidGumps(getSid(), sid, how);
}

// Runs the two steps of the chain. The check event starts the mark event in a network battle, and
// the mark event then writes to the fort.
float PlayerSquid::handleMessage(int kind, int, float)
{
    switch (kind)
    {
    case PLAYER_EVENT_SORE_LOSER_CHECK:
        if (inNetworkBattle())
        {
            trace(29, "SORE LOSER TEST: STARTING.\n");
            auto* mark = new RegularProcess(PLAYER_EVENT_SORE_LOSER_MARK, getSid(), kSoreLoserMarkSeconds);
            mark->next = frameGameTime + kSoreLoserMarkSeconds;
        }
        else
        {
            trace(29, "SORE LOSER TEST: NOT STARTING YET.\n");
        }
        return 0.0f;
    case PLAYER_EVENT_SORE_LOSER_MARK:
        // Tested again, because the battle may have ended in the 60 seconds since the check.
        if (inNetworkBattle())
        {
            Template& fort = myTemplate();
            if (fort.isOpen())
            {
                // OR keeps the other state bits, and the save makes the change last beyond the
                // open template.
                fort.getState()[0] |= FORT_STATE_TERRITORY_AWAY;
                fort.save();
            }
        }
        return 0.0f;
    default:
        MX_ASSERT_TEXT(false, "0");
        return 0.0f;
    }
}

void PlayerSquid::dump()
{
    dumpBaseLine();
    const Player* p = getPlayer(owner);
    if (!p)
        return;
    squidDumpLine("~1    Player #%d  ", owner);
    squidDumpLine("~1    subId=%d ip=%s, %s, Ally=%d\nmySid=%d\n", p->subId, p->address,
                  (p->flags & PF_LOGGED_IN) ? "logged in" : "logged out", p->allyMask, p->mySid);
}

// A player without a squid knows nothing, so a missing squid and an unlearnt type give the same
// answer.
bool knowsType(int playerId, int typeNum)
{
    if (!validTypeNum(typeNum))
        return false;
    PlayerSquid* s = playerSquidOf(playerId);
    return s && s->findContainedType(0, typeNum, 0) != 0;
}

void learnType(int playerId, int typeNum)
{
    if (!validTypeNum(typeNum))
        return;
    PlayerSquid* s = playerSquidOf(playerId);
    // The test for an existing form makes repeated learning harmless. The new form is a client one
    // when the squid itself is.
    if (s && !s->findContainedType(0, typeNum, 0))
        s->addContainedType(typeNum, 0, CFF_TECHNOLOGY | CFF_PRODUCT, s->isClientSid() ? addCLIENT : 0, 0);
}

void forgetAllTypes(int playerId)
{
    if (PlayerSquid* s = playerSquidOf(playerId))
        Squid::destroyContents(s->getSid(), 0xFFFF);
}

// Works in two passes: the names are first gathered as distinct type numbers, then learnt in the
// order found.
void learnTypes(int playerId, const char* list)
{
    int types[MAX_LEARNT_FROM_LIST];
    int count = 0;
    auto collect = [&](int t) {
        for (int i = 0; i < count; ++i)
            if (types[i] == t)
                return;
        // Once 40 types are gathered, further ones are dropped without a report, whether they come
        // from "all" or from single names.
        if (count < MAX_LEARNT_FROM_LIST)
            types[count++] = t;
    };
    const char* cursor = list ? list : "";
    Token word;
    while (*cursor)
    {
        const char* before = cursor;
        cursor = nextToken(word, cursor, ";");
        // Guarantees progress: if the tokenizer consumed nothing, one character is skipped, or the
        // loop would not end.
        if (cursor == before)
            ++cursor;
        if (word.empty())
            continue;
        if (strEqualNoCase(word.text, "all"))
        {
            // Passing true lets flyers in, so "all" covers them as well. A name listed beside
            // "all" adds no second entry.
            for (int t = firstObjectType; t < numTypes; ++t)
                if (isLearnable(t, true))
                    collect(t);
            continue;
        }
        const int t = findTypeNum(word.text);
        // A name that is no type is a mistake of the list, not a type to learn.
        if (t <= 0)
        {
            trace(9, "learnTypes: no type \"%s\"\n", word.text);
            continue;
        }
        collect(t);
    }
    for (int i = 0; i < count; ++i)
        learnType(playerId, types[i]);
}

int createPlayerSquid(int playerId)
{
    MX_ASSERT_TEXT(playerIdKnown, "playerIdKnown");
    Player* p = getPlayer(playerId);
    if (!p || playerId == INVALID_PLAYER_ID)
        return 0;
    // A living squid is kept and its sid answered after the report, so a player does not get a
    // second one.
    if (p->mySid && !getSquid(p->mySid)->isFree() && dynamic_cast<PlayerSquid*>(getSquid(p->mySid)))
    {
        MX_ASSERT_TEXT(false, "!findSquid(bc,playerType)");
        return p->mySid;
    }
    // The player's squid is this peer's own: a client sid, never sent, never saved.
    Squid* s = createSquid(playerSquidType, allocCLIENT);
    if (!s)
        return 0;
    // The owner is set before popDone because postPop uses it to choose the record that receives
    // the sid.
    s->owner = static_cast<uint8_t>(playerId);
    s->x = static_cast<float>(playerId + 10);
    s->y = debugCheat ? 10.0f : 1.0f;
    s->frame = 0;
    s->popDone(pfCLIENT_POP);
    return p->mySid;
}

void applyMyPendingReward()
{
    const int me = myPlayerId();
    Player* p = getPlayer(me);
    if (!inNetworkBattle() || !playerIdKnown || !p || me == INVALID_PLAYER_ID || p->pendingReward == 0 ||
        !p->mySid)
        return;
    const int reward = p->pendingReward;
    // Cleared before the reward is looked at, so a reward that turns out to count for nothing is
    // used up as well.
    p->pendingReward = 0;
    CoreData& core = p->coreData;
    bool counts = false;
    if (reward == 2 || reward == 3)
    {
        // Reward 2 stands for dais level 1 and reward 3 for level 2. The level is only raised:
        // reward 2 at level 2 changes nothing and shows no message.
        if (core.daisLevel < reward - 1)
        {
            core.daisLevel = static_cast<uint8_t>(reward - 1);
            showTell("AltarUpgrade");
        }
        return;
    }
    if (reward == iconType)
    {
        // Only the low byte is the level, so a result of 0x12B still compares as 43. The dais
        // level drops to 0 even when the reward does not count.
        counts = (core.getLevel() & 0xFF) == kIconRewardLevel;
        core.daisLevel = 0;
    }
    else if (reward == nuggetType)
    {
        core.daisLevel = 0;
        counts = true;
    }
    else if (reward > 0 && reward < numTypes)
    {
        // An ordinary type counts only if the player's squid does not hold it yet.
        counts = !getSquid(p->mySid)->findContainedType(0, reward, 0);
    }
    if (counts)
    {
        // The reward is applied first, so that the technology is recomputed from the changed
        // state.
        applySacrificeReward(me, reward);
        recomputeTechnology();
    }
}
