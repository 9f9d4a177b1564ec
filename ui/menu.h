/// @file Pop-up menus built through the menu stack: the menu under construction, its
/// items and titles, and where it is shown.
#pragma once

class Gump;
class MenuGump;

/// A vertical menu that closes on a choice, with the panel flags added, pushed as the
/// menu under construction.
MenuGump* pushMenu(int panelFlags);

/// A vertical menu with a title area, pushed as the menu under construction.
MenuGump* pushFancyMenu();
/// An item with a styled label, a command id and an int value, added only when show
/// is nonzero; disabled when enabled is 0.
void addMenuItem(const char* label, int command, int value, int show, int enabled);
/// An item that runs the tell of that name.
void addMenuTellItem(const char* label, const char* tellName, int show, int enabled);
/// A separator item; never first and never two in a row.
void addMenuSeparator();
/// A text line in the title area of a fancy menu.
void addMenuText(const char* text);
/// The title of a fancy menu ("~3%s~.").
void addMenuTitle(const char* title);
/// An item that opens a child menu.
void addSubMenu(const char* label, MenuGump* childMenu, int enabled, int checked);
/// The number of items in the menu under construction.
int currentMenuItemCount();
/// Places the menu under construction under parent at (x, y) and pops it from the stack.
void placeMenu(int x, int y, Gump* parent);
/// True when no menu gump exists.
bool noMenuGumps();
/// Attaches the menu under construction to a squid, places it at the screen point and
/// pops it from the menu stack.
void showMenuOnSid(int sid, int x, int y);
