/// @file The priest's menu: the temples, workshops, outpost and dais it can build, the
/// prayer for a devastator and the overview of the technologies; and whether a
/// player's priest stands on a squid's island.
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/options.h"
#include "core/state.h"
#include "core/xlat.h"
#include "net/Player.h"
#include "pieces/build.h"
#include "ui/menu.h"
#include "units/priest.h"
#include "units/technology.h"
#include "world/RiftTypeNumbers.h"
#include "world/islandInfo.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/typeCounts.h"

namespace
{

constexpr int WORKSHOP_TYPES[4] = {windFactoryType, rainFactoryType, thunderFactoryType, sunFactoryType};
constexpr int VORTEX_TYPES[3] = {windVortexType, rainVortexType, thunderVortexType};

/// A submenu of build entries, each disabled when the predicate says so.
template <class Disabled>
void addBuildSubMenu(const char* title, const int* types, int count, int sid, Disabled&& disabled, bool allOff)
{
    // Entries added between pushMenu and popMenu go into the pushed menu; it must be popped before
    // addSubMenu, which then hangs it under the menu being built.
    if (!pushMenu(0))
        return;
    for (int i = 0; i < count; ++i)
        addBuildMenuEntry(types[i], disabled(types[i]) ? 1 : 0, sid);
    MenuGump* child = popMenu();
    // The title is a format whose %s takes ~x when the whole submenu is off, so a translation must
    // keep that placeholder.
    addSubMenu(formatString(translateText(title), allOff ? "~x" : "").c_str(), child, 1, 0);
}

} // namespace

void Priest::buildMenu()
{
    const int me = myPlayerId();
    if (owner != me || me == INVALID_PLAYER_ID)
        return;
    const Player* record = getPlayer(me);
    const int sid = getSid();
    const bool immobile = cannotMove();

    addMenuTitle(translateText("Построить Объект  \n"));
    // A temple still being built counts like a finished one, so all three entries are off in both
    // cases; without a player record they stay on.
    const bool hasTemple = record && (record->firstTempleSid || record->inProcessTempleSid);
    addBuildSubMenu("%sХрам", VORTEX_TYPES, 3, sid, [&](int) { return hasTemple; }, hasTemple);

    bool anyWorkshop = false;
    for (int t : WORKSHOP_TYPES)
        anyWorkshop = anyWorkshop || isTypeAllowed(t);
    // hasTechTheme passes over batteries, so a player whose only technology of a theme is a
    // battery sees that theme's workshop disabled.
    if (anyWorkshop && (inBattleMode || inEditMode || cheatOption))
        addBuildSubMenu("%sМастерскую", WORKSHOP_TYPES, 4, sid,
                        [](int t) { return !hasTechTheme(::getType(t)->theme); }, false);

    if (!inSingle)
        addBuildMenuEntry(outpostType, 0, sid);
    const bool hasAltar = record && (record->firstAltarSid || record->inProcessAltarSid);
    addBuildMenuEntry(daisType, hasAltar ? 1 : 0, sid);
    addMenuTitle(formatString(translateText("%sПостроить~."), immobile ? "~r" : "").c_str());

    // Prayer is hidden in single play, while the priest already contains a devastator, while it
    // cannot move, and while a prayer is running.
    if (!inSingle && !findContainedType(0, bombSpecialOneType, 0) && !immobile && !isPriestPraying(sid))
    {
        addMenuItem(translateText("Молить об Опустошителе"), cmdPray, buildValue(bombSpecialOneType, sid), 1, 1);
        addMenuTitle(formatString(translateText("%sМолить~."), "").c_str());
    }
    addMenuItem(translateText("Что МЫ Знаем"), cmdShowTechnology, 0, 1, 1);
    addMenuSeparator();
    Carrier::buildMenu();
}

int Priest::doMenuCommand(const InputEvent& event)
{
    // Both sides are masked to the low 26 bits, so a code that carries extra bits above them still
    // matches the command.
    if ((event.code & 0x03FFFFFF) == (cmdPray & 0x03FFFFFF))
    {
        sendPrayRequest(getSid());
        return 1;
    }
    return Carrier::doMenuCommand(event);
}

bool isPriestOnSameIsland(int sid, int playerId)
{
    const MainSquid* priest = getMainSquid(findPriest(playerId));
    const MainSquid* squid = getMainSquid(sid);
    if (!priest || !squid || priest->isAbstract() || squid->isFree())
        return false;
    const int island = islandList.getIslandIdAt(priest->getPos());
    // Off every island the lookup yields ISLAND_NONE; without the first test, two squids that both
    // stand on no island would count as sharing one.
    return island != ISLAND_NONE && island == islandList.getIslandIdAt(squid->getPos());
}
