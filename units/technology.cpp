/// @file Technologies held by the local player: granting, testing and announcing them,
/// the overview of every learnable type, and the cheat that gives a demonstration fort.
#include "units/technology.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ConfigInterface.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Screen.h"
#include "net/Player.h"
#include "pieces/deck.h"
#include "ui/MenuGump.h"
#include "ui/StyleText.h"
#include "ui/cursor.h"
#include "ui/gameOptions.h"
#include "ui/helpPanel.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

/// Content flags of a technology: the kind, and the client allocation that keeps it
/// on this peer.
constexpr int TECHNOLOGY_FORM_FLAGS = CFF_TECHNOLOGY | CFF_PRODUCT;

const char* const THEME_NAMES[4] = {"ВЕТЕР", "ДОЖДЬ", "ГРОМ", "СОЛ"};

bool isObjectType(int typeNum)
{
    return typeNum >= firstObjectType && typeNum < numTypes;
}

Squid* mySquid()
{
    const int sid = getMySid();
    Squid* s = sid > 0 && sid < numSquids ? getSquid(sid) : nullptr;
    return s && !s->isFree() ? s : nullptr;
}

/// A type the overview lists: learnable, no priest and no sun walker (a vortex's own).
bool isOverviewCandidate(int typeNum)
{
    const RiftType* t = getType(typeNum);
    return t->group != NO_GROUP && !(t->genus & gPRIEST) && typeNum != sunWalkerType;
}

/// Splits a long name at its last blank or hyphen before the middle of the line the
/// menu holds, so that both halves stay short.
void splitName(const std::string& name, std::string& first, std::string& second)
{
    constexpr size_t LINE_CHARS = 8, SEARCH_CHARS = 10;
    first = name;
    second.clear();
    if (name.size() <= LINE_CHARS)
        return;
    size_t cut = name.find_last_of(" -", SEARCH_CHARS);
    if (cut == std::string::npos || cut == 0)
        cut = name.find_first_of(" -", 1);
    if (cut == std::string::npos || cut + 1 >= name.size())
        return;
    first = name.substr(0, name[cut] == '-' ? cut + 1 : cut);
    second = name.substr(cut + 1);
}

/// A cell of the overview: a plain menu, so that no frame reaches past the cell and
/// a heading stands inside its own row, with narrow side margins for the names.
MenuGump* pushCellMenu()
{
    MenuGump* menu = pushMenu(0);
    if (menu)
        menu->sideMargins = TECH_SIDE_MARGIN;
    return menu;
}

/// One small menu of the overview for the entry.
MenuGump* buildEntryMenu(const TypeMenuEntry& e)
{
    MenuGump* menu = pushCellMenu();
    if (!menu)
        return nullptr;
    const bool held = e.affordable;
    addMenuItem(formatString("~[I%d.%s]", e.type, held ? "#" : "&").c_str(), cmdForceHelp, e.type, 1, held ? 1 : 0);
    if (globalBattleOptions.isExcluded(e.type))
        addMenuItem("~y~EExcluded", 0, 0, 1, 0);
    else if (getCurrentLanguage() == 2)
        addMenuItem("", 0, 0, 1, 0);
    else
    {
        std::string first, second;
        splitName(e.description, first, second);
        addMenuItem(formatString("~5%s", quoteStyleText(first.c_str())).c_str(), 0, 0, 1, 1);
        if (!second.empty())
            addMenuItem(formatString("~5%s", quoteStyleText(second.c_str())).c_str(), 0, 0, 1, 1);
    }
    return popMenu();
}

MenuGump* buildThemeMenu(int theme)
{
    MenuGump* menu = pushCellMenu();
    if (!menu)
        return nullptr;
    const int help = keepCommandText("themeHelp");
    addMenuTitle(formatString("~y~E%s", translateText(THEME_NAMES[theme])).c_str());
    addMenuSeparator();
    addMenuItem(formatString("~[Imana.%d]", theme + 4).c_str(), cmdForceHelp, help, 1, 1);
    addMenuItem("", cmdForceHelp, help, 1, 1);
    addMenuItem("", cmdForceHelp, help, 1, 1);
    return popMenu();
}

} // namespace

void TypeMenuEntry::set(int typeNum, int typeCost, int money)
{
    type = typeNum;
    cost = typeCost;
    affordable = money >= typeCost;
    marked = hasDeckEntry(typeNum);
    const RiftType* t = getType(typeNum);
    name = t->name;
    description = t->getDescription();
}

bool TypeMenuEntry::operator<(const TypeMenuEntry& other) const
{
    if (marked != other.marked)
        return !marked;
    if (cost != other.cost)
        return cost < other.cost;
    // Batteries stay in the order they came.
    if ((getType(type)->genus & gBATTERY) || (getType(other.type)->genus & gBATTERY))
        return false;
    if (const int c = name.compare(other.name))
        return c < 0;
    return description < other.description;
}

bool hasTechnology(int typeNum)
{
    const Squid* me = mySquid();
    return isObjectType(typeNum) && me && me->findContainedType(CFF_TECHNOLOGY, typeNum, 0) != 0;
}

int giveTechnology(int typeNum)
{
    Squid* me = mySquid();
    if (!isObjectType(typeNum) || !me)
        return 0;
    if (const int held = me->findContainedType(CFF_TECHNOLOGY, typeNum, 0))
        return held;
    return me->addContainedType(typeNum, 0, TECHNOLOGY_FORM_FLAGS, addCLIENT, 0);
}

