/// @file The shared colour lists of effects and the ramps they are built from.
#include "display/effectColors.h"

#include <memory>

namespace
{

struct SharedColors
{
    std::unique_ptr<ParticleColors> fieryTail, streak, evilRay;
};

SharedColors& shared()
{
    static SharedColors lists;
    return lists;
}

const ParticleColors& built(std::unique_ptr<ParticleColors>& slot, const RampEnds& a, const RampEnds& b = {})
{
    if (!slot)
    {
        slot = std::make_unique<ParticleColors>();
        buildColorsFromRamps(*slot, a, b);
    }
    return *slot;
}

} // namespace

const ParticleColors& fieryTailColors()
{
    return built(shared().fieryTail, {185, 0, 0, 255, 195, 6, 8}, {255, 195, 6, 255, 255, 173, 3});
}

const ParticleColors& streakColors()
{
    return built(shared().streak, {0, 0, 255, 255, 255, 255, 8}, {255, 255, 255, 128, 128, 128, 3});
}

const ParticleColors& evilRayColors()
{
    // The green end lies beyond the channel's range; the nearest entry is taken all the same.
    return built(shared().evilRay, {129, 154, 81, 223, 275, 154, 3});
}

void forgetEffectColors()
{
    shared() = SharedColors{};
}
