/// @file Menus: construction, items, the title of a fancy menu, layout and placing.
#include "ui/MenuGump.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "display/Screen.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "ui/Markup.h"
#include "ui/StyleText.h"

#include <algorithm>
#include <cstring>
#include <string>

// Raised in the main constructor and lowered in the destructor. The constructor taking entries
// delegates to the main one, so its menus are counted once.
int MenuGump::liveMenus = 0;

namespace
{

constexpr float SIDE_MARGIN_VERTICAL = 15, SIDE_MARGIN_HORIZONTAL = 4, SIDE_MARGIN_COMPACT = 3;
/// A fancy menu's title frame: this much wider than the menu on each side, and the
/// title this far inside it.
constexpr float TITLE_BORDER = 16;
constexpr const char* SUBMENU_MARK = " >";

} // namespace

MenuGump::MenuGump(int flagsOfMenu)
    : TextureGump(GUMP_TYPE_MENU, 0, 0, TF_RAISED_PANEL, GF_SHOWN | GF_MOUSE, defaultPanelType, menuPanelFrame),
      menuFlags(flagsOfMenu)
{
    flags |= GF_LOOSE_CHILDREN | GF_TRACK_POINTER;
    depth = zoMENUGUMP;
    textContext = TextContext{};
    textContext.flags = TEXT_SHADOW;
    textContext.font = 0;
    textContext.color = colorWhite;
    textContext.shadowColor = findNearestColor(47, 24, 17);
    textContext.shadowDx = 1;
    textContext.shadowDy = 0;
    ++liveMenus;
    MX_ASSERT_TEXT(!((menuFlags & MF_FANCY) && (menuFlags & MF_HORZ)), "!(menuFlags & MF_HORZ)");
    if (menuFlags & MF_FANCY)
    {
        titleFrame = new FramedGump(0, 0);
        titleFrame->relativeDepth = 1; // behind the menu
        // A first position only: setMenuSize moves the frame again whenever the layout changes,
        // once the height of the title is known.
        titleFrame->place(-TITLE_BORDER, -2 * TITLE_BORDER, this, PLACE_NO_CLAMP);
        titleGump = new StyleTextGump(0, 0, 0, colorWhite);
        titleGump->textContext = textContext;
        titleGump->relativeDepth = -GUMP_DEPTH_STEP; // follows the frame wherever the menu goes
        titleGump->place(TITLE_BORDER, TITLE_BORDER, titleFrame, PLACE_NO_CLAMP);
    }
    layout();
}

// Entries are read in order, and an MF_MENU entry hangs its child on the item just before it.
// Items go through addItem, so its limits and separator rules apply here too.
MenuGump::MenuGump(std::initializer_list<MenuEntry> entries, int flagsOfMenu) : MenuGump(flagsOfMenu)
{
    // Without this, the child of a left-out item would end up on the item before it: for A, a
    // hidden B and then B's child, the child must not open from A.
    bool lastKept = false;
    for (const MenuEntry& e : entries)
    {
        if (e.flags & MF_MENU)
        {
            MX_ASSERT_TEXT(!(e.flags & MF_MENU_ITEM), "!(_flags & MF_MENU_ITEM)");
            // The child of the item before it, when that item was kept.
            if (lastKept && numItems > 0 && e.child)
            {
                MenuItem& item = items[numItems - 1];
                voidIfPlaced(e.child);
                e.child->flags &= ~GF_SHOWN;
                e.child->place(0, 0, this, PLACE_NO_CLAMP);
                // The item stores a handle and not a pointer; childOf looks it up among the
                // children each time.
                item.childHandle = e.child->uniqueHandle;
                item.flags |= MF_SUBMENU;
                // The item now needs room for the submenu mark, so the menu is measured again.
                layout();
            }
            continue;
        }
        if (!MX_ASSERT_TEXT(e.flags & MF_MENU_ITEM, "0"))
            continue;
        lastKept = !(e.flags & MF_SHOW) || e.show;
        if (!lastKept)
            continue;
        const int before = numItems;
        addItem(e.label, e.flags & ~(MF_SHOW | MF_MENU_ITEM), e.command, e.value, nullptr);
        // addItem may refuse the item, because the menu is full or a separator is out of place,
        // and only the count tells.
        lastKept = numItems > before;
    }
}

MenuGump::~MenuGump()
{
    --liveMenus;
}

