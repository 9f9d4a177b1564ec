/// @file The altar: the captured priest's struggle on it, the burn that ends a
/// sacrifice and collapses the dais, and the dais and runes its destruction takes.
#include "pieces/altar.h"

#include "core/RegularProcess.h"
#include "core/random.h"
#include "core/state.h"
#include "display/effects.h"
#include "display/sound.h"
#include "pieces/dais.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

#include <string>

namespace
{

/// The chance in percent that a struggle begins with a step back.
constexpr int STRUGGLE_BACK_PERCENT = 40;
/// The chance in percent that a burn tick past the third shows the dais burning.
constexpr int BURN_FRAME_PERCENT = 50;

} // namespace

Altar* getAltar(int sid)
{
    Squid* s = sid > 0 && sid < numSquids ? getSquid(sid) : nullptr;
    return s && !s->isFree() && !s->isDead() ? dynamic_cast<Altar*>(s) : nullptr;
}

int Altar::getLevel()
{
    Dais* dais = getDais(findDaisHere());
    return dais ? dais->getLevel() : 0;
}

void Altar::postPop(int popFlags)
{
    if ((popFlags & pfSTATUS_MASK) && !findRegularProcess(ALTAR_STRUGGLE_EVENT))
        new RegularProcess(ALTAR_STRUGGLE_EVENT, getSid(), 3.0f);
    Damageable::postPop(popFlags);
}

int Altar::takeDamage(int amount, int attackerPlayer, int attackerSid)
{
    const int index = getOrientationIndex();
    if (index == ALTAR_BURNING_INDEX || index == ALTAR_GLOWING_INDEX)
        return 1;
    return Damageable::takeDamage(amount, attackerPlayer, attackerSid);
}

void Altar::startBurn()
{
    // One burn: its timer is what the dais's collapse grants the reward for.
    if (findRegularProcess(ALTAR_BURN_EVENT))
        return;
    setSpecialFrame(getSid(), ALTAR_BURNING_FRAME);
    new SharedRegularProcess(ALTAR_BURN_EVENT, getSid(), 0.12f);
}

float Altar::handleMessage(int kind, int count, float interval)
{
    switch (kind)
    {
    case ALTAR_STRUGGLE_EVENT:
        return struggle(interval);
    case ALTAR_STRUGGLE_FORWARD_EVENT:
    case ALTAR_STRUGGLE_BACK_EVENT:
        return struggleStep(kind, interval);
    case ALTAR_STRUGGLE_BACK_EVENT + 1:
        return interval;
    case ALTAR_BURN_EVENT:
        return burnStep(count, interval);
    default:
        return Damageable::handleMessage(kind, count, interval);
    }
}

float Altar::struggle(float interval)
{
    if (getOrientationIndex() == ALTAR_REST_INDEX)
        return interval;
    int kind = ALTAR_STRUGGLE_FORWARD_EVENT;
    if (randomRange(0, 100000) / 1000 < STRUGGLE_BACK_PERCENT)
    {
        stepFrame(-1, pfANIM_DIRTY);
        kind = ALTAR_STRUGGLE_BACK_EVENT;
    }
    new SharedRegularProcess(kind, getSid(), 0.08f);
    const int daisSid = findDaisHere();
    const MainSquid* dais = getMainSquid(daisSid);
    if (dais && dais->isValid() && !dais->isFree() && dais->getOrientationIndex() != DAIS_COLLAPSED_INDEX)
    {
        const BoardCoord at = getDaisApproachPoint(daisSid);
        playSoundAt(at, ("chainRattle2" + std::to_string(3 + randomRange(0, 5)) + ".wav").c_str());
        playSoundAt(at, ("priestStruggleFade0" + std::to_string(1 + randomRange(0, 3000) / 1000) + ".wav").c_str());
    }
    return randomFloat(0.0f, 2.0f) + 3.0f;
}

float Altar::struggleStep(int kind, float interval)
{
    if (getOrientationIndex() != ALTAR_STRUGGLE_INDEX)
        return 0.0f;
    const bool forward = kind == ALTAR_STRUGGLE_FORWARD_EVENT;
    if (!stepFrame(forward ? 1 : -1, pfANIM_DIRTY))
        return interval;
    if (!forward)
        stepFrame(1, pfANIM_DIRTY);
    return 0.0f;
}

float Altar::burnStep(int count, float interval)
{
    Dais* dais = getDais(findDaisHere());
    if (!dais)
        return interval;
    if (dais->getOrientationIndex() == DAIS_COLLAPSED_INDEX)
    {
        if (!boss)
            return interval;
        dais->destroySquid(pfKILL_COMMAND);
        return -1.0f;
    }
    if (!stepFrame(1, pfANIM_DIRTY))
    {
        if (count < 3 || randomRange(0, 100000) / 1000 < BURN_FRAME_PERCENT)
            dais->showBurnFrame(count);
        if (randomFloat(0.0f, 1.0f) < interval)
            playSoundAt(getPos(), "altarBurnCollapse.wav");
        return interval;
    }
    // The victim goes with the altar: the carrier left it in the dais, which would
    // otherwise set it free again when it collapses.
    if (boss)
        for (int holder : {getSid(), dais->getSid()})
            findContentOfType(holder, priestType, 0, true);
    shatterSquid(getSid());
    playSoundAt(getPos(), "explosion.wav");
    setSpecialFrame(dais->getSid(), 0);
    setSpecialFrame(getSid(), ALTAR_GLOWING_FRAME);
    return 3.0f;
}

void Altar::onDestroy(int popFlags)
{
    if (!(popFlags & pfKILL_COMMAND))
    {
        // The dead mark comes before this hook, so the dais's own destroy does not
        // come back here.
        Squid* dais = getSquid(findDaisHere());
        if (dais && dais->isValid() && !dais->isFree() && !dais->isDead())
            dais->destroySquid(popFlags);
    }
    const FootTiles f = daisTilesAt(getPos(), 1);
    SquidFinder runes;
    for (runes.init(f.c0, f.r0, f.c1, f.r1); runes.current; runes.next())
    {
        Squid& s = *getSquid(runes.current);
        if (s.getType() == runeType && s.isAbstract() && !s.isDead() && (server || s.isClientSid()))
            s.destroySquid(0);
    }
    Damageable::onDestroy(popFlags);
}
