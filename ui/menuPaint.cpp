/// @file Painting menus: the face, the darkened band under the pointer, separators,
/// check marks, labels and the mark of items with a child menu.
#include "ui/MenuGump.h"

#include <algorithm>

#include "display/Screen.h"
#include "display/VFXDraw.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

namespace
{

/// The band under the pointer and the separator lines keep this far from the sides.
constexpr int INSET = 2;
constexpr const char* SUBMENU_MARK = " >";

void drawCheckMark(int x, int y)
{
    const int frame = firstFrameOfGroup(fortGumpType, 'J');
    if (frame < 0)
        return;
    drawShape(getType(fortGumpType)->shapes, frame, x, y);
}

} // namespace

void MenuGump::drawItem(int i, int x0, int y0, int dx, int dy)
{
    const MenuItem& item = items[i];
    TextContext c = textContext;
    c.font = 0;
    c.color = colorWhite;
    if (item.flags & MF_ITALIC)
        c.style = TEXT_ITALIC;
    if (item.flags & MF_DISABLED)
    {
        c.flags = 0;
        c.color = findNearestColor(47, 24, 17);
    }
    const int w = int(width), h = int(height);
    const int iy = int(itemY[i]), ih = int(itemHeights[i]), ip = int(pitch);
    if (i == highlighted && !(item.flags & MF_SEPARATOR))
    {
        if (menuFlags & MF_COMPACT)
            tileTexture(x0 + INSET, y0 + INSET, x0 + w - INSET, y0 + h - INSET, TF_DARKEN, textureType, textureFrame);
        else if (vertical())
            tileTexture(x0 + INSET, y0 + dy + iy + INSET, x0 + w - INSET, y0 + dy + iy + ih - INSET, TF_DARKEN,
                        textureType, textureFrame);
        else
            tileTexture(x0 + dx + i * ip + INSET, y0 + INSET, x0 + dx + (i + 1) * ip - INSET, y0 + h - INSET,
                        TF_DARKEN, textureType, textureFrame);
    }
    int lx, ly;
    if (vertical())
    {
        const int top = y0 + dy + iy;
        if (item.flags & MF_SEPARATOR)
        {
            const int middle = top + ih / 2;
            tileTexture(x0 + INSET, middle - 1, x0 + w - INSET, middle, TF_BRIGHTEN, textureType, textureFrame);
            tileTexture(x0 + INSET, middle, x0 + w - INSET, middle + 1, TF_DARKEN, textureType, textureFrame);
            return;
        }
        if (item.flags & MF_CHECKED)
            drawCheckMark(x0 + dx + int(marginLeft / 4 + 5), top + int(marginTop + 7));
        lx = x0 + dx + int(marginLeft);
        ly = top + int(marginTop);
    }
    else
    {
        if (item.flags & MF_SEPARATOR)
            return;
        lx = x0 + dx + int(marginLeft) + i * ip;
        ly = y0 + dy + int(marginTop);
    }
    int labelW = 0, labelH = 0;
    if (item.flags & MF_STYLED)
    {
        drawMarkupLine(item.styled, lx, ly, &c);
        measureMarkupLine(item.styled, labelW, labelH);
    }
    else
    {
        ::drawText(item.label, lx, ly, c);
        measureText(item.label, labelW, labelH, c);
    }
    if (vertical() && (item.flags & (MF_SUBMENU | MF_DYNAMIC)))
        ::drawText(SUBMENU_MARK, lx + labelW, ly, c);
}

void MenuGump::paint()
{
    int x0, y0;
    screenPos(x0, y0);
    const GumpRect r = screenRect();
    ClipSaver clip(ScreenRect{r.left, r.top, r.right, r.bottom}, true);
    drawPanel(r.left, r.top, r.right, r.bottom, panelFlags, textureType, textureFrame);
    // A menu still growing open shows its rows moved by what it still lacks; one made
    // wider than its items (the menu bar across the screen) keeps them at its left.
    const int dx = std::min(0, int(width - totalWidth)), dy = std::min(0, int(height - totalHeight));
    for (int i = 0; i < numItems; ++i)
        drawItem(i, x0, y0, dx, dy);
}
