/// @file The game's menus: the menu bar with its game, editor, view, options and help
/// menus, the debug, language, server and font menus, the menus about players, the
/// retreat test and the list builders that tells call.
#pragma once

class MenuGump;

/// The handle of the main menu's gump, the menu bar (0 while it is not open).
extern int mainMenuHandle;
/// Builds and shows the menu bar, keeping its handle in mainMenuHandle (a bar already
/// open is killed first).
void openMainMenu();
/// Builds the menu bar at the top of the board view and answers its gump handle.
int buildMenuBar();

// Each of these builds a menu, pops it and answers it, to be added as a submenu or
// placed by the caller; null when the menu stack is full.

MenuGump* buildGameMenu();
MenuGump* buildEditorMenu();
MenuGump* buildViewMenu();
MenuGump* buildOptionsMenu();
MenuGump* buildHelpMenu();
MenuGump* buildDebugMenu();
MenuGump* buildLanguageMenu();
/// The plain list of root servers (the network settings' server button).
MenuGump* buildServerMenu();
/// The titled list of root servers with "Добавить новый..." first; a press off its
/// items closes it.
MenuGump* buildServerChoiceMenu();
/// The font faces (only with the cheat switch; null without it).
MenuGump* buildFontMenu();

/// The most root servers a server menu lists.
inline constexpr int MAX_SERVER_MENU_ENTRIES = 20;

/// A fancy menu about a player, by subscriber id; null when the id names no player.
MenuGump* buildPlayerMenu(int subscriberId);
/// The menu of the players of a battle; with fancy set it is titled and placed
/// centred on the screen at once (and nothing is answered).
MenuGump* buildPlayerListMenu(int fancy);
/// Whether leaving the battle now counts as fleeing; false when requireOpponents is
/// set and at most one player is in the game.
bool isEarlyLeave(int requireOpponents);
/// The tell "SacrificeMenu(sid,value,below3)" of a dais squid; nothing in a
/// single-player mission.
void showSacrificeTell(int sid);

/// A single-player mission runs (a mission without a network game).
bool inSinglePlayerMission();

// The list builders that tells call from their "$Menu" directives; each adds to the
// menu on top of the menu stack.

/// The most forts the fort list holds.
inline constexpr int MAX_FORT_LIST = 50;
/// Flags of a fort in the list.
inline constexpr int FORT_UNREADABLE = 1, FORT_CORRUPT = 2, FORT_FOREIGN = 4;
/// Builds the list of forts of a kind when it is marked stale (fortListStale) or
/// another kind is asked for; answers how many it holds.
int buildFortList(int kind);
/// The name and flags of entry i of the list (null past its end).
const char* fortListName(int index);
int fortListFlags(int index);
/// Adds the fort at index of the list as a check item and moves index on.
void addFortListItem(int& index);

/// The piece types, other than the priest and group 10, of a theme (4: every theme)
/// and level (0..2, -1 any); with list, their numbers are written into it (it holds at
/// least as many as there are types). countKnownTechnologies takes only those the
/// local player holds.
int countTechnologies(int* list, int theme, int level);
int countKnownTechnologies(int* list, int theme, int level);
/// The technology menu of an altar (its sid in the low 16 bits).
void addTechnologyMenu(int packedSid);
/// The technologies of one element (theme) that the altar's level offers.
void addThemeTechnologies(int sid, int theme);
/// An item for every file matching the pattern, posting command with the argument
/// expanded for that file.
void addFileListMenu(const char* pattern, int command, const char* argument);
