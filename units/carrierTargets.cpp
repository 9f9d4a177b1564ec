/// @file Carriers and their goals: which receiver takes a unit's nuggets and which geyser
/// it mines next, the walks to them, the surfaces a unit steps aside to, and the way
/// back to a surface when the ground under a unit goes.
#include "units/carrier.h"

#include "core/clock.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/Mana.h"
#include "units/nugget.h"
#include "units/pathprocess.h"
#include "world/SquidFinder.h"
#include "world/graph.h"
#include "world/path.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

constexpr uint8_t spotOCCUPIED = 0x10;
/// Candidates one choice weighs; the rest of the lists are not looked at.
constexpr int MAX_CANDIDATES = 20;
/// The best time a choice starts from: a candidate must be reached sooner.
constexpr double NO_TIME = 10000.0;
/// Reach of the surface searches, in tiles around the unit.
constexpr int SURFACE_REACH = 5;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

MainSquid* liveSquid(int sid)
{
    if (sid <= 0 || sid >= numSquids || !isLive(*getSquid(sid)))
        return nullptr;
    return getSquid(sid)->asMainSquid();
}

bool isBalloon(const MainSquid& unit)
{
    return (unit.getGenus() & gBALLOON) != 0;
}

bool strictlyInsideBoard(const BoardCoord& p)
{
    return p.isValid() && p.x < 255.0f && p.y < 255.0f;
}

/// The point of a that lies nearest to b on one axis (the middle of the overlap when
/// they overlap).
float nearestOnAxis(float a0, float a1, float b0, float b1)
{
    if (a1 < b0)
        return a1;
    if (b1 < a0)
        return a0;
    return (std::max(a0, b0) + std::min(a1, b1)) / 2.0f;
}

BoardCoord nearestPointOf(const BoardRect& a, const BoardRect& b)
{
    return BoardCoord(nearestOnAxis(a.x0, a.x1, b.x0, b.x1), nearestOnAxis(a.y0, a.y1, b.y0, b.y1));
}

/// The walk class of a type, as its walks search their paths: the wind and rain walkers
/// and the bulf go by the sides of tiles only.
int walkClass(int typeNum)
{
    return (typeNum == windWalkerType || typeNum == rainWalkerType || typeNum == bulfType) ? 1 : 0;
}

/// Seconds the unit would walk from one point to another, starting now; a negative
/// answer when no path joins them.
double walkingTime(const MainSquid& unit, const BoardCoord& from, const BoardCoord& to)
{
    static auto path = std::make_unique<Path>();
    path->nVert = 0;
    if (!findPath(path.get(), from.x, from.y, to.x, to.y, walkClass(unit.getType()), unit.getSid()) ||
        path->nVert < 1)
        return -1.0;
    const RiftType& t = *unit.getRiftType();
    if (t.speed <= 0.0f || t.turningSpeed <= 0.0f)
        return -1.0;
    path->computeTimes(frameGameTime, t.speed, t.turningSpeed, path->headings[0]);
    return path->times[path->nVert - 1] - frameGameTime;
}

struct Candidate
{
    int sid = 0;
    double time = 0.0;
};

