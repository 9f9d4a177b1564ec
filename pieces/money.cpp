/// @file Money and costs: the local player's money with its fort and battle values, the
/// cost lookups by type and level, and the template's money chunk.
#include "pieces/money.h"

#include "ai/ai.h"
#include "core/MemStream.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "ui/piecegump.h"
#include "world/RiftTypeNumbers.h"
#include "world/RiftType.h"

namespace
{

constexpr int MONEY_CHUNK_BYTES = 4;
constexpr float SALVAGE_SHARE = 0.25f;

float money = 0.0f;

/// A battle taken up again (from the crash-recovery state, or by taking over the game
/// server) keeps the money it had.
bool battleIsResumed()
{
    return reconnecting || enterState.reconnect != 0 || curState.state == S_BATT_SERVER_TAKEOVER;
}

} // namespace

float getMoney()
{
    return money;
}

bool canAfford(float cost)
{
    return inEditMode || cost <= money;
}

float setMoney(float amount)
{
    money = inEditMode ? FORT_MONEY : amount;
    refreshMoneyGump();
    return money;
}

float addMoney(float delta)
{
    money = inFortMode || inEditMode ? FORT_MONEY : money + delta;
    aiAddMoney(myPlayerId(), static_cast<int>(delta));
    refreshMoneyGump();
    return money;
}

float getTypeCost(int typeNum)
{
    return getType(typeNum)->cost;
}

float getInvestedCost(int typeNum, int level)
{
    const int n = typeNum == altarType || typeNum == daisType ? level - 1 : level;
    if (n < 0)
        return 0.0f;
    return static_cast<float>(n + 1) * getTypeCost(typeNum);
}

float getSalvageValue(int typeNum, int level)
{
    const float invested = getInvestedCost(typeNum, level);
    return typeNum == nuggetType ? invested : invested * SALVAGE_SHARE;
}

void saveMoney(MemStream& out)
{
    out.writeFloat(money);
}

void loadMoney(MemStream& in)
{
    if (in.remaining() < MONEY_CHUNK_BYTES)
    {
        trace(19, "The money chunk holds %d bytes, not %d: skipped\n", in.remaining(), MONEY_CHUNK_BYTES);
        return;
    }
    in.pos += MONEY_CHUNK_BYTES; // the stored value is never applied
    if (inFortMode)
    {
        money = FORT_MONEY;
        return;
    }
    const Player* me = getPlayer(myPlayerId());
    const bool computer = me && (me->flags & PF_IS_AI);
    if (inBattleMode && !battleIsResumed() && !computer)
        money = static_cast<float>(BATTLE_START_MONEY);
}
