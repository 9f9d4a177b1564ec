/// @file The game's menus: the main menu, the menus about players and the retreat test.
#pragma once

class MenuGump;

/// The handle of the main menu's gump (0 while it is not open).
extern int mainMenuHandle;
/// Builds and shows the main menu, keeping its handle in mainMenuHandle.
void openMainMenu();
/// A fancy menu about a player, by subscriber id.
MenuGump* buildPlayerMenu(int subscriberId);
/// The menu of the players of a network game.
void buildPlayerListMenu(int flag);
/// Whether leaving the battle now counts as fleeing; false when requireOpponents is
/// set and at most one player is in the game.
bool isEarlyLeave(int requireOpponents);