/// The candidate reached soonest from the squid `from` (the unit itself, or the receiver
/// a geyser is chosen from): estimates by the footprints' distance first, then, in their
/// order and while an estimate could still win, the real walk for a human player's
/// walker. Ties keep the earlier candidate; 0 when none can be reached.
int chooseNearest(const MainSquid& unit, const MainSquid& from, Candidate* c, int count)
{
    const BoardRect fromRect = from.getFootRect(0);
    const float speed = std::max(unit.getRiftType()->speed, 0.001f);
    for (int i = 0; i < count; ++i)
    {
        const MainSquid& m = *getSquid(c[i].sid)->asMainSquid();
        c[i].time = 0.0;
        if (m.getTypeFlags() & TYPE_FLAG_SURFACE)
            continue;
        const BoardRect r = m.getFootRect(0);
        const BoardCoord a = nearestPointOf(fromRect, r), b = nearestPointOf(r, fromRect);
        c[i].time = std::trunc(a.distanceTo(b) / speed);
    }
    std::stable_sort(c, c + count, [](const Candidate& l, const Candidate& r) { return l.time < r.time; });
    const bool estimateOnly = isComputerOwned(unit) || isBalloon(unit);
    int best = 0;
    double bestTime = NO_TIME;
    for (int i = 0; i < count && c[i].time < bestTime; ++i)
    {
        double t = c[i].time;
        if (!estimateOnly)
        {
            const MainSquid& m = *getSquid(c[i].sid)->asMainSquid();
            const BoardRect r = m.getFootRect(0);
            const BoardCoord start = &from == &unit ? unit.getPos() : nearestPointOf(fromRect, r);
            t = walkingTime(unit, start, nearestPointOf(r, fromRect));
            if (t < 0.0)
                continue; // no way there
        }
        if (t < bestTime)
        {
            best = c[i].sid;
            bestTime = t;
        }
    }
    return best;
}

void addCandidate(Candidate* c, int& count, int sid)
{
    if (count >= MAX_CANDIDATES)
        return;
    for (int i = 0; i < count; ++i)
        if (c[i].sid == sid)
            return;
    c[count++].sid = sid;
}

/// Whether a walker may stand on the tile as the end of a step aside: free of pieces
/// and of other walkers.
bool isFreeStandingTile(int tx, int ty, int unitSid)
{
    if (Spot::get(tx, ty) & spotOCCUPIED)
        return false;
    SquidFinder here;
    for (here.init(tx, ty, tx, ty); here.current; here.next())
        if (here.current != unitSid && isLive(*getSquid(here.current)) && (getSquid(here.current)->getGenus() & gWALKER))
            return false;
    return true;
}

} // namespace

bool isComputerOwned(const MainSquid& unit)
{
    const Player* p = getPlayer(unit.getOwner());
    return p && unit.getOwner() != 0 && (p->flags & PF_IS_AI);
}

int findNuggetReceiver(float x, float y, int radius)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    const int tx = static_cast<int>(x), ty = static_cast<int>(y);
    SquidFinder near;
    for (near.init(tx - radius, ty - radius, tx + radius, ty + radius); near.current; near.next())
    {
        const MainSquid* m = liveSquid(near.current);
        if (m && !m->isAbstract() && ((m->getGenus() & gVORTEX) || m->getType() == outpostType))
            return near.current;
    }
    return 0;
}

bool isNuggetReceiverFor(int receiverSid, const MainSquid& unit)
{
    const MainSquid* r = liveSquid(receiverSid);
    if (!r || r->isAbstract() || r->isAstral() || r->getOwner() != unit.getOwner())
        return false;
    if (!(r->getGenus() & gVORTEX) && r->getType() != outpostType)
        return false;
    return isBalloon(unit) || isSameGraphAt(unit.x, unit.y, r->x, r->y);
}

bool isGeyserFor(int geyserSid, const MainSquid& unit)
{
    const MainSquid* g = liveSquid(geyserSid);
    if (!g || g->isAbstract() || g->isAstral() || g->getType() != geyserType)
        return false;
    return isBalloon(unit) || isSameGraphAt(unit.x, unit.y, g->x, g->y);
}

int findBestReceiver(int unitSid)
{
    const MainSquid* unit = liveSquid(unitSid);
    const Player* owner = unit ? getPlayer(unit->getOwner()) : nullptr;
    if (!unit || !owner)
        return 0;
    Candidate c[MAX_CANDIDATES];
    int count = 0;
    if (isNuggetReceiverFor(owner->firstTempleSid, *unit))
        addCandidate(c, count, owner->firstTempleSid);
    for (int i = 0; i < manaProducerCount() && count < MAX_CANDIDATES; ++i)
        if (isNuggetReceiverFor(manaProducerAt(i), *unit))
            addCandidate(c, count, manaProducerAt(i));
    return chooseNearest(*unit, *unit, c, count);
}

