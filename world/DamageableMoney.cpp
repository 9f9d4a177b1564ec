/// @file Kill refunds, salvage refunds and the rank scaling of damage.
#include "world/DamageableMoney.h"

#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "net/Player.h"
#include "pieces/build.h"
#include "pieces/money.h"
#include "units/nugget.h"
#include "core/state.h"
#include "core/trace.h"
#include "ui/ui.h"
#include "world/MainSquid.h"
#include "world/forms.h"
#include "world/squidTable.h"

// Turns the invested cost of a squid into money when it goes. trySalvage only checks and requests
// the removal; salvageSquid pays, taking its amount from getSalvageRefund for a salvage or from
// killRefundPercent for a kill, and puts the rest into the geyser budget. MainSquid::onDestroy
// calls it for kills, and MainSquid::takeDamage uses scaleByRank.
int killRefundPercent = DEFAULT_KILL_REFUND_PERCENT;
int denySalvage = 0;

int killRefundPercentFromOption(const char* text)
{
    static const struct
    {
        const char* text;
        int percent;
    } choices[] = {{"0%", 0}, {"25%", 25}, {"50%", 50}, {"100%", 100}};
    // Only an exact match counts: "25" without the percent sign gives -1, as does a null text.
    for (const auto& c : choices)
        if (text && std::strcmp(text, c.text) == 0)
            return c.percent;
    return -1;
}

namespace
{

int rankOf(int player)
{
    const Player* p = getPlayer(player);
    return p ? p->coreData.rank : 0;
}

} // namespace

// Each rank of difference shifts the ratio by one eighth. Four ranks above the owner, 10 becomes
// 10 * 12 / 8 = 15; four below, 10 * 8 / 12 = 6. Integer division can bring a small hit down to 0.
// Single-player games and players outside 1..8 are not scaled.
int scaleByRank(int amount, int attackerPlayer, int ownerPlayer)
{
    if (inSingle || attackerPlayer <= 0 || ownerPlayer <= 0 || attackerPlayer > 8 || ownerPlayer > 8)
        return amount;
    const int ra = rankOf(attackerPlayer), ro = rankOf(ownerPlayer);
    if (ra > ro)
        return amount * (ra - ro + 8) / 8;
    if (ra < ro)
        return amount * 8 / (ro - ra + 8);
    return amount;
}

int getSalvageRefund(int sid, int typeNum, int level)
{
    if (typeNum == growingRainBlockerType)
        return 0;
    float v = getSalvageValue(typeNum, level);
    MainSquid* m = getMainSquid(sid);
    if (m && m->hasHitPoints())
    {
        const int maxHp = m->getMaxHitPoints();
        // A type without a maximum is a data error: nothing to refund.
        if (maxHp <= 0)
        {
            trace(19, "salvage of sid %d: type %d has no maximum of hit points\n", sid, typeNum);
            return 0;
        }
        // In battle a squid below half brings nothing: with a maximum of 100, 49 hit points give 0
        // and 50 still give half the value.
        if (inBattleMode && maxHp / 2 > m->getHitPoints())
            return 0;
        v = v * static_cast<float>(m->getHitPoints()) / static_cast<float>(maxHp);
    }
    return static_cast<int>(std::trunc(v));
}

void salvageSquid(int sid, int player, int salvaged)
{
    MainSquid* m = getMainSquid(sid);
    if (!m)
        return;
    int typeNum = m->getType();
    if (typeNum == altarType || (typeNum == rainBlockerType && !salvaged))
        return;
    const int level = m->getLevel();
    // A growing rain blocker is charged as the finished one, so what was invested is not lost to
    // the budget.
    const int investedType = typeNum == growingRainBlockerType ? rainBlockerType : typeNum;
    const int invested = static_cast<int>(std::trunc(getInvestedCost(investedType, level)));
    if (invested == 0)
        return;
    // With 200 invested and 25 percent, a kill pays 50 and 150 go to the geyser budget.
    int refund = salvaged ? getSalvageRefund(sid, typeNum, level) : invested * killRefundPercent / 100;
    // With no real player to pay, the whole investment goes to the budget.
    if (player <= 0 || player > 8)
        refund = 0;
    // A negative refund passes this test too and is booked as a charge; the budget then grows by
    // more than the investment.
    if (refund != 0)
    {
        if (player == myPlayerId())
            addMoney(static_cast<float>(refund));
        else
            aiAddMoney(player, refund);
    }
    addGeyserBudget(invested - refund);
}

void trySalvage(int sid)
{
    Squid* s = getSquid(sid);
    if (sid == 0 || !s->isValid() || s->isFree() || s->isDead())
        return;
    // An altar is not salvaged itself; the request moves to the dais found at its place.
    if (s->getType() == altarType)
    {
        sid = s->findDaisHere();
        s = getSquid(sid);
        if (sid == 0 || !s->isValid())
            return;
    }
    int typeNum = s->getType();
    // For a content form the type inside counts, so that the nugget exception below sees the
    // contents.
    if (ContentForm* c = getContentForm(sid))
        typeNum = c->contentType;
    // A content form belongs to its container's owner.
    MainSquid* m = s->isContained() ? getMainSquid(s->getParentSid()) : s->asMainSquid();
    const int owner = m ? m->getOwner() : 0;
    if (owner == myPlayerId() && denySalvage && typeNum != nuggetType)
    {
        showTell("DenySalvage");
        return;
    }
    // Nothing is paid here. pfSALVAGE travels with the request and keeps onDestroy from paying a
    // kill refund as well.
    requestScrap(sid, pfSALVAGE);
}
