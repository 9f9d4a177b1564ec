/// @file Menus built through the menu stack: push a menu, add titles, texts, items,
/// check items, submenus and separators to the menu on top, then place it at a screen
/// point or on a squid, which pops it. A submenu is pushed, filled and popped before it
/// is added to its parent with addSubMenu. Every adder does nothing while the stack is
/// empty. Labels and titles are styled text of the program's own: a peer's name goes
/// into them through quoteStyleText.
#pragma once

class Gump;
class MenuGump;

/// Menus under construction at once (slot 0 of the stack is never used).
inline constexpr int MAX_CONTROLLED_MENUS = 20;

/// A vertical menu that closes on a choice, idling, with the panel flags added; pushed
/// and returned. A full stack refuses the push and answers null.
MenuGump* pushMenu(int panelFlags);
/// A vertical menu with a title frame that closes on a choice.
MenuGump* pushFancyMenu();
/// A horizontal menu that is a cascade root.
MenuGump* pushMenuBar();
/// "~3<title>~.": into the title of a fancy menu, else a disabled item.
void addMenuTitle(const char* title);
/// Text with escapes: into the title of a fancy menu, else a disabled item.
void addMenuText(const char* text);
/// An item with a styled label that posts command (none when 0) with value; added only
/// when show is nonzero; disabled when enabled is 0.
void addMenuItem(const char* label, int command, int value, int show, int enabled);
/// The same with a check mark when checked.
void addMenuCheckItem(int checked, const char* label, int command, int value, int show, int enabled);
/// An item that shows the tell of that name (the name travels as a kept command text).
void addMenuTellItem(const char* label, const char* tellName, int show, int enabled);
/// An item that opens childMenu (built and popped before); nothing for a null child.
void addSubMenu(const char* label, MenuGump* childMenu, int enabled, int checked);
/// A separator item; never first and never two in a row.
void addMenuSeparator();
/// The menu on top of the stack, or null.
MenuGump* currentMenu();
/// The number of items in the menu under construction.
int currentMenuItemCount();
/// Places the menu under construction under parent (null: the root) at (x, y) and
/// pops it.
void placeMenu(int x, int y, Gump* parent);
/// Links the menu under construction to a squid, places it under the root at the
/// screen point and pops it.
void showMenuOnSid(int sid, int x, int y);
/// Takes the top menu off the stack and answers it (null when the stack is empty); the
/// caller places or kills it.
MenuGump* popMenu();
/// True when no menu gump exists.
bool noMenuGumps();
