/// @file The menu gump: pop-up, fancy (titled) and horizontal menus of up to 40 items,
/// with cascades of child menus. A chosen item posts its command as a command event
/// (x the menu's table slot, y the item's value, or its item flags when it has none),
/// so that whoever built the menu never keeps a pointer to it.
#pragma once

#include "ui/Markup.h"
#include "ui/TextureGump.h"

#include <initializer_list>

class FramedGump;
class StyleTextGump;

inline constexpr int GUMP_TYPE_MENU = 26;
/// The depth of menus.
inline constexpr int zoMENUGUMP = -60;
inline constexpr int MAX_MENU_ITEMS = 40;
/// Characters of a plain label kept (and the terminator).
inline constexpr int MENU_LABEL_SIZE = 40;

/// Item flags (every stored item has MF_MENU_ITEM as well).
inline constexpr int MF_COMMAND = 0x1;      ///< posts a command
inline constexpr int MF_STAY_OPEN = 0x2;    ///< choosing it does not close the cascade
inline constexpr int MF_CHECKED = 0x4;      ///< check mark
inline constexpr int MF_HIGHLIGHTED = 0x8;  ///< under the pointer
inline constexpr int MF_SEPARATOR = 0x10;
inline constexpr int MF_SUBMENU = 0x20;     ///< owns a child menu
inline constexpr int MF_ITALIC = 0x40;
inline constexpr int MF_VALUE = 0x80;       ///< has a value
inline constexpr int MF_SHOW = 0x100;       ///< (an entry list) the entry's show flag counts
inline constexpr int MF_DISABLED = 0x200;   ///< never highlighted or chosen
inline constexpr int MF_STYLED = 0x400;     ///< the label is styled text
inline constexpr int MF_DYNAMIC = 0x800;    ///< the child is made when it opens and killed when it closes
inline constexpr int MF_MENU_ITEM = 0x10000;
inline constexpr int MF_MENU = 0x20000;     ///< (an entry list) the entry is the previous item's child menu

/// Menu flags.
inline constexpr int MF_HORZ = 0x40000;
inline constexpr int MF_VERT = 0x80000;
inline constexpr int MF_CASCADE_ROOT = 0x100000;   ///< a choice closes only the submenus below it
inline constexpr int MF_CLOSE_ON_CHOICE = 0x200000; ///< a command item kills it and reports "MenuJustClosed"
inline constexpr int MF_FANCY = 0x800000;          ///< a title frame above the items
inline constexpr int MF_COMPACT = 0x1000000;       ///< 3-pixel side margins; a vertical one is one item
inline constexpr int MF_CLOSE_ON_MISS = 0x4000000; ///< a press on no item kills it

class MenuGump;

/// One entry of a menu built from a list: an item (MF_MENU_ITEM with its label), or
/// (MF_MENU) the child menu of the item before it. With MF_SHOW an item of show 0 is
/// left out.
struct MenuEntry
{
    const char* label = nullptr;
    int flags = MF_MENU_ITEM;
    int command = 0;
    int value = 0;
    int show = 1;
    MenuGump* child = nullptr;
};

struct MenuItem
{
    char label[MENU_LABEL_SIZE + 1] = {}; ///< a plain label, always terminated
    int childHandle = 0;                  ///< the child menu gump's handle; 0 none
    int command = 0;
    int value = 0;
    MarkupLine styled;                    ///< a styled label
    int flags = 0;
};

class MenuGump : public TextureGump
{
public:
    explicit MenuGump(int menuFlags);
    MenuGump(std::initializer_list<MenuEntry> entries, int menuFlags);
    ~MenuGump() override;

    /// Adds an item: ignored in a full menu, and a separator first or after another;
    /// a child menu (not for MF_DYNAMIC) is hidden under this menu.
    void addItem(const char* label, int itemFlags, int command, int value, MenuGump* childMenu);
    /// Text in the title of a fancy menu.
    void addTitleText(const char* text);
    /// Measures the items and sizes the menu.
    void layout();
    /// Hides every open child menu (and theirs), killing dynamic ones; with clear the
    /// highlight goes too.
    void closeSubmenus(bool clearHighlight);
    /// The child menu of an item, or null.
    MenuGump* childOf(int index) const;
    /// Sets the size; a fancy menu's title frame follows.
    void setMenuSize(float w, float h);
    /// Answers the child a MF_DYNAMIC item opens (x the menu's handle, y the item's
    /// value or flags); null: none. Menus that have such items derive from MenuGump.
    virtual MenuGump* createDynamicChildMenu(int handle, int value);
    /// Links the menu to a squid, then places it.
    virtual void placeAtSid(int sid, float px, float py, Gump* newParent, int placeFlags);

    void invalidate(int arg = 0) override;
    void reposition() override;
    /// Under the root the menu becomes transient; it is clamped to the screen (a fancy
    /// one with its title frame) unless PLACE_NO_CLAMP or GF_NO_CLAMP.
    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    void paint() override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void trackPointer(const InputEvent& event, int px, int py) override;
    void idle() override;

    /// The item under a screen point (-1 none): outside the window, the menu or over
    /// an open child menu there is none.
    int itemAt(const InputEvent& event, int px, int py);
    /// Traces (level 31) each item's screen rectangle, for the tests that drive the
    /// window: "Menu item "<label>" at x, y, w x h".
    void traceItems();

    bool growing = false;
    /// When not negative, the side margins of every item instead of those the menu's
    /// kind gives: a grid of narrow menus keeps its labels readable with it.
    float sideMargins = -1;
    float marginLeft = 0, marginRight = 0, marginTop = 1, marginBottom = 1;
    int highlighted = -1;
    float itemHeights[MAX_MENU_ITEMS] = {};
    float pitch = 0;
    float totalWidth = 0, totalHeight = 0;
    float itemY[MAX_MENU_ITEMS] = {};
    int menuFlags = 0;
    int numItems = 0;
    MenuItem items[MAX_MENU_ITEMS];
    FramedGump* titleFrame = nullptr;
    StyleTextGump* titleGump = nullptr;

    /// Menu gumps alive.
    static int liveMenus;

private:
    bool vertical() const { return !(menuFlags & MF_HORZ); }
    void highlight(int index);
    void choose(int index);
    void openChild(int index);
    void drawItem(int index, int x0, int y0, int dx, int dy);
};