void MenuGump::addItem(const char* label, int itemFlags, int command, int value, MenuGump* childMenu)
{
    if (numItems >= MAX_MENU_ITEMS)
        return;
    // A menu inside its own cascade would be its own ancestor.
    for (Gump* g = this; childMenu && g; g = g->parent)
        if (!MX_ASSERT_TEXT(g != childMenu, "childMenu is no ancestor"))
            return;
    if (itemFlags & MF_SEPARATOR)
    {
        MX_ASSERT_TEXT(!childMenu, "!_child");
        MX_ASSERT_TEXT(!label || !*label, "!s || !(*s)");
        // A separator is never first and never follows another, so hiding all items between two
        // separators leaves just one. One at the end is kept.
        if (numItems == 0 || (items[numItems - 1].flags & MF_SEPARATOR))
            return;
    }
    MenuItem& item = items[numItems];
    item = MenuItem{};
    item.flags = itemFlags | MF_MENU_ITEM;
    // Command 0 means the item has none, and MF_COMMAND stays unset.
    if (command)
    {
        item.command = command;
        item.flags |= MF_COMMAND;
    }
    if (itemFlags & MF_VALUE)
        item.value = value;
    if (childMenu)
    {
        item.childHandle = childMenu->uniqueHandle;
        // A dynamic child is only remembered by its handle; it is neither placed nor hidden here,
        // and the item does not get MF_SUBMENU.
        if (!(itemFlags & MF_DYNAMIC))
        {
            voidIfPlaced(childMenu);
            childMenu->flags &= ~GF_SHOWN;
            childMenu->place(0, 0, this, PLACE_NO_CLAMP);
            item.flags |= MF_SUBMENU;
        }
    }
    if (!(itemFlags & MF_SEPARATOR))
    {
        if (!MX_ASSERT_TEXT(label != nullptr, "s != NULL"))
            label = "";
        if (itemFlags & MF_STYLED)
        {
            TextContext c = textContext;
            c.font = 0;
            const std::string text = (itemFlags & MF_DISABLED) ? std::string("~*~x") + label : std::string(label);
            parseLabelEscapes(item.styled, text.c_str(), c);
        }
        else
        {
            // strncpy writes no terminator when the label fills the whole length, so the next line
            // adds it. Longer labels are cut.
            std::strncpy(item.label, label, MENU_LABEL_SIZE);
            item.label[MENU_LABEL_SIZE] = '\0';
        }
    }
    // The count goes up only after the slot is filled, and before layout, which measures the items
    // below numItems.
    ++numItems;
    MX_ASSERT_TEXT(numItems <= MAX_MENU_ITEMS, "numItems <= MAX_MENU_ITEMS");
    layout();
}

void MenuGump::addTitleText(const char* text)
{
    if (!MX_ASSERT_TEXT((menuFlags & MF_FANCY) && titleGump != nullptr, "(menuFlags & MF_FANCY) && (titleGump != NULL)"))
        return;
    titleGump->parseStyleEscapes(text ? text : "");
    layout();
}

MenuGump* MenuGump::childOf(int index) const
{
    if (index < 0 || index >= numItems || !items[index].childHandle)
        return nullptr;
    return dynamic_cast<MenuGump*>(findChild(items[index].childHandle));
}

void MenuGump::layout()
{
    const bool v = vertical();
    // A sideMargins of 0 or more overrides the rest; otherwise compact comes before the direction
    // of the menu.
    marginLeft = marginRight = sideMargins >= 0       ? sideMargins
                               : (menuFlags & MF_COMPACT) ? SIDE_MARGIN_COMPACT
                               : v                        ? SIDE_MARGIN_VERTICAL
                                                          : SIDE_MARGIN_HORIZONTAL;
    marginTop = marginBottom = 1;
    int markW = 0, markH = 0;
    measureText(SUBMENU_MARK, markW, markH, textContext);
    float widest = 0, tallest = 0, sum = 0;
    for (int i = 0; i < numItems; ++i)
    {
        const MenuItem& item = items[i];
        int w = 0, h = 0;
        if (item.flags & MF_STYLED)
            measureMarkupLine(item.styled, w, h);
        else if (!(item.flags & MF_SEPARATOR))
            measureText(item.label, w, h, textContext);
        // The mark takes room only in a vertical menu, in width and, if it is taller than the
        // label, in height.
        if (v && (item.flags & (MF_SUBMENU | MF_DYNAMIC)))
        {
            w += markW;
            h = std::max(h, markH);
        }
        const float iw = float(int(float(w) + marginLeft + marginRight));
        const float ih = float(int(float(h) + marginTop + marginBottom));
        widest = std::max(widest, iw);
        tallest = std::max(tallest, ih);
        itemHeights[i] = ih;
        sum += ih;
    }
    if (titleGump)
    {
        // The title is fitted before its width is read, so a long title widens the whole menu.
        titleGump->fitSize(0, 0);
        widest = std::max(widest, titleGump->width);
    }
    // Vertical items are stacked: heights 12, 5 and 12 give positions 0, 12 and 17 and a total of
    // 29. Horizontal items all get the width of the widest, so three items with a widest of 50
    // make 150.
    if (v)
    {
        totalWidth = widest;
        totalHeight = sum;
        float y = 0;
        for (int i = 0; i < numItems; ++i)
        {
            itemY[i] = y;
            y += itemHeights[i];
        }
    }
    else
    {
        totalWidth = float(numItems) * widest;
        totalHeight = tallest;
        for (int i = 0; i < numItems; ++i)
            itemY[i] = 0;
    }
    pitch = widest;
    // While growing is set, the totals are updated but the size of the gump is left alone.
    if (!growing)
        setMenuSize(totalWidth, totalHeight);
}

