/// @file The brain's making (settings copied, island and alliances taken), its log
/// lines, its own money and the parameters that debug commands change.
#include "ai/Ai.h"
#include "ai/ai.h"

#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "net/Player.h"
#include "units/guide.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/islandList.h"
#include "world/squidTable.h"

// Creates a computer player's brain from a copied settings record and handles its debug log, its
// money and the debug commands that reach it by player id. The constructor looks up the player,
// its priest and the island under that priest, so these must exist before a brain is made. Later
// calls find the brain through getAi and do nothing for a player without one. Commands change the
// brain's own settings copy, not the record it was made from.
int interfaceDealsLocalPieces = 1;

// The order follows AiDebugSwitch: timing starts on, and only the build and geyser lines start at
// the shown level.
int aiDebugLevel[NUM_AI_DEBUG_SWITCHES] = {1, AI_LEVEL_HIDDEN, AI_LEVEL_HIDDEN, AI_LEVEL_SHOWN,
                                           AI_LEVEL_HIDDEN, AI_LEVEL_HIDDEN, AI_LEVEL_HIDDEN, AI_LEVEL_SHOWN};

namespace
{

/// The first emplacement or producer type named "ss": the marker type of fake dry spots.
int findFakeDrySpotType()
{
    for (int t = firstObjectType; t < numTypes; ++t)
    {
        const RiftType& type = *getType(t);
        if ((type.genus & (gEMPLACEMENT | gBATTERY)) && strEqualNoCase(type.name.c_str(), "ss"))
            return t;
    }
    // 0 stands for "no such type", so the scan has to start at firstObjectType.
    return 0;
}

} // namespace

Ai::Ai(int id, const AiSettings& s)
    : settings(s), playerId(id), hatedAttackers(s.has(abFOCUS_ON_ATTACKERS) ? 20 : 0),
      hatedMore(s.has(abFOCUS_ON_ATTACKERS) ? 40 : 0)
{
    money = settings.startMoney;
    fakeDrySpotType = findFakeDrySpotType();
    drySpots.playerId = id;
    Player* p = getPlayer(id);
    // A player that already has an island keeps it; otherwise the one under its priest is taken,
    // and the island list and the player record are set together so that they agree.
    if (p->island == PLAYER_NO_ISLAND)
    {
        if (MainSquid* priest = getMainSquid(findPriest(id)))
        {
            const int island = islandList.getIslandIdAt(priest->getPos());
            if (island != ISLAND_NONE)
            {
                islandList.setOwner(island, id);
                p->island = island;
            }
        }
    }
    setAlliances(id, static_cast<uint32_t>(settings.allyList));
    // An alliance with the local player is made mutual here; other allies are not changed in
    // return.
    const int me = myPlayerId();
    if (me != id && me >= 1 && me <= 8 && p->isAlly(me) && !getPlayer(me)->isAlly(id))
        getPlayer(me)->setAlly(id);
}

void Ai::logText(int level, const char* text)
{
    trace(level, "AI%d: %s\n", playerId, text);
}

void Ai::pauseAfterAction()
{
    nextMoveTime = now() + settings.timeBetweenMoves;
    // Bridges wait a second longer than other actions: at time 100 with a pause of 3, moves resume
    // at 103 and bridges at 104.
    nextBridgeTime = now() + settings.timeBetweenMoves + 1.0;
}

void Ai::addMoney(int amount)
{
    // Both totals grow as positive numbers. In a demo, 1300 less 300 gives 1000, which is lifted
    // to 1190; spent still grows by 300 and the lift is not counted as earned.
    money += amount;
    (amount > 0 ? earned : spent) += amount > 0 ? amount : -amount;
    if (isDemoMode() && money < AI_DEMO_MONEY_FLOOR)
        money = AI_DEMO_MONEY_FLOOR;
}

void aiAddMoney(int playerId, int amount)
{
    if (Ai* brain = getAi(playerId))
        brain->addMoney(amount);
}

int aiMoney(int playerId)
{
    const Ai* brain = getAi(playerId);
    return brain ? brain->money : 0;
}

// Sets the balance directly, so earned and spent do not change.
void crankAiMoney()
{
    for (int id = 1; id <= 8; ++id)
        if (Ai* brain = getAi(id))
            brain->money = 30000;
}

// Bits 0-2 hold the player, bits 4-11 the parameter and bits 16 up the value: 0x00050013 sets
// parameter 1 of player 3 to 5, a pause of 5 seconds between moves.
void setAiParam(int code)
{
    // Three bits name the player: player 8 cannot be addressed.
    Ai* brain = (code & 7) ? getAi(code & 7) : nullptr;
    if (!brain)
        return;
    const int parameter = (code >> 4) & 0xFF;
    const int value = code >> 16;
    AiSettings& s = brain->settings;
    switch (parameter)
    {
    case 0:
        s.bridgeDrawRate = static_cast<float>(value);
        // The hand holds its own copy of the rate, so both must change together.
        brain->hand.drawRate = s.bridgeDrawRate;
        break;
    case 1:
        s.timeBetweenMoves = static_cast<float>(value);
        break;
    case 2:
        s.geyserAttachments = value;
        break;
    case 3:
        s.collectors = value;
        break;
    case 4:
        s.moneyRechargeRate = value;
        break;
    default:
        break;
    }
}

void aiDebugToggle(const InputEvent& event)
{
    if (event.code == cmdToggleReporting)
    {
        if (Ai* brain = getAi(event.y))
            brain->reporting = !brain->reporting;
    }
    else if (event.code == cmdToggleDebug)
    {
        // The parameter names a switch; it comes from a menu item, but check it.
        if (event.y < 0 || event.y >= NUM_AI_DEBUG_SWITCHES)
            return;
        int& level = aiDebugLevel[event.y];
        if (event.y == dbgTIMING)
            level = !level;
        else
            level = level == AI_LEVEL_SHOWN ? AI_LEVEL_HIDDEN : AI_LEVEL_SHOWN;
    }
}
