/// @file Menus under the pointer: the highlighted item, choosing, child menus that grow
/// open, and closing cascades.
#include "ui/MenuGump.h"

#include "display/sound.h"

namespace
{

// Turns pointer events into highlights and choices. trackPointer and handleEvent both ask itemAt
// which item is meant and pass the answer to highlight; a press on an enabled item goes on to
// choose. That posts the command, closes open submenus, and then opens the item's child or closes
// the cascade. openChild leaves the child marked as growing, and the child's own idle() gives it
// its full size.
constexpr const char* CHOICE_SOUND = "openSubGump.wav";
constexpr const char* OPEN_SOUND = "openGump.wav";

MenuGump* asMenu(Gump* g)
{
    return dynamic_cast<MenuGump*>(g);
}

} // namespace

int MenuGump::itemAt(const InputEvent& event, int px, int py)
{
    if ((event.code & IE_OUTSIDE) || numItems == 0)
        return -1;
    const GumpPoint p = screenToLocal(float(px), float(py));
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
        return -1;
    // A point over an open child belongs to that child, so this menu reports no item there instead
    // of the row beneath it.
    for (int i = 0; i < numItems; ++i)
        if (MenuGump* c = childOf(i); c && (c->flags & GF_SHOWN) && !(c->flags & GF_VOID) && c->screenRect().contains(px, py))
            return -1;
    if (!vertical())
    {
        // Past the last column of a bar wider than its items there is no item.
        const int column = int(p.x / pitch);
        return column < numItems ? column : -1;
    }
    if (menuFlags & MF_COMPACT)
        return 0;
    // A pointer below the last row still names the last item.
    for (int i = 0; i < numItems - 1; ++i)
        if (p.y >= itemY[i] && p.y < itemY[i] + itemHeights[i])
            return i;
    return numItems - 1;
}

void MenuGump::highlight(int index)
{
    // A disabled item counts as none, so moving onto one also removes the previous highlight.
    if (index >= 0 && (items[index].flags & MF_DISABLED))
        index = -1;
    if (index == highlighted)
        return;
    if (highlighted >= 0)
        items[highlighted].flags &= ~MF_HIGHLIGHTED;
    if (index >= 0)
        items[index].flags |= MF_HIGHLIGHTED;
    highlighted = index;
    invalidate();
}

void MenuGump::trackPointer(const InputEvent& event, int px, int py)
{
    TextureGump::trackPointer(event, px, py);
    // The menu may be dead after the base class call, and is then left alone.
    if (!isDead())
        highlight(itemAt(event, px, py));
}

void MenuGump::idle()
{
    if (!growing)
        return;
    growing = false;
    setMenuSize(totalWidth, totalHeight);
}

void MenuGump::closeSubmenus(bool clearHighlight)
{
    for (int i = 0; i < numItems; ++i)
    {
        MenuItem& item = items[i];
        if (clearHighlight)
            item.flags &= ~MF_HIGHLIGHTED;
        MenuGump* c = childOf(i);
        if (!c)
            continue;
        // A dynamic child is destroyed and its item reset, so the next choice builds a new one.
        // Other children are only hidden and can be shown again.
        if (item.flags & MF_DYNAMIC)
        {
            c->kill();
            item.childHandle = 0;
            item.flags &= ~MF_SUBMENU;
        }
        else if (c->flags & GF_SHOWN)
        {
            c->closeSubmenus(clearHighlight);
            c->invalidate();
            c->flags &= ~GF_SHOWN;
        }
    }
    if (clearHighlight && highlighted >= 0)
    {
        highlighted = -1;
        invalidate();
    }
}

void MenuGump::openChild(int index)
{
    MenuGump* c = childOf(index);
    if (!c)
        return;
    voidIfPlaced(c);
    c->flags |= GF_SHOWN;
    c->growing = false;
    // The full size is set before place(), so that the position is worked out for the opened menu
    // and not for the flat one.
    c->setMenuSize(c->totalWidth, c->totalHeight);
    if (vertical())
        c->place(width, itemY[index], this, 0);
    else
        c->place(pitch * float(index), height, this, 0);
    c->addDepth(-1);
    // It opens flat and takes its size at its next idle, ignoring presses until then.
    c->growing = true;
    // The child of a vertical menu starts with no width, the child of a bar with no height.
    c->setMenuSize(vertical() ? 0 : c->totalWidth, vertical() ? c->totalHeight : 0);
    c->setIdling(true);
    playSound(OPEN_SOUND, 0, 0, 0, 0, 0);
}

void MenuGump::choose(int index)
{
    MenuItem& item = items[index];
    // Copied first, because closeSubmenus() and the dynamic branch below change item.flags while
    // the later tests need the flags as they were at the press.
    const int itemFlags = item.flags;
    const int valueOrFlags = (itemFlags & MF_VALUE) ? item.value : itemFlags;
    if (itemFlags & MF_COMMAND)
    {
        postCommand(item.command, id, valueOrFlags);
        playSound(CHOICE_SOUND, 0, 0, 0, 0, 0);
    }
    closeSubmenus(!(itemFlags & (MF_STAY_OPEN | MF_SUBMENU)));
    // closeSubmenus() has just dropped any earlier dynamic child, so its contents are made afresh
    // on each choice. If none is made, the item is treated as having no child.
    if ((itemFlags & MF_DYNAMIC) && !childOf(index))
        if (MenuGump* made = createDynamicChildMenu(uniqueHandle, valueOrFlags))
        {
            voidIfPlaced(made);
            made->flags &= ~GF_SHOWN;
            made->place(0, 0, this, PLACE_NO_CLAMP);
            item.childHandle = made->uniqueHandle;
            item.flags |= MF_SUBMENU;
        }
    if (childOf(index))
        openChild(index);
    else if (!(itemFlags & MF_STAY_OPEN))
    {
        // The cascade closes from its root: the first menu up that is no menu's child or
        // that is a cascade root.
        MenuGump* m = this;
        while (!(m->menuFlags & MF_CASCADE_ROOT) && asMenu(m->parent))
            m = asMenu(m->parent);
        m->closeSubmenus(true);
    }
    if (!(itemFlags & MF_COMMAND))
        return;
    if (menuFlags & MF_CLOSE_ON_CHOICE)
    {
        // Sent before kill(), while the handle still names a live menu.
        passEventUp(cmdMenuJustClosed, uniqueHandle, uniqueHandle);
        kill();
    }
    killTransientGumps();
}

int MenuGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    if ((code != IE_LEFT_BUTTON && code != IE_RIGHT_BUTTON) || (event.code & IE_RELEASE))
        return 0;
    if (growing)
        return 1;
    const int index = itemAt(event, px, py);
    highlight(index);
    if (index < 0)
    {
        if (menuFlags & MF_CLOSE_ON_MISS)
            kill();
        return 1;
    }
    // A disabled item is never chosen.
    if (items[index].flags & MF_DISABLED)
        return 1;
    // This may kill the menu, so nothing of it is used afterwards.
    choose(index);
    return 1;
}
