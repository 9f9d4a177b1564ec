/// @file Dry spots (where a piece lacked mana) and what a brain does when its scan found
/// no spot: fake dry spots that draw bridges and producers outward, and the encircling
/// points around its own island.
#include "ai/Ai.h"

#include "core/random.h"
#include "pieces/Mana.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <cmath>

namespace
{

/// A fake dry spot nearer than this share of the producer reach to its producer is of no use.
constexpr float FAKE_SPOT_REACH_SHARE = 0.7f;
/// Free tiles in a row that end the perpendicular search.
constexpr int FREE_RUN = 4;
/// The q word of the marker shown at a fake dry spot.
constexpr int FAKE_SPOT_MARKER_Q = 93;

bool insideArea(const BoardCoord& p)
{
    return p.x >= float(AI_AREA_MIN) && p.x <= float(AI_AREA_MAX) && p.y >= float(AI_AREA_MIN) &&
           p.y <= float(AI_AREA_MAX);
}

} // namespace

bool DrySpotList::contains(float x, float y) const
{
    for (int i = 0; i < count; ++i)
        if (entries[i].x == x && entries[i].y == y)
            return true;
    return false;
}

int DrySpotList::add(float x, float y, int type)
{
    if (count >= CAPACITY || contains(x, y))
        return 0;
    entries[count++] = Entry{x, y, type};
    return 1;
}

void DrySpotList::remove(int index)
{
    if (index < 0 || index >= count)
        return;
    for (int i = index; i + 1 < count; ++i)
        entries[i] = entries[i + 1];
    --count;
    if (cursor >= count)
        cursor = 0;
}

int DrySpotList::checkNext()
{
    if (count == 0)
        return 0;
    cursor = (cursor + 1) % count;
    const Entry e = entries[cursor];
    ManaString need;
    if (!need.meetsRequirement(e.x, e.y, e.type, playerId))
        return 0;
    remove(cursor);
    return e.type;
}

BoardCoord Ai::perpendicularSearch(const BoardCoord& from, const BoardCoord& to) const
{
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Points that coincide give no direction.
    if (!(length > 0.0f))
        return invalidCoord;
    const float ux = dx / length, uy = dy / length;
    BoardCoord walker[2] = {{(from.x + to.x) / 2, (from.y + to.y) / 2}, {(from.x + to.x) / 2, (from.y + to.y) / 2}};
    const float stepX[2] = {-uy, uy}, stepY[2] = {ux, -ux};
    int run[2] = {0, 0};
    for (;;)
    {
        bool stepped = false;
        for (int w = 0; w < 2; ++w)
        {
            if (!insideArea(walker[w]))
                continue;
            stepped = true;
            walker[w].x += stepX[w];
            walker[w].y += stepY[w];
            const int tx = static_cast<int>(std::ceil(walker[w].x)), ty = static_cast<int>(std::ceil(walker[w].y));
            run[w] = getGridSid(tx, ty) ? 0 : run[w] + 1;
            if (run[w] >= FREE_RUN)
                return walker[w];
        }
        // Both walkers left the area without finding room.
        if (!stepped)
            return invalidCoord;
    }
}

void Ai::encirclingPick()
{
    if (!homeRect.isValid() || !enemyRect.isValid())
        return;
    const BoardRect& r = homeRect;
    const BoardCoord c = r.centre();
    const float bx = (r.x0 + r.x1 + enemyRect.x0 + enemyRect.x1) / 4;
    const float by = (r.y0 + r.y1 + enemyRect.y0 + enemyRect.y1) / 4;
    const BoardCoord points[8] = {{bx, r.y0}, {bx, r.y1}, {r.x0, by}, {r.x1, by},
                                  {c.x, r.y0}, {c.x, r.y1}, {r.x0, c.y}, {r.x1, c.y}};
    sendBridgeHere = points[randomInt(8)];
    drySpots.add(sendBridgeHere.x, sendBridgeHere.y, fakeDrySpotType);
}

void Ai::fallBack(int type)
{
    const int level = aiDebugLevel[dbgDRY_SPOT];
    const bool encircle = settings.has(abENCIRCLE_ENEMY_ISLAND);
    if (!(getType(type)->genus & gBATTERY))
    {
        if (encircle)
            encirclingPick();
        return;
    }
    if (!fakeDrySpotType)
        return;
    if (drySpots.count == DrySpotList::CAPACITY)
        drySpots.remove(0);
    if (producers.count == 0)
    {
        if (const MainSquid* v = getMainSquid(homeVortex); v && drySpots.add(v->x, v->y, fakeDrySpotType))
            log(level, "Added fake dry spot at (%d,%d)", int(v->x), int(v->y));
        return;
    }
    int bestNeed = 0, bestSpot = -1;
    const MainSquid* bestProducer = nullptr;
    for (int i = 0; i < producers.count; ++i)
    {
        const MainSquid* p = getMainSquid(producers.items[i]);
        if (!p)
            continue;
        int spot = -1, need = 0;
        for (int k = 0; k < drySpots.count; ++k)
        {
            const int d = int(std::fabs(drySpots.entries[k].x - p->x) + std::fabs(drySpots.entries[k].y - p->y));
            if (d > 0 && 1000 - d > need)
            {
                need = 1000 - d;
                spot = k;
            }
        }
        if (need > bestNeed)
        {
            bestNeed = need;
            bestSpot = spot;
            bestProducer = p;
        }
    }
    if (bestProducer && bestSpot >= 0)
    {
        const BoardCoord from = bestProducer->getFootOrigin();
        const BoardCoord to(drySpots.entries[bestSpot].x - 1.0f, drySpots.entries[bestSpot].y - 1.0f);
        const BoardCoord f = perpendicularSearch(from, to);
        if (f.isValid() && f.distanceTo(from) < FAKE_SPOT_REACH_SHARE * batteryRange)
            log(level, "Fake Discarded at (%d,%d)", int(f.x), int(f.y));
        else if (f.isValid() && drySpots.add(f.x, f.y, fakeDrySpotType))
        {
            sendBridgeHere = f;
            if (goal == goalHOOKUP)
            {
                destSid = 0;
                bridgeEnd = invalidCoord;
                bridgeRetries = 1;
            }
            if (level == AI_LEVEL_SHOWN)
                if (Squid* s = createSquid(rangeType, allocCLIENT); s && s->asMainSquid())
                {
                    s->setQ(FAKE_SPOT_MARKER_Q);
                    s->asMainSquid()->popTo(f.x, f.y, pfCLIENT_POP | pfDONT_TRANSMIT);
                }
            log(level, "Added fake dry spot at (%d,%d)", int(f.x), int(f.y));
        }
    }
    if (!sendBridgeHere.isValid() && encircle)
        encirclingPick();
}
