/// @file The temple's queries and rewards: the dais whose menu is open, the sacrifice
/// music, who may walk a ritual, the reward of a sacrifice and the dais frame arithmetic.
#include "pieces/dais.h"

#include "ai/ai.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/options.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/altar.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "ui/ui.h"
#include "units/priest.h"
#include "units/technology.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

/// Money a sacrifice for storm power brings.
constexpr int STORM_POWER_REWARD = 5000;

} // namespace

int activeDaisSid = 0;

bool isPriestSacrificing(int playerId)
{
    const int priest = findPriest(playerId);
    if (!priest)
        return false;
    const Dais* dais = getDais(findSquidByGenusNear(getSquid(priest)->asMainSquid()->getPos(), 3, gDAIS));
    // The stage is 0 at the first station, so the answer turns true only once the dais shows a
    // later one. The dais's owner is not compared.
    return dais && dais->getNumBridgesMissing() != 0;
}

void applySacrificeReward(int playerId, int reward)
{
    Player* record = getPlayer(playerId);
    if (!record)
        return;
    // This runs for every player's record, before the local player is singled out. Build labels
    // show this level plus one, so the next dais is offered as level 1 again.
    record->coreData.daisLevel = 0;
    if (playerId != myPlayerId())
    {
        // A computer player run here has no peer of its own to take its pending reward.
        if (reward == nuggetType)
            aiAddMoney(playerId, STORM_POWER_REWARD);
        return;
    }
    if (reward == nuggetType)
    {
        addMoney(STORM_POWER_REWARD);
        showTell("SacrificeForStormpower");
    }
    else if (reward == iconType)
        advanceRank(0);
    else if (reward >= firstObjectType && reward < numTypes)
    {
        announceNewTechnology(reward);
        wonTechnologyType = reward;
    }
}

bool canSacrificeAt(int daisSid, int priestSid)
{
    const Dais* dais = getDais(daisSid);
    // Stage 4 is the fifth station. A pending rune blocks only there; at stages 0 to 3 it does
    // not.
    if (!dais || (dais->getNumBridgesMissing() == DAIS_STATIONS - 1 && dais->isRunePending()))
        return false;
    const MainSquid* altar = getMainSquid(dais->findAltarHere());
    if (!altar || altar->isFree() || altar->isDead() || altar->getOrientationIndex() == ALTAR_BURNING_INDEX ||
        altar->getOrientationIndex() == ALTAR_GLOWING_INDEX)
        return false;
    // The sid is checked against the table's range before the lookup, so 0 or a stale large number
    // simply answers false.
    const MainSquid* unit = priestSid > 0 && priestSid < numSquids ? getMainSquid(priestSid) : nullptr;
    return unit && !unit->isFree() && !unit->isDead() && (unit->getGenus() & gPRIEST) &&
           unit->getOwner() == dais->getOwner() && dais->findContainedType(CFF_WHOLE, priestType, 0) != 0;
}

void sendPriestToNextBridge(int daisSid, int priestSid)
{
    if (Dais* dais = getDais(daisSid))
        dais->sendPriestToNextBridge(priestSid, 1);
}

FootTiles daisTilesAt(const BoardCoord& position, int grow)
{
    const RiftType& t = *getType(daisType);
    const int x = static_cast<int>(position.x), y = static_cast<int>(position.y);
    // The position is the footprint's highest tile on both axes, and the bounds are inclusive. A 5
    // x 5 footprint at (20, 30) covers 16..20 and 26..30; with grow 1 that becomes 15..21 and
    // 25..31.
    return FootTiles{x + 1 - t.footX - grow, y + 1 - t.footY - grow, x + grow, y + grow};
}

bool isAltarQOf(int playerId, int sid)
{
    const Squid* s = sid > 0 && sid < numSquids ? getSquid(sid) : nullptr;
    // The sid may be any squid sharing the altar's tile, not just the altar.
    const Squid* altar = s && !s->isFree() ? getSquid(s->findAltarHere()) : nullptr;
    return altar && altar->isValid() && altar->getQ() == playerId;
}

bool isAtApproachPoint(int sid, float x, float y)
{
    const BoardCoord at = getDaisApproachPoint(sid);
    // The comparison is exact, so only coordinates taken unchanged from getDaisApproachPoint
    // match. The validity test keeps a sid without a dais from matching invalidCoord.
    return at.isValid() && at.x == x && at.y == y;
}

BoardCoord getDaisApproachPoint(int daisSid)
{
    if (daisSid <= 0 || daisSid >= numSquids)
        return invalidCoord;
    const Squid& s = *getSquid(daisSid);
    if (s.isFree() || s.isDead() || !(s.getGenus() & gDAIS))
        return invalidCoord;
    return BoardCoord(s.x - 3.0f, s.y - 3.0f);
}

bool isSacrificeUnderway(int daisSid)
{
    MainSquid* dais = daisSid > 0 && daisSid < numSquids ? getMainSquid(daisSid) : nullptr;
    if (!dais || dais->isFree() || dais->isDead())
        return false;
    if (dais->stateFlags & sfOVDRAW)
        return true;
    const int index = dais->getOrientationIndex();
    // The range 10..13 takes in collapsed and all three burning levels, so these indices must stay
    // consecutive.
    if (index >= DAIS_COLLAPSED_INDEX && index <= DAIS_BURNING_LEVEL1_INDEX)
        return true;
    const MainSquid* altar = getMainSquid(dais->findAltarHere());
    // Altar indices are a separate numbering: 11 is burning for an altar but burning at level 3
    // for a dais, so each is compared only with its own constants.
    return altar && (altar->getOrientationIndex() == ALTAR_BURNING_INDEX || altar->getOrientationIndex() == ALTAR_GLOWING_INDEX);
}

int daisLevelBaseFrame(int level)
{
    // Five stages of 11 frames take 55 frames, so level 1 runs from 3 to 57 and level 2 from 64 to
    // 118; frames from there to the next base show stage 5.
    switch (level)
    {
    case 2: return 64;
    case 3: return 120;
    default: return 3;
    }
}

int daisStageOfFrame(int level, int frame)
{
    const int d = frame - daisLevelBaseFrame(level);
    if (d < 0)
        return 0;
    // Level 2 in frame 90 gives 26 / 11 = stage 2. The cap holds any later frame at 5.
    return d / DAIS_STAGE_FRAMES < 5 ? d / DAIS_STAGE_FRAMES : 5;
}

int daisLevelOf(int orientationIndex, int frame)
{
    // Burning indices run against the levels: 11 gives 3, 12 gives 2 and 13 gives 1. A collapsed
    // dais, index 10, is judged by its frame.
    if (orientationIndex >= DAIS_BURNING_LEVEL3_INDEX && orientationIndex <= DAIS_BURNING_LEVEL1_INDEX)
        return 3 - (orientationIndex - DAIS_BURNING_LEVEL3_INDEX);
    // The highest base is tested first, since a level 3 frame also passes the level 2 test: 119 is
    // level 2, 120 is level 3.
    if (frame >= daisLevelBaseFrame(3))
        return 3;
    return frame >= daisLevelBaseFrame(2) ? 2 : 1;
}

bool isCaptureTooEarly()
{
    if (inSingle)
        return false;
    if (debugCheat && allowEarlyCapture)
        return false;
    const double until = earlyCaptureDeadline();
    // A deadline of 0 means no limit, and at the very moment of the deadline capture is already
    // allowed.
    return until != 0.0 && now() < until;
}
