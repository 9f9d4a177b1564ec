/// @file The shared colour lists of effects and the ramps they are built from.
#include "display/effectColors.h"

#include "display/playerColors.h"

#include <memory>
#include <vector>

namespace
{

struct SharedColors
{
    std::unique_ptr<ParticleColors> fieryTail, streak, evilRay, fire, smoke;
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

const ParticleColors& fireColors()
{
    return built(shared().fire, {255, 115, 7, 255, 245, 117, 8});
}

const ParticleColors& smokeColors()
{
    std::unique_ptr<ParticleColors>& slot = shared().smoke;
    if (!slot)
    {
        slot = std::make_unique<ParticleColors>();
        slot->setRange(SMOKE_FIRST_COLOR, SMOKE_LAST_COLOR);
        // Four entries of the run hold player colours (slot ramps and selection marks),
        // in which puffs would flash blue: each takes the colour of the nearest smoke
        // entry instead, the older one on a tie, so the run keeps its length and pace.
        const int n = slot->totalColors();
        std::vector<int> list(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
        {
            list[size_t(k)] = slot->color(k);
            for (int d = 1; d < n && isPlayerColorIndex(list[size_t(k)]); ++d)
                if (k - d >= 0 && !isPlayerColorIndex(slot->color(k - d)))
                    list[size_t(k)] = slot->color(k - d);
                else if (k + d < n && !isPlayerColorIndex(slot->color(k + d)))
                    list[size_t(k)] = slot->color(k + d);
        }
        slot->setList(list);
    }
    return *slot;
}

void forgetEffectColors()
{
    shared() = SharedColors{};
}
