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

// The list builders that tells call from their "$Menu" directives; each adds to the
// menu on top of the menu stack.

/// Builds the list of forts of a kind when it is marked stale; answers how many it holds.
int buildFortList(int kind);
/// Adds the fort at index of the list as a check item and moves index on.
void addFortListItem(int& index);
/// The technology menu of an altar (its sid in the low 16 bits).
void addTechnologyMenu(int packedSid);
/// The technologies of one element (theme) that the altar's level offers.
void addThemeTechnologies(int sid, int theme);
/// An item for every file matching the pattern, posting command with the argument
/// expanded for that file.
void addFileListMenu(const char* pattern, int command, const char* argument);