void MenuGump::setMenuSize(float w, float h)
{
    // Called before and after the change, so that both the old and the new area are covered.
    invalidate();
    setSize(w, h);
    if (titleFrame)
    {
        const float titleH = titleGump ? titleGump->height : 0;
        voidIfPlaced(titleFrame);
        // The frame encloses the title and the menu with a border above, between and below. For a
        // 100 x 60 menu and a title 20 high it is 132 x 128 at (-16, -52), ending 16 below the
        // menu.
        titleFrame->setSize(w + 2 * TITLE_BORDER, titleH + h + 3 * TITLE_BORDER);
        titleFrame->place(-TITLE_BORDER, -titleH - 2 * TITLE_BORDER, this, PLACE_NO_CLAMP);
        panelFlags |= TF_SUNKEN;
    }
    invalidate();
}

void MenuGump::invalidate(int arg)
{
    TextureGump::invalidate(arg);
    // The frame reaches beyond the menu's own rectangle, so it has to be invalidated as well.
    if (titleFrame)
        titleFrame->invalidate(arg);
}

void MenuGump::reposition()
{
    place(x, y, parent, 0);
}

void MenuGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump* to = newParent ? newParent : parent;
    if (to && to == rootGump)
        flags |= GF_TRANSIENT;
    if (to && !(placeFlags & PLACE_NO_CLAMP) && !(flags & GF_NO_CLAMP))
    {
        // In screen pixels: the menu (a fancy one with its title frame) stays on the screen.
        int ox = 0, oy = 0;
        if (to != rootGump)
            to->screenPos(ox, oy);
        float left = 0, top = 0, w = totalWidth, h = totalHeight;
        if (titleFrame)
        {
            // The frame's position is relative to the menu, so left and top are negative, and the
            // rectangle tested is the frame's, which encloses the menu.
            left = titleFrame->x;
            top = titleFrame->y;
            w = titleFrame->width;
            h = titleFrame->height;
        }
        float sx = float(ox) + px + left, sy = float(oy) + py + top;
        // The lower bound is applied last, so a menu larger than the screen keeps its left and top
        // edges visible. On a screen 640 wide, a plain menu 100 wide asked for at 600 moves to
        // 540.
        sx = std::max(std::min(sx, float(SCREEN_WIDTH) - w), 0.0f);
        sy = std::max(std::min(sy, float(SCREEN_HEIGHT) - h), 0.0f);
        // Back from screen pixels to the parent's coordinates, undoing the sums above.
        px = sx - left - float(ox);
        py = sy - top - float(oy);
    }
    // Clamped here already: the base must not push a menu with a title above it back.
    TextureGump::place(px, py, newParent, placeFlags | PLACE_NO_CLAMP);
    if (flags & GF_SHOWN)
        traceItems();
}

void MenuGump::traceItems()
{
    int sx = 0, sy = 0;
    screenPos(sx, sy);
    for (int i = 0; i < numItems; ++i)
    {
        const MenuItem& item = items[i];
        if (item.flags & MF_SEPARATOR)
            continue;
        const bool v = vertical();
        // Items of a horizontal menu stand side by side at multiples of pitch, with the full
        // height of the menu; those of a vertical one use their own position and height.
        const int ix = v ? 0 : int(float(i) * pitch), iy = v ? int(itemY[i]) : 0;
        const int w = v ? int(totalWidth) : int(pitch), h = v ? int(itemHeights[i]) : int(totalHeight);
        // A styled item has an empty label, so its text is gathered from its text runs; pictures
        // add nothing.
        std::string label = item.label;
        for (const auto& element : item.styled)
            if (const auto* run = dynamic_cast<const TextRun*>(element.get()))
                label += run->text;
        trace(31, "Menu item \"%s\" at %d, %d, %d x %d\n", label, sx + ix, sy + iy, w, h);
    }
}

void MenuGump::placeAtSid(int sid, float px, float py, Gump* newParent, int placeFlags)
{
    attachToSid(sid);
    place(px, py, newParent, placeFlags);
}

MenuGump* MenuGump::createDynamicChildMenu(int, int)
{
    // This class builds no dynamic menus and answers null whatever the arguments.
    return nullptr;
}