void announceNewTechnology(int typeNum)
{
    if (!giveTechnology(typeNum))
        return;
    setConfigString("global.newTechName", getType(typeNum)->getDescription());
    // The mark-up picture of the type's gump frame: <!`"%d.*`">
    setConfigString("global.newTechPic", formatString("<!`\"%d.*`\">", typeNum).c_str());
    showTell("NewTech");
}

void onGetTechnology(int typeNum)
{
    // The value comes from a tell or a text link: anything may stand there.
    if (!isObjectType(typeNum) || getType(typeNum)->group == NO_GROUP)
    {
        trace(9, "GetTechnology: %d is no type a player can learn\n", typeNum);
        return;
    }
    announceNewTechnology(typeNum);
}

bool hasTechTheme(int theme)
{
    const Squid* me = mySquid();
    if (!me)
        return false;
    for (int n = 0;; ++n)
    {
        const int sid = me->findContainedType(CFF_TECHNOLOGY, 0, n);
        if (!sid)
            return false;
        const RiftType* t = getType(getContentForm(sid)->contentType);
        if (t->theme == theme && !(t->genus & gBATTERY))
            return true;
    }
}

void giveAllTechnologies(int theme)
{
    if (theme < themeWIND || theme >= themeNONE)
        return;
    for (int t = firstObjectType; t < numTypes; ++t)
        if (getType(t)->theme == theme && getType(t)->group != NO_GROUP)
            giveTechnology(t);
}

void showTechnologyMenu()
{
    if (inMetamapMode)
        return;
    clearCursorSid();
    std::vector<TypeMenuEntry> entries;
    for (int t = firstObjectType; t < numTypes; ++t)
        if (isOverviewCandidate(t))
        {
            TypeMenuEntry e;
            e.set(t, 0, hasTechnology(t) ? 0 : -1);
            e.marked = false;
            entries.push_back(e);
        }
    std::stable_sort(entries.begin(), entries.end());

    // Built first: the columns follow the widest heading and the longest row.
    std::vector<std::pair<MenuGump*, int>> built; // menu, row
    float headingWidth = 0;
    for (int theme = 0; theme < 4; ++theme)
        if (MenuGump* m = buildThemeMenu(theme))
        {
            built.emplace_back(m, technologyRow(theme));
            headingWidth = std::max(headingWidth, m->totalWidth);
        }
    int typesInRow[4] = {};
    for (const TypeMenuEntry& e : entries)
        if (const int theme = getType(e.type)->theme; theme >= themeWIND && theme < themeNONE)
            if (MenuGump* m = buildEntryMenu(e))
            {
                built.emplace_back(m, technologyRow(theme));
                ++typesInRow[technologyRow(theme)];
            }
    const TechnologyColumns columns =
        technologyColumns(*std::max_element(std::begin(typesInRow), std::end(typesInRow)), headingWidth);

    float nextX[4];
    std::fill(std::begin(nextX), std::end(nextX), columns.left);
    bool headed[4] = {};
    std::vector<MenuGump*> menus;
    for (auto [menu, row] : built)
    {
        const float w = headed[row] ? columns.width : columns.headingWidth;
        headed[row] = true;
        menu->setMenuSize(w, TECH_MENU_HEIGHT);
        menu->place(nextX[row], TECH_ROW_TOP + TECH_ROW_PITCH * row, rootGump, PLACE_NO_CLAMP);
        // A transient menu closes the transient ones placed before it: the overview's
        // menus become transient together once all are placed.
        menu->flags &= ~(GF_SHOWN | GF_TRANSIENT);
        nextX[row] += w + TECH_GAP;
        menus.push_back(menu);
    }
    // Placed first, shown together.
    for (MenuGump* m : menus)
    {
        m->flags |= GF_SHOWN | GF_TRANSIENT;
        m->invalidate();
    }
    // The help of a type opened from here comes back to the overview at its end.
    setHelpReturn(cmdShowTechnology, nullptr);
}

TechnologyColumns technologyColumns(int mostTypesInRow, float headingWidth)
{
    const float n = float(std::max(mostTypesInRow, 1));
    const float heading = std::max(TECH_MENU_WIDTH, headingWidth);
    if (TECH_FIRST_X + heading + n * (TECH_MENU_WIDTH + TECH_GAP) <= float(SCREEN_WIDTH))
        return {TECH_FIRST_X, heading, TECH_MENU_WIDTH};
    const float room = float(SCREEN_WIDTH) - 2 * TECH_SCREEN_EDGE - heading;
    return {TECH_SCREEN_EDGE, heading, float(int(room / n - TECH_GAP))};
}

std::string getConfigValueItem(const char* key, int n)
{
    if (!key || n < 0)
        return "";
    const std::string list = getConfigString(key);
    return getConfigListItem(list.c_str(), n);
}

int giveCoolFortTechnologies()
{
    int given = 0;
    for (int n = 0;; ++n)
    {
        const std::string name = getConfigValueItem("coolFort", n);
        if (name.empty())
        {
            // An empty item in the middle of the list is no end of it.
            if (getConfigValueItem("coolFort", n + 1).empty())
                return given;
            continue;
        }
        const int t = findTypeNum(name.c_str());
        if (!isObjectType(t))
        {
            trace(9, "coolFort: no type \"%s\"\n", name.c_str());
            continue;
        }
        given += giveTechnology(t) != 0;
    }
}
