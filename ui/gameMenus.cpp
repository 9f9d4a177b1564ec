/// @file The game's menus: not built yet.
#include "ui/gameMenus.h"

int mainMenuHandle = 0; // STAND-IN: set by openMainMenu
void openMainMenu() {} // STAND-IN
MenuGump* buildPlayerMenu(int) { return nullptr; } // STAND-IN
void buildPlayerListMenu(int) {} // STAND-IN
bool isEarlyLeave(int) { return false; } // STAND-IN
int buildFortList(int) { return 0; } // STAND-IN
void addFortListItem(int& index) { ++index; } // STAND-IN
void addTechnologyMenu(int) {} // STAND-IN
void addThemeTechnologies(int, int) {} // STAND-IN
void addFileListMenu(const char*, int, const char*) {} // STAND-IN
