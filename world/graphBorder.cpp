/// @file The border walk of the graphs: the surface squids on the sid grid tiles
/// around a piece that join it across the shared side.
#include "world/graphBorder.h"

#include "core/mxassert.h"
#include "core/pending.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>

// Collects the distinct sids of surface squids that join a piece of the given type and frame at a
// position. It walks the foot rectangle and the ring of tiles around it, row by row, drops squids
// that cannot connect, and writes the rest to out, which must hold capacity entries. Only the
// returned number of entries is filled.
int findBorderSurfaces(int typeNum, int frame, float x, float y, uint16_t* out, int capacity)
{
    const RiftType* type = getType(typeNum);
    const BoardRect foot = type->getFootRect(BoardCoord(x, y), 0);
    const int c0 = static_cast<int>(foot.x0), r0 = static_cast<int>(foot.y0);
    const int c1 = static_cast<int>(foot.x1), r1 = static_cast<int>(foot.y1);
    // A piece standing wholly on structure interiors joins nothing.
    if (Spot::andRect(c0, r0, c1, r1) & spotSTRUCTURE_INNER)
        return 0;
    const BoardCoord origin(x - type->footX / 2.0f, y - type->footY / 2.0f);
    int found = 0;
    for (int ty = r0 - 1; ty <= r1 + 1; ++ty)
        for (int tx = c0 - 1; tx <= c1 + 1; ++tx)
        {
            const bool cornerX = tx == c0 - 1 || tx == c1 + 1;
            const bool cornerY = ty == r0 - 1 || ty == r1 + 1;
            // Corner tiles of the ring touch the piece only diagonally and share no side with it.
            if (cornerX && cornerY)
                continue;
            const int sid = getGridSid(tx, ty);
            MainSquid* m = getMainSquid(sid);
            if (!m || m->isDead() || !m->isSurface())
                continue;
            // A squid positioned inside the foot rectangle, such as the piece itself when already
            // on the grid, is no neighbour.
            if (foot.x0 <= m->x && m->x <= foot.x1 && foot.y0 <= m->y && m->y <= foot.y1)
                continue;
            // A squid covering several tiles is met more than once but listed once.
            if (std::find(out, out + found, static_cast<uint16_t>(sid)) != out + found)
                continue;
            // The direction runs from the neighbour to the piece, matching the argument order of
            // canConnect.
            const int direction = m->getFootOrigin().directionTo(origin, true);
            if (!canConnect(m->getType(), m->getFrame(), typeNum, frame, direction))
                continue;
            if (Spot::get(static_cast<int>(m->x + 0.9999f), static_cast<int>(m->y + 0.9999f)) & spotSTRUCTURE_INNER)
                continue;
            if (!MX_ASSERT_TEXT(found < capacity, "numConnections < MAX_CONNECTIONS"))
                return found;
            out[found++] = static_cast<uint16_t>(sid);
        }
    return found;
}
