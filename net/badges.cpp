/// @file The badge table.
#include "net/badges.h"

#include "core/mxassert.h"
#include "world/RiftType.h"

#include <cstdint>

namespace
{

/// The piece types with a badge, in table order.
constexpr const char* kBadgeTypeNames[MAX_BADGES - 1] = {
    "sunArcher",   "sunAviary",     "sunFlyer",       "sunBlocker",     "sunCannon",     "sunBalloon",
    "sunFence",    "sunWalker",     "windArcher",     "windAviary",     "windFlyer",     "windBattery",
    "windBlocker", "windBalloon",   "windWalker",     "thunderArcher",  "thunderBattery", "thunderBlocker",
    "thunderCannon", "bulf",        "rainAviary",     "rainFlyer",      "rainBattery",   "rainBlocker",
    "rainCannon",  "rainBalloon",   "rainFence",
};

struct Badge
{
    int typeNum = 0; ///< 0 for the empty entry; -1 for a name the type files lack
    uint8_t count = 0;
};

Badge badges[MAX_BADGES];

Badge* entryOf(int typeNum)
{
    if (typeNum <= 0)
        return nullptr;
    for (Badge& b : badges)
        if (b.typeNum == typeNum)
            return &b;
    return nullptr;
}

} // namespace

void clearBadgeTable()
{
    for (int i = 0; i < MAX_BADGES; ++i)
    {
        badges[i].typeNum = i < MAX_BADGES - 1 ? findTypeNum(kBadgeTypeNames[i]) : 0;
        badges[i].count = 0;
    }
}

int getBadgeCount(int typeNum)
{
    const Badge* b = entryOf(typeNum);
    return b ? b->count : 0;
}

void setBadgeCount(int typeNum, int count)
{
    // A count that a byte cannot hold would wrap to another one.
    if (!MX_ASSERT_TEXT(count >= 0 && count < 256, "count >=0 && count < 256"))
        return;
    if (Badge* b = entryOf(typeNum))
        b->count = static_cast<uint8_t>(count);
}
