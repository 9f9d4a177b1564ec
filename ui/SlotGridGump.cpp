/// @file Slot grids: the cells of a container's forms in columns and rows, and the
/// events by which the pointer drops pieces on a grid.
#include "ui/CombatGump.h"

#include "core/commands.h"
#include "core/mxassert.h"
#include "ui/cursor.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

bool isLeftPress(const InputEvent& e)
{
    return (e.code & EVENT_WITHOUT_MODIFIERS) == IE_LEFT_BUTTON && !(e.code & IE_RELEASE);
}

int32_t commandOf(const InputEvent& e)
{
    return e.code & EVENT_WITHOUT_MODIFIERS;
}

} // namespace

// Columns come from the square root of the slot count times the aspect, and rows then grow until
// every slot has a cell. Ten slots in 200 x 100 give floor(3.16 * 2) = 6 columns and 2 rows.
// minRows counts only for a single column and minColumns only for a single row, so a grid with
// several of both may stay below either.
void slotGridLayout(int n, float w, float h, int minColumns, int minRows, int& columns, int& rows)
{
    n = std::max(n, 0);
    const float aspect = h > 0.0f ? w / h : 1.0f;
    const float s = std::sqrt(float(n));
    columns = std::max(1, int(std::floor(s * aspect)));
    rows = std::max(1, n / columns);
    if (columns * rows < n) ++rows;
    if (columns == 1) rows = std::max(rows, minRows);
    if (rows == 1) columns = std::max(columns, minColumns);
}

SlotGridGump::SlotGridGump(int c, int r, int mask)
    : Gump(GUMP_TYPE_SLOT_GRID, 0, 0, GF_SHOWN | GF_COMMANDS | GF_MOUSE),
      minColumns(std::max(1, c)), minRows(std::max(1, r)), columns(minColumns), rows(minRows),
      viewMask(mask), acceptedMask(mask)
{
}

void SlotGridGump::resize(int c, int r)
{
    minColumns = std::max(1, c);
    minRows = std::max(1, r);
    if (!(flags & GF_VOID)) layout();
}

void SlotGridGump::attach(int sid)
{
    // Attaching the same container again keeps the present cells.
    if (sid == parentSid && (flags & GF_FORM)) return;
    attachToSid(sid);
    MX_ASSERT_TEXT(sid == parentSid, "sid == parentSid");
    if (!(flags & GF_VOID)) layout();
}

void SlotGridGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    layout();
}

// Drops the old cells before anything else, so a grid without a live container ends up empty and
// keeps its previous column count and cell size.
void SlotGridGump::layout()
{
    killChildren();
    Squid* container = parentSid ? getSquid(parentSid) : nullptr;
    if (!container || container->isFree()) return;
    int n = 0;
    // The highest visible slot plus one decides the size, not the number of forms: a lone form in
    // slot 7 asks for 8. The guard ends the walk after numSquids steps even if the links form a
    // loop.
    for (int c = container->head, guard = numSquids; c != 0 && guard-- > 0; c = getSquid(c)->next)
        if (const ContentForm* f = getContentForm(c); f && (f->contentFlags & viewMask))
            n = std::max(n, int(f->slot) + 1);
    if (fixedLayout)
    {
        columns = minColumns;
        rows = minRows;
    }
    else
        slotGridLayout(n, width, height, minColumns, minRows, columns, rows);
    cellWidth = width / float(columns);
    cellHeight = height / float(rows);
    invalidate();
    // A second walk, because a cell's position depends on the final column count.
    for (int c = container->head, guard = numSquids; c != 0 && guard-- > 0; c = getSquid(c)->next)
    {
        const ContentForm* f = getContentForm(c);
        if (!f || !(f->contentFlags & viewMask) || f->contentType <= 0 ||
            f->contentType >= numTypes)
            continue;
        // With 3 columns, slot 7 lands in column 1 of row 2, both counted from 0.
        const int column = f->slot % columns, row = f->slot / columns;
        // Only a fixed layout can have too few rows; the computed one has room for the highest
        // slot.
        if (fixedLayout && row >= rows) continue;
        auto* cell = new CombatGump(cellWidth, cellHeight, c);
        cell->fixedScale = cellScale;
        cell->hitsOnPicturesOnly = hitsOnPicturesOnly;
        cell->place(float(column) * cellWidth, float(row) * cellHeight, this, PLACE_NO_CLAMP);
    }
}

int SlotGridGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = commandOf(event);
    if (code == cmdContentsChanged)
    {
        const ContentForm* f = getContentForm(event.x);
        // A form that is in no container also counts, since one just taken out no longer names
        // this container as its parent.
        const bool ours = f && (f->getParentSid() == parentSid || !f->isContained());
        if (!ours || !(f->contentFlags & viewMask)) return 0;
        passEventUp(event, px, py);
        layout();
        return 1;
    }
    if (code == cmdCareAboutCursor)
        return screenRect().contains(px, py) && (cursorSavedFlags() & acceptedMask) ? 1 : 0;
    if (code == cmdQueryViewMask) return viewMask;
    if (code == cmdNotifyPostDrop) return passEventUp(event, px, py);
    // While a piece hangs on the pointer, a left press is used up here in both cases and never
    // reaches the base class.
    if (isLeftPress(event) && cursorGhostShown())
    {
        // The grid that takes the piece receives it; any other puts it back.
        if (cursorLegalGumpHandle() == uniqueHandle)
            dropCursorPiece();
        else
            clearCursorSid();
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}
