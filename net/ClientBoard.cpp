/// @file The client board's draw lists over the squid hash and the centred view.
#include "net/ClientBoard.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "display/Renderer.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/metaDisplay.h"
#include "units/carrier.h"

#include <algorithm>
#include <cstdio>

namespace
{

/// Cells of a hash level that meet [lo, hi] widened by one cell, clamped to the grid.
void cellRange(float lo, float hi, int level, int& first, int& last)
{
    // Division truncates to a cell index, and the extra cell on each side widens the range. With
    // cells of 4, a span from 9.5 to 14 gives 9 / 4 - 1 = 1 and 14 / 4 + 1 = 4. The clamp keeps
    // the indices inside the grid, so a span wholly outside it still yields an edge cell.
    const int size = SquidHash::cellSize(level), count = SquidHash::cellsPerRow(level);
    first = std::clamp(int(lo) / size - 1, 0, count - 1);
    last = std::clamp(int(hi) / size + 1, 0, count - 1);
}

/// Fills the record field by field in the list itself: a record built aside and copied
/// in whole is read back as wide words over the narrow stores just made, and each such
/// read waits for those stores to land.
void putSquidRecord(DrawRecord& r, MainSquid& s, uint8_t flags)
{
    // Nothing clears the entry first, so a field left out here would keep whatever the array held
    // before. The item pointer is good only while that squid exists.
    r.x = s.x;
    r.y = s.y;
    r.item = &s;
    r.order = s.depth;
    r.kind = DK_SQUID;
    r.flags = flags;
    r.listIndex = 0;
}

} // namespace

int buildDrawList(float left, float top, float right, float bottom, TileRow* rows, DrawRecord* records, int room,
                  int* fullCover)
{
    int cx0, cx1, cy0, cy1;
    cellRange(left, right, 0, cx0, cx1);
    cellRange(top, bottom, 0, cy0, cy1);
    int count = 0, listCount = 0, cover = 1;
    for (int cy = cy0; cy <= cy1; ++cy)
    {
        // A full list or a full row table ends the walk: nothing is written past them.
        if (count >= room || !MX_ASSERT_TEXT(listCount < MAX_TILE_ROWS, "listCount < MAX_TILE_ROWS"))
            break;
        const int rowStart = count;
        for (int cx = cx0; cx <= cx1; ++cx)
        {
            MainSquid* s = getMainSquid(SquidHash::getCell(cx, cy, 0));
            if (!s)
            {
                cover = 0;
                continue;
            }
            // This leaves only the current row: the records already made for it still become a row
            // entry below, and the count check above then ends the walk.
            if (!MX_ASSERT_TEXT(count < room, "count < drawListSize"))
                break;
            putSquidRecord(records[count++], *s, 0);
        }
        // A row points into records instead of copying them, and a row without squids gets no
        // entry, so an index into rows is not a cell row number.
        if (count > rowStart)
            rows[listCount++] = TileRow{records + rowStart, count - rowStart};
    }
    if (fullCover)
        *fullCover = cover;
    return listCount;
}

int buildLayerDrawList(float left, float top, float right, float bottom, DrawRecord* list, int room)
{
    int count = 0;
    for (int level = 1; level < HASH_LEVEL_COUNT; ++level)
    {
        int cx0, cx1, cy0, cy1;
        cellRange(left, right, level, cx0, cx1);
        cellRange(top, bottom, level, cy0, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
            {
                // At most numSquids links are followed per cell, so a chain that runs in a ring
                // cannot loop for ever.
                int guard = numSquids;
                for (int sid = SquidHash::getCell(cx, cy, level); sid && guard-- > 0; sid = getSquid(sid)->next)
                {
                    MainSquid* s = getMainSquid(sid);
                    if (!s || !MX_ASSERT_TEXT(s->getType() != 0, "s->getType() != 0"))
                        break;
                    const bool shadow = s->getTypeFlags() & TYPE_FLAG_SHADOW;
                    // Room for both records is checked before either is written, so a shadow is
                    // never stored without its squid: with room 10 and count 9, a squid with a
                    // shadow would need 11, and the answer is 9.
                    if (!MX_ASSERT_TEXT(count + (shadow ? 2 : 1) <= room, "count < drawListSize"))
                        return count;
                    // Both records carry the same depth in order; the shadow goes in first, and
                    // DRF_SHADOW tells them apart.
                    if (shadow)
                        putSquidRecord(list[count++], *s, DRF_SHADOW);
                    putSquidRecord(list[count++], *s, 0);
                }
            }
    }
    return count;
}

void centerViewOn(float x, float y)
{
    if (!theRenderer)
        return;
    ++metaIslandsRequest;
    theRenderer->centreOn(x, y);
}

int centerViewOnSquid(int sid)
{
    MainSquid* m = sid ? getMainSquid(sid) : nullptr;
    if (!m || m->isFree() || m->isDead())
        return 0;
    const RiftType& t = *m->getRiftType();
    centerViewOn(m->x - t.hotFootX, m->y - t.hotFootY);
    if (m->getGenus() & gCARRIER)
        startCargoDisplay(sid);
    return 1;
}

void centerViewOnText(const char* text)
{
    int x = 0, y = 0;
    if (!text)
        return;
    // Skipping the bracket lets the number come first: "(120 x 64)" reads as 120 and 64, and the
    // closing bracket is ignored. Text without two numbers leaves the view where it is.
    while (*text == ' ' || *text == '(')
        ++text;
    if (std::sscanf(text, "%d x %d", &x, &y) == 2 || std::sscanf(text, "%dx%d", &x, &y) == 2)
        centerViewOn(static_cast<float>(x), static_cast<float>(y));
}

void centerViewOnMyPlayer()
{
    const int me = myPlayerId();
    if (inBattleMode)
    {
        // The scan has no early exit, so the highest matching sid wins: priests 40 and 900 give
        // 900. With no match this stays 0, which must look up as null to reach the fallback.
        int priest = 0;
        for (int sid = 1; sid < numSquids; ++sid)
        {
            MainSquid* m = getMainSquid(sid);
            if (m && !m->isFree() && !m->isDead() && m->getOwner() == me && (m->getGenus() & gPRIEST))
                priest = sid;
        }
        if (MainSquid* m = getMainSquid(priest))
        {
            trace(31, "The view centres on player %d's priest %d at %g, %g.\n", me, priest, double(m->x), double(m->y));
            centerViewOn(m->x, m->y);
        }
        else
        {
            trace(31, "The view centres on the board's middle: player %d has no priest.\n", me);
            centerViewOn(128.0f, 128.0f);
        }
        return;
    }
    if (inMetamapMode)
    {
        // Without a meta squid the point is half the view's size divided by 16 across and 11 down:
        // 1024 by 704 gives 32, 32.
        if (MainSquid* m = getMainSquid(getMyMetaSquid()))
            centerViewOn(m->x, m->y);
        else
            centerViewOn((viewRect.right - viewRect.left) / 2.0f / 16.0f, (viewRect.bottom - viewRect.top) / 2.0f / 11.0f);
        return;
    }
    // In the fort: the local player's first island.
    for (int id = 0; id < islandList.getTotal(); ++id)
        if (islandList.exists(id) && islandList.getOwner(id) == me)
        {
            BoardRect r = islandList.getRect(id);
            centerViewOn((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
            return;
        }
    // Reached when the player owns no island in the list.
    centerViewOn(128.0f, 128.0f);
}