int findBestGeyser(int unitSid)
{
    const MainSquid* unit = liveSquid(unitSid);
    const int receiver = unit ? findBestReceiver(unitSid) : 0;
    if (!receiver)
        return 0;
    Candidate c[MAX_CANDIDATES];
    int count = 0;
    for (int i = 0; i < geyserList.count && count < MAX_CANDIDATES; ++i)
        if (isGeyserFor(geyserList.items[i], *unit))
            addCandidate(c, count, geyserList.items[i]);
    return chooseNearest(*unit, *getSquid(receiver)->asMainSquid(), c, count);
}

PathProcess* walkToGeyser(int unitSid, int geyserSid)
{
    const MainSquid* unit = liveSquid(unitSid);
    if (!unit || isComputerOwned(*unit) || !isGeyserFor(geyserSid, *unit))
        return nullptr;
    return startPathProcessToSquid(unitSid, geyserSid, 1, 0);
}

PathProcess* walkToReceiver(int unitSid, int receiverSid)
{
    const MainSquid* unit = liveSquid(unitSid);
    if (!unit || isComputerOwned(*unit) || !isNuggetReceiverFor(receiverSid, *unit))
        return nullptr;
    return startPathProcessToSquid(unitSid, receiverSid, 1, 0);
}

PathProcess* walkToNearestSurface(int unitSid)
{
    const MainSquid* unit = liveSquid(unitSid);
    if (!unit)
        return nullptr;
    const int tx = static_cast<int>(unit->x), ty = static_cast<int>(unit->y);
    const float speed = std::max(unit->getRiftType()->speed, 0.001f);
    BoardCoord best;
    double bestTime = NO_TIME;
    SquidFinder near;
    for (near.init(tx - SURFACE_REACH, ty - SURFACE_REACH, tx + SURFACE_REACH, ty + SURFACE_REACH); near.current;
         near.next())
    {
        const MainSquid* s = liveSquid(near.current);
        if (!s || !s->isSurface())
            continue;
        const int sx = static_cast<int>(s->x), sy = static_cast<int>(s->y);
        const BoardCoord to(static_cast<float>(sx), static_cast<float>(sy));
        // No walk is quicker than the straight line: a surface that cannot win is not timed.
        if (unit->getPos().distanceTo(to) / speed >= bestTime || !isFreeStandingTile(sx, sy, unitSid))
            continue;
        const double t = walkingTime(*unit, unit->getPos(), to);
        if (t >= 0.0 && t < bestTime)
        {
            best = to;
            bestTime = t;
        }
    }
    if (!strictlyInsideBoard(best))
        return nullptr;
    return startPathProcess(unitSid, best.x, best.y, 1, 0, 0, 0);
}

void returnToSurface(int sid)
{
    const MainSquid* unit = liveSquid(sid);
    if (!boss || !unit)
        return;
    const int graph = getGraphNumAt(unit->x, unit->y);
    if (graph == NO_GRAPH)
        return;
    struct Near
    {
        float distance;
        BoardCoord at;
    };
    Near found[(2 * SURFACE_REACH + 1) * (2 * SURFACE_REACH + 1) * 2];
    int count = 0;
    const int tx = static_cast<int>(unit->x), ty = static_cast<int>(unit->y);
    SquidFinder near;
    for (near.init(tx - SURFACE_REACH, ty - SURFACE_REACH, tx + SURFACE_REACH, ty + SURFACE_REACH);
         near.current && count < static_cast<int>(std::size(found)); near.next())
    {
        const MainSquid* s = liveSquid(near.current);
        if (!s || !s->isSurface() || getSidGraphNum(near.current) != graph)
            continue;
        const BoardCoord at(std::trunc(s->x), std::trunc(s->y));
        const float d = unit->getPos().distanceTo(at);
        if (d >= 1.0f && strictlyInsideBoard(at))
            found[count++] = {d, at};
    }
    std::stable_sort(found, found + count, [](const Near& a, const Near& b) { return a.distance < b.distance; });
    for (int i = 0; i < count; ++i)
        if (startPathProcess(sid, found[i].at.x, found[i].at.y, 1, 0, 0, 0))
            return;
}
