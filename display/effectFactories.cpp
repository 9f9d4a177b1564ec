/// @file The factories of the effect process types that flying squids carry (each
/// starts its effect on the squid it is given), and the classes of the effect squids.
#include "core/mxassert.h"
#include "display/effectSquids.h"
#include "display/effects.h"
#include "display/evilRay.h"
#include "display/trail.h"
#include "world/RiftType.h"

namespace
{

BaseProcess* startTrail(int sid, TrailKind kind)
{
    return keepIfRunning(new TrailProcess(sid, kind));
}

BaseProcess* fieryTailFactory(int sid, int)
{
    return startTrail(sid, TrailKind::FieryTail);
}

BaseProcess* streakFactory(int sid, int)
{
    return startTrail(sid, TrailKind::Streak);
}

BaseProcess* evilRayFactory(int sid, int arg)
{
    MX_ASSERT_TEXT(arg == 0, "sid == 0");
    return keepIfRunning(new EvilRayProcess(sid));
}

/// Process types that exist in the table but whose effects the game never starts.
BaseProcess* unusedEffectFactory(int, int)
{
    MX_ASSERT_TEXT(false, "0");
    return nullptr;
}

} // namespace

void registerEffectFactories()
{
    setProcessFactory(fieryTailSystemProcessType, &fieryTailFactory);
    // The thunder archer's trail is a fiery tail, registered as one.
    setProcessFactory(thunderArcherSystemProcessType, &fieryTailFactory);
    setProcessFactory(streakSystemProcessType, &streakFactory);
    setProcessFactory(evilRaySystemProcessType, &evilRayFactory);
    setProcessFactory(ropeSystemProcessType, &unusedEffectFactory);
    setProcessFactory(fountainSystemProcessType, &unusedEffectFactory);
    registerEffectSquidClasses();
}
