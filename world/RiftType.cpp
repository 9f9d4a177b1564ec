/// @file Queries and set-once setters of one type record.
#include "world/RiftType.h"

#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "units/mission.h"
#include "core/trace.h"
#include "core/xlat.h"

namespace
{

/// Room for a translated and expanded description.
constexpr int DESCRIPTION_TEXT_SIZE = 80;

// Guards the indexing of both usage arrays; valid power types are 0 to 2.
bool isPowerType(int powerType) { return powerType >= 0 && powerType < numPowerTypes; }

} // namespace

// The tutorial quarter is an integer division, so 50 gives 12. The stored value stays whole.
int RiftType::getMaxHitPoints() const
{
    if (inTutorial && getTypeNum() == priestType)
        return maxHitPoints / 4;
    return maxHitPoints;
}

// The hit point flag must already be in typeFlags when this is called, so the loader has to set
// flags first.
void RiftType::setMaxHitPoints(int value)
{
    MX_ASSERT_TEXT(maxHitPoints == 0, "maxHitPoints == 0");
    MX_ASSERT_TEXT((typeFlags & TYPE_FLAG_HAS_HIT_POINTS) != 0, "(typeFlags & TYPE_FLAG_HAS_HIT_POINTS) != 0");
    maxHitPoints = value;
}

// Zero doubles as the mark for "not set yet", so storing 0 leaves the field open for a later call.
void RiftType::setRange(float value)
{
    MX_ASSERT_TEXT(range == 0.0f, "range == 0.0f");
    range = value;
}

void RiftType::setHpPerSec(float value)
{
    MX_ASSERT_TEXT(hpPerSec == 0.0f, "hpPerSec == 0.0f");
    hpPerSec = value;
}

void RiftType::setMinUsage(int powerType, float value)
{
    setUsage(minUsage, powerType, value, "minUsage[powerType] == 0.0f");
}

void RiftType::setMaxUsage(int powerType, float value)
{
    setUsage(maxUsage, powerType, value, "maxUsage[powerType] == 0.0f");
}

// Shared by the minimum and maximum setters; unsetText lets the assertion name the array that was
// already filled. A bad power type leaves the record unchanged.
void RiftType::setUsage(float (&usage)[numPowerTypes], int powerType, float value, const char* unsetText)
{
    if (!MX_ASSERT(isPowerType(powerType)))
        return;
    MX_ASSERT_TEXT(usage[powerType] == 0.0f, unsetText);
    usage[powerType] = value;
    // One nonzero minimum or maximum is enough to mark the type as a mana user; a zero never
    // clears the flag.
    if (value != 0.0f)
        typeFlags |= TYPE_FLAG_USES_MANA;
}

// A power type out of range answers 0, the same as a power the type does not use.
float RiftType::getMinUsage(int powerType) const { return isPowerType(powerType) ? minUsage[powerType] : 0.0f; }

float RiftType::getMaxUsage(int powerType) const { return isPowerType(powerType) ? maxUsage[powerType] : 0.0f; }

// A null text becomes the empty string, since a std::string must not be assigned from a null
// pointer.
void RiftType::setResearchDepend(const char* text) { researchDepend = text ? text : ""; }

void RiftType::getFoot(int flags, int& x, int& y) const
{
    x = footX;
    // With footY 2 and height 3, flags 1 gives y = 5 and flags 0 gives 2; x never changes with the
    // flags.
    y = footY + ((flags & 1) ? height : 0);
}

const char* RiftType::getDescription() const
{
    return expandConfigText(translateText(description), DESCRIPTION_TEXT_SIZE);
}

void RiftType::dump() const
{
    trace(29, "%02d:%s, flags=%d, depth=%d numFrames=%d\n", getTypeNum(), name, typeFlags, depth, numFrames);
}
