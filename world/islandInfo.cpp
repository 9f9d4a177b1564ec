/// @file Theme index to factory, vortex and battery type.
#include "world/islandInfo.h"

#include "core/mxassert.h"
#include "world/RiftTypeNumbers.h"

namespace
{

// Looks up the piece types of a weather theme in fixed tables: factories have four entries and are
// range-checked, while vortexes and batteries have three and wrap the index.
constexpr int THEME_FACTORIES[4] = {windFactoryType, rainFactoryType, thunderFactoryType, sunFactoryType};
constexpr int THEME_VORTEXES[3] = {windVortexType, rainVortexType, thunderVortexType};
constexpr int THEME_BATTERIES[3] = {windBatteryType, rainBatteryType, thunderBatteryType};

int byThemeModThree(const int (&types)[3], int themeIndex)
{
    // Theme 3 wraps to 0, wind. The remainder keeps the sign of the index, so -1 gives -1, which
    // the check stops before it indexes the table.
    const int i = themeIndex % 3;
    if (!MX_ASSERT_TEXT(i >= 0, "0"))
        return 0;
    return types[i];
}

} // namespace

int getThemeFactoryType(int themeIndex)
{
    if (!MX_ASSERT_TEXT(themeIndex >= 0 && themeIndex <= 3, "theIndex>=0 && theIndex<=3"))
        return 0;
    return THEME_FACTORIES[themeIndex];
}

int getThemeVortexType(int themeIndex)
{
    return byThemeModThree(THEME_VORTEXES, themeIndex);
}

int getThemeBatteryType(int themeIndex)
{
    return byThemeModThree(THEME_BATTERIES, themeIndex);
}
