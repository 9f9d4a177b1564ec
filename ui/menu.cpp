/// @file The menu stack and the operations that build menus through it.
#include "ui/menu.h"

#include "core/InputEvent.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "ui/MenuGump.h"

#include <cstring>

namespace
{

// Holds the menus being built on a stack that all the functions here share through theMenu and
// menuIndex. The push functions create a MenuGump and make it current, and the adders append to
// whichever menu is current, so callers pass no menu around. Placing a menu takes it off the
// stack, which makes the one beneath it current again. That is why a submenu can be built in the
// middle of filling its parent.
MenuGump* theMenu[MAX_CONTROLLED_MENUS] = {};
// Names the top entry, not the next free one: 0 means empty, the first push fills slot 1 and the
// last usable slot is 19.
int menuIndex = 0;

// Does not check the bound itself, so callers must have passed roomToPush() first.
MenuGump* push(MenuGump* m)
{
    theMenu[++menuIndex] = m;
    return m;
}

/// A push onto a full stack would write past its end: refused before anything is made.
bool roomToPush()
{
    return MX_ASSERT_TEXT(menuIndex + 1 > 0 && menuIndex + 1 < MAX_CONTROLLED_MENUS,
                          "menuIndex > 0 && menuIndex < MAX_CONTROLLED_MENUS");
}

void addDisabledText(const char* text)
{
    if (MenuGump* m = currentMenu())
        m->addItem(text, MF_STYLED | MF_DISABLED, 0, 0, nullptr);
}

} // namespace

MenuGump* pushMenu(int panelFlags)
{
    if (!roomToPush())
        return nullptr;
    auto* m = new MenuGump(MF_VERT | MF_CLOSE_ON_CHOICE);
    m->panelFlags |= uint32_t(panelFlags);
    m->setIdling(true);
    return push(m);
}

MenuGump* pushFancyMenu()
{
    if (!roomToPush())
        return nullptr;
    auto* m = new MenuGump(MF_FANCY | MF_CLOSE_ON_CHOICE | MF_VERT);
    m->setIdling(true);
    return push(m);
}

MenuGump* pushMenuBar()
{
    if (!roomToPush())
        return nullptr;
    auto* m = new MenuGump(MF_HORZ | MF_CASCADE_ROOT);
    m->setIdling(true);
    return push(m);
}

MenuGump* currentMenu()
{
    return menuIndex > 0 ? theMenu[menuIndex] : nullptr;
}

void addMenuTitle(const char* title)
{
    MenuGump* m = currentMenu();
    if (!m)
        return;
    char text[256];
    xlatSprintf(text, "~3%s~.", title ? title : "");
    if (m->menuFlags & MF_FANCY)
        m->addTitleText(text);
    else
        addDisabledText(text);
}

void addMenuText(const char* text)
{
    MenuGump* m = currentMenu();
    if (!m)
        return;
    // The text is shown as given: it is never read as a format.
    if (m->menuFlags & MF_FANCY)
        m->addTitleText(text ? text : "");
    else
        addDisabledText(text ? text : "");
}

void addMenuCheckItem(int checked, const char* label, int command, int value, int show, int enabled)
{
    MenuGump* m = currentMenu();
    // A hidden item is not added at all, so it does not count in currentMenuItemCount().
    if (!m || !show)
        return;
    // MF_VALUE makes MenuGump::choose post the value given here; without it the item's flags would
    // be posted instead.
    const int itemFlags = MF_STYLED | MF_VALUE | (enabled ? 0 : MF_DISABLED) | (checked ? MF_CHECKED : 0);
    m->addItem(label ? label : "", itemFlags, command, value, nullptr);
}

void addMenuItem(const char* label, int command, int value, int show, int enabled)
{
    addMenuCheckItem(0, label, command, value, show, enabled);
}

void addMenuTellItem(const char* label, const char* tellName, int show, int enabled)
{
    // Tested before keepCommandText runs, so that no text is kept for an item that will not be
    // added.
    if (!currentMenu() || !show)
        return;
    addMenuItem(label, cmdTell, keepCommandText(tellName ? tellName : ""), show, enabled);
}

void addSubMenu(const char* label, MenuGump* childMenu, int enabled, int checked)
{
    MenuGump* m = currentMenu();
    if (!m || !childMenu)
        return;
    const char* text = label ? label : "";
    // Only a label containing '~' is marked as styled; one without it is drawn as plain text.
    const int itemFlags =
        (std::strchr(text, '~') ? MF_STYLED : 0) | (checked ? MF_CHECKED : 0) | (enabled ? 0 : MF_DISABLED);
    m->addItem(text, itemFlags, 0, 0, childMenu);
}

void addMenuSeparator()
{
    if (MenuGump* m = currentMenu())
        m->addItem(nullptr, MF_SEPARATOR, 0, 0, nullptr);
}

int currentMenuItemCount()
{
    MenuGump* m = currentMenu();
    return MX_ASSERT_TEXT(m != nullptr, "theMenu[menuIndex]") ? m->numItems : 0;
}

MenuGump* popMenu()
{
    if (menuIndex <= 0)
        return nullptr;
    MenuGump* m = theMenu[menuIndex];
    theMenu[menuIndex--] = nullptr;
    return m;
}

void placeMenu(int x, int y, Gump* parent)
{
    if (!MX_ASSERT_TEXT(currentMenu() != nullptr, "theMenu[menuIndex]"))
        return;
    // The check above guarantees that popMenu() is not null. The menu is already off the stack
    // while place() runs.
    popMenu()->place(float(x), float(y), parent ? parent : rootGump, 0);
}

void showMenuOnSid(int sid, int x, int y)
{
    if (!MX_ASSERT_TEXT(currentMenu() != nullptr, "theMenu[menuIndex]"))
        return;
    popMenu()->placeAtSid(sid, float(x), float(y), rootGump, 0);
}

bool noMenuGumps()
{
    return MenuGump::liveMenus == 0;
}
