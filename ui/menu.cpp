/// @file Menus: no menu is built yet.
#include "ui/menu.h"

MenuGump* pushMenu(int) { return nullptr; } // STAND-IN
MenuGump* pushFancyMenu() { return nullptr; } // STAND-IN
void addMenuItem(const char*, int, int, int, int) {} // STAND-IN
void addMenuTellItem(const char*, const char*, int, int) {} // STAND-IN
void addMenuSeparator() {} // STAND-IN
void addMenuText(const char*) {} // STAND-IN
void addMenuTitle(const char*) {} // STAND-IN
void addSubMenu(const char*, MenuGump*, int, int) {} // STAND-IN
int currentMenuItemCount() { return 0; } // STAND-IN
void showMenuOnSid(int, int, int) {} // STAND-IN
void placeMenu(int, int, Gump*) {} // STAND-IN
bool noMenuGumps() { return true; } // STAND-IN
