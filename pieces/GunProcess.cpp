/// @file The reach rules of guns: the sides of a cannon and the wind archer's arc.
#include "pieces/GunProcess.h"

#include "world/RiftType.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int ARC_HALF_WIDTH = 30;

int wrapDegrees(int a)
{
    a %= 360;
    return a < 0 ? a + 360 : a;
}

} // namespace

bool cannonFiresToward(int typeNum, int facing, int direction)
{
    if (direction < 0 || direction > 6 || direction % 2 != 0)
        return false;
    const int theme = getType(typeNum)->theme;
    if (theme == themeRAIN || theme == themeTHUNDER)
        return direction == facing;
    return true;
}

FiringArc windArcherArc(int direction)
{
    const int centre = direction * 45;
    return FiringArc{wrapDegrees(centre - ARC_HALF_WIDTH), wrapDegrees(centre + ARC_HALF_WIDTH)};
}

bool FiringArc::contains(float angle) const
{
    const float low = static_cast<float>(std::min(first, second));
    const float high = static_cast<float>(std::max(first, second));
    if (high - low > 180.0f)
        return angle <= low || angle >= high;
    return low <= angle && angle <= high;
}
