/// @file The game's menus: not built yet.
#include "ui/gameMenus.h"

int mainMenuHandle = 0; // STAND-IN: set by openMainMenu
void openMainMenu() {} // STAND-IN
MenuGump* buildPlayerMenu(int) { return nullptr; } // STAND-IN
void buildPlayerListMenu(int) {} // STAND-IN
bool isEarlyLeave(int) { return false; } // STAND-IN
