/// @file Carriers and what they carry: the effects and sounds when a content comes or
/// goes, the cargo that goes back into the ground when its carrier is destroyed, and
/// the rain walker that does not stay on a bridge.
#include "units/carrier.h"

#include "core/RegularProcess.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/effects.h"
#include "display/sound.h"
#include "net/Player.h"
#include "units/gem.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

/// Seconds the lightning over a unit that took a bomb lasts, and its hold sound plays.
constexpr double BOMB_LIGHTNING_SECONDS = 5.0;
constexpr float HOLD_SOUND_SECONDS = 1.5f;
/// Pixels the bolt over the unit comes down from.
constexpr int BOLT_HEIGHT = 40;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

const RiftType* contentTypeOf(int formSid)
{
    const ContentForm* f = formSid > 0 && formSid < numSquids ? getContentForm(formSid) : nullptr;
    return f && f->contentType > 0 && f->contentType < numTypes ? getType(f->contentType) : nullptr;
}

/// A dais, or a rain walker other than the unit, at the unit's position.
bool releasedIntoHands(const MainSquid& unit)
{
    if (findSquidByGenus(unit.getPos(), gDAIS))
        return true;
    SquidFinder here;
    const int tx = static_cast<int>(unit.x), ty = static_cast<int>(unit.y);
    for (here.init(tx, ty, tx, ty); here.current; here.next())
        if (here.current != unit.getSid() && isLive(*getSquid(here.current)) &&
            getSquid(here.current)->getType() == rainWalkerType)
            return true;
    return false;
}

} // namespace

void Carrier::onContentsChanged(int formSid, int how)
{
    Unit::onContentsChanged(formSid, how);
    const ContentForm* form = formSid > 0 && formSid < numSquids ? getContentForm(formSid) : nullptr;
    const RiftType* type = contentTypeOf(formSid);
    if (handOverCount > 0 || !form || !type)
        return;
    const bool mine = owner != 0 && owner == myPlayerId();
    if (how == CONTENT_ADDED)
    {
        if (type->genus & gBOMB)
        {
            ScreenPos at;
            at.fromBoard(x, y);
            createLightningBolt(getSid(), at.x, at.y - BOLT_HEIGHT, at.x, at.y, BOMB_LIGHTNING_SECONDS * 10.0);
            playSoundAt(getFootOrigin(), "thunderCrack.wav");
            if (mine && type->sounds[miscSound0] && !findRegularProcess(HOLD_SOUND_EVENT))
                new RegularProcess(HOLD_SOUND_EVENT, getSid(), HOLD_SOUND_SECONDS);
        }
        else if ((type->genus & gPRIEST) && mine)
            if (Sound* capture = getRiftType()->sounds[pickupSound])
                Sound::play(capture, 0, 0, 0, 0, 0);
        if ((type->genus & (gPRIEST | gNUGGET | gBOMB)) && form->contentFlags)
            startCargoDisplay(getSid());
    }
    else if (how == CONTENT_REMOVED && (type->genus & gPRIEST) && !releasedIntoHands(*this))
        playSoundAt(getPos(), "priestFree.wav");
}

float Carrier::holdSoundStep(int tick)
{
    // The bomb carried now: the sound is its type's.
    Sound* hold = nullptr;
    ContainedFinder c;
    for (c.firstContent(getSid()); c.current && !hold; c.nextContent())
        if (const RiftType* t = contentTypeOf(c.current); t && (t->genus & gBOMB))
            hold = t->sounds[miscSound0];
    if (!hold)
        return 0.0f;
    if (tick == 0)
    {
        Sound::play(hold, 1, 0, 0, 0, 0);
        return HOLD_SOUND_SECONDS;
    }
    stopSoundByName(hold->name());
    return 0.0f;
}

void Carrier::onDestroy(int popFlags)
{
    // Every bomb carried goes back into the ground somewhere, so that the bombs in play
    // stay as many.
    if (boss)
    {
        ContainedFinder c;
        for (c.firstContent(getSid()); c.current; c.nextContent())
            if (const ContentForm* f = getContentForm(c.current); f && (f->contentFlags & CFF_CARGO))
                buryRandomItem();
    }
    hideCargoCopy();
    Unit::onDestroy(popFlags);
}

// --- rain walkers ---------------------------------------------------------------------

void RainWalker::postPop(int popFlags)
{
    Carrier::postPop(popFlags);
    if (boss && !isVoid() && !isAbstract() && !isAstral() && !findRegularProcess(BRIDGE_TIMER_EVENT))
        new RegularProcess(BRIDGE_TIMER_EVENT, getSid(), 1.0f);
}

float RainWalker::handleMessage(int kind, int param, float interval)
{
    if (kind != BRIDGE_TIMER_EVENT)
        return Carrier::handleMessage(kind, param, interval);
    // A rain walker does not stay idle on a bridge.
    if (boss && !findPathProcess(getSid()) && findSquidByGenus(getPos(), gBRIDGE))
        stepAside(getSid(), 1.0f);
    return interval;
}
