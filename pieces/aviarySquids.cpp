/// @file The aviary squid classes: each starts its aviary process on the game server
/// when it enters the world finished, restarts it when its flyer is gone, and the sun
/// aviary draws its open roof under the rising flyer.
#include "pieces/aviary.h"

#include "core/debugFlags.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "units/flyer.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

namespace
{

/// Game server, a finished aviary entering the world: its process, unless it has one
/// already (a second would launch every flyer twice, so it is reported and not made).
template <class P>
void startAviaryProcess(MainSquid& aviary, int popFlags, int processType, const char* assertion)
{
    if (!boss || !(popFlags & pfCREATE) || aviary.isAbstract() || aviary.isAstral())
        return;
    if (!MX_ASSERT_TEXT(!findChildOfType(aviary.getSid(), processType, 0, false), assertion))
        return;
    new P(aviary.getSid());
}

} // namespace

void SunAviarySquid::postPop(int popFlags)
{
    stateFlags |= sfOVDRAW;
    startAviaryProcess<SunAviaryProcess>(*this, popFlags, sunAviaryProcessType,
                                         "!findProcess( getSid(), sunAviaryProcessType, 0 )");
    Damageable::postPop(popFlags);
}

void SunAviarySquid::onWatchedEvent(int, int)
{
    if (AviaryProcess* p = aviaryProcessOf(getSid()))
        p->restart();
}

int SunAviarySquid::getBaseFrame()
{
    if (stateFlags & (sfABSTRACT | sfASTRAL))
        return getFrame();
    return sunAviaryBaseFrame(getFrame());
}

void SunAviarySquid::drawExtra(int screenX, int screenY)
{
    if (stateFlags & (sfABSTRACT | sfASTRAL))
        return;
    drawTypeFrame(screenX, screenY, getRiftType(), getFrame());
}

void AviarySquid::postPop(int popFlags)
{
    // In a fort these aviaries stand still unless the guns may aim at friends.
    if (!inFortMode || shootMyFriends)
    {
        if (getType() == rainAviaryType)
            startAviaryProcess<RainAviaryProcess>(*this, popFlags, rainAviaryProcessType,
                                                  "!findProcess( getSid(), rainAviaryProcessType, 0 )");
        else
            startAviaryProcess<WindAviaryProcess>(*this, popFlags, windAviaryProcessType,
                                                  "!findProcess( getSid(), windAviaryProcessType, 0 )");
    }
    Damageable::postPop(popFlags);
}

void AviarySquid::onWatchedEvent(int, int)
{
    if (AviaryProcess* p = aviaryProcessOf(getSid()))
        p->restart();
}

void registerAviaryClasses()
{
    setSquidFactory(sunAviaryType, &buildSquidClass<SunAviarySquid>);
    setSquidFactory(rainAviaryType, &buildSquidClass<AviarySquid>);
    setSquidFactory(windAviaryType, &buildSquidClass<AviarySquid>);
    registerFlyerClasses();
}
