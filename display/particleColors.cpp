/// @file Colour lists of effects and their construction from colour ramps.
#include "display/particleColors.h"

#include "core/mxassert.h"
#include "display/ColorSort.h"

#include <memory>

namespace
{

/// Every effect ramp is wide enough for this many candidates per point.
constexpr double RAMP_CYLINDER_FACTOR = 2.4;

// Null stands for a ramp without points, and build ends its list there.
std::unique_ptr<ColorRamp> rampOf(const RampEnds& s)
{
    if (s.points <= 0)
        return nullptr;
    return std::make_unique<ColorRamp>(s.red1 / 255.0, s.green1 / 255.0, s.blue1 / 255.0, s.red2 / 255.0,
                                       s.green2 / 255.0, s.blue2 / 255.0, s.points, RAMP_CYLINDER_FACTOR);
}

} // namespace

void ParticleColors::setRange(int first, int last)
{
    colors_.clear();
    // Both ends are included: 5 to 3 gives 5, 4, 3, and equal ends give one entry.
    const int stepBy = last < first ? -1 : 1;
    for (int i = first;; i += stepBy)
    {
        colors_.push_back(i);
        if (i == last)
            break;
    }
}

void ParticleColors::build(const ColorRamp* a, const ColorRamp* b, const ColorRamp* c)
{
    colors_.clear();
    // Counts every ramp given, even one behind a gap, so a and c without b fail the assertion
    // below.
    int expected = 0;
    for (const ColorRamp* r : {a, b, c})
        if (r)
            expected += r->count;
    for (const ColorRamp* r : {a, b, c})
    {
        // A ramp counts only while the ones before it were given.
        if (!r)
            break;
        for (int i = 0; i < r->count; ++i)
            colors_.push_back(r->index(i));
    }
    MX_ASSERT_TEXT(totalColors() == expected, "totalColors == i");
}

int ParticleColors::pick(float value, float max) const
{
    if (colors_.empty())
        return 0;
    // The negated test also catches a NaN max, before the division.
    if (!(max > 0))
        return colors_.back();
    // With 5 colours and max 10, value 3 gives place 1.5 and so index 1.
    const float place = (value > max ? max : value) * float(totalColors()) / max;
    // Negative and NaN places end here too, as they must not reach the cast to size_t.
    if (!(place >= 1.0f))
        return colors_.front();
    // A value equal to max gives a place one past the last index.
    if (place >= float(totalColors()))
        return colors_.back();
    return colors_[size_t(place)];
}

void buildColorsFromRamps(ParticleColors& colors, const RampEnds& a, const RampEnds& b, const RampEnds& c)
{
    // The ramps live until the call ends, which is enough because build copies their indices.
    const std::unique_ptr<ColorRamp> ra = rampOf(a), rb = rampOf(b), rc = rampOf(c);
    colors.build(ra.get(), rb.get(), rc.get());
}
