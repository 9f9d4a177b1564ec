/// @file Linked barriers: the neighbour search of a sun fence post, laying and removing
/// the markers and wall segments of its links, its animation and the shots its links
/// absorb.
#include "pieces/barrier.h"

#include "core/RegularProcess.h"
#include "core/debugFlags.h"
#include "net/Player.h"
#include "pieces/missile.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float ANIM_INTERVAL = 0.1f; ///< seconds per frame of a post's glow
constexpr int MARK_CELL = 4;          ///< tiles per side of the hash cell a marker stands for
constexpr int MAX_SEGMENTS = 100;
// Even values only: linkEnd halves a direction, so 0, 2, 4 and 6 select entries 0 to 3 of
// firstFrameOf.
constexpr int LINK_DIRECTIONS[4] = {0, 2, 4, 6};

/// A squid of the type that stands in the world, alive and real.
MainSquid* livePost(int sid, int typeNum)
{
    // The range test comes before the table lookup, so the 0 that findNeighbour gives for no
    // neighbour ends here as null.
    MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    if (!m || m->isFree() || m->isDead() || m->getType() != typeNum)
        return nullptr;
    return m;
}

bool isLinkable(const MainSquid& m)
{
    return !m.isAbstract() && !m.isAstral();
}

/// The whole-tile rectangle spanned by two points, clamped to the board.
BoardRect spanned(const BoardCoord& a, const BoardCoord& b)
{
    // Sorts the corners, then rounds outwards: (3.4, 7) and (9.2, 5) give the rectangle from (3,
    // 5) to (10, 7).
    BoardRect r(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    r.x0 = std::clamp(std::floor(r.x0), 0.0f, 255.0f);
    r.y0 = std::clamp(std::floor(r.y0), 0.0f, 255.0f);
    r.x1 = std::clamp(std::ceil(r.x1), 0.0f, 255.0f);
    r.y1 = std::clamp(std::ceil(r.y1), 0.0f, 255.0f);
    return r;
}

/// A finder over a rectangle on the levels above the islands and bridges.
class TypeFinder : public SquidFinder
{
public:
    explicit TypeFinder(int typeNum) : typeNum_(typeNum) { skipLevel0 = true; }
    int accept(Squid& s) override { return s.getType() == typeNum_; }
    int start(const BoardRect& r)
    {
        return init(static_cast<int>(r.x0), static_cast<int>(r.y0), static_cast<int>(r.x1), static_cast<int>(r.y1));
    }

private:
    int typeNum_;
};

/// The segments between two posts' positions: the letter, the fixed coordinate and the
/// walk along the other one.
struct SegmentWalk
{
    char letter = 'J';
    bool vertical = true;
    float fixed = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    float step = 1.0f;
};

// Computes the same positions whichever post comes first, so a wall laid from one end can be
// removed from the other. Posts at (10, 10) and (10, 20) give x 9 with y from 9 to 16; swapped,
// the walk runs from 16 down to 9.
SegmentWalk segmentWalk(BoardCoord p1, BoardCoord p2)
{
    p1.x -= 1;
    p1.y -= 1;
    p2.x -= 1;
    p2.y -= 1;
    SegmentWalk w;
    if (p1.x == p2.x)
    {
        w.fixed = p1.x;
        if (p2.y > p1.y)
        {
            w.step = 1;
            // The three tiles always come off the post with the larger y, here p2 and in the other
            // branch p1. Posts less than three tiles apart get no segment.
            p2.y -= 3;
        }
        else
        {
            w.step = -1;
            p1.y -= 3;
        }
        w.start = p1.y;
        w.end = p2.y;
        return w;
    }
    w.letter = 'K';
    w.vertical = false;
    if (p2.x > p1.x)
    {
        // This widening by one and the later inset of two leave a net inset of one tile at each
        // end. Posts at (10, 10) and (20, 10) become 9 and 19, then 8 and 20, and the walk covers
        // x from 10 to 18 at y 8.
        w.step = 1;
        p1.x -= 1;
        p2.x += 1;
    }
    else
    {
        w.step = -1;
        p1.x += 1;
        p2.x -= 1;
    }
    w.fixed = p1.y - 1;
    w.start = p1.x + 2 * w.step;
    w.end = p2.x - 2 * w.step;
    return w;
}

/// Lays (or removes) the wall segments between two posts.
void walkSegments(const BoardCoord& p1, const BoardCoord& p2, bool lay)
{
    const SegmentWalk w = segmentWalk(p1, p2);
    const RiftType* t = getType(fenceShieldType);
    const int letter = w.letter - 'A';
    for (int i = 0; i < MAX_SEGMENTS; ++i)
    {
        const float v = w.start + static_cast<float>(i) * w.step;
        // Multiplying by the step makes one test serve both directions. The end itself still gets
        // a segment, and a walk whose start already lies past its end does nothing.
        if ((w.end - v) * w.step < 0)
            break;
        const BoardCoord at = w.vertical ? BoardCoord(w.fixed, v) : BoardCoord(v, w.fixed);
        if (lay)
        {
            MainSquid* s = createSquid(fenceShieldType, allocCLIENT)->asMainSquid();
            if (!s)
                return;
            // A negative table entry, meaning no frame for this letter, falls back to frame 0.
            s->frame = static_cast<uint8_t>(std::max(0, t->firstFrameOf[letter]));
            // The wall carries no owner of its own; shotImpactPoint takes the owner from the
            // markers instead.
            s->setOwner(0);
            s->popTo(at.x, at.y, pfDONT_TRANSMIT);
            continue;
        }
        TypeFinder f(fenceShieldType);
        const BoardRect r = spanned(at, at);
        for (f.start(BoardRect(r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1)); f.current; f.next())
        {
            MainSquid* s = getMainSquid(f.current);
            // The exact comparison works because laying and removing both take their positions
            // from segmentWalk. The letter keeps a crossing wall of the other orientation in
            // place.
            if (s && s->x == at.x && s->y == at.y && s->getOrientation() == w.letter)
                s->destroySquid(pfDONT_TRANSMIT);
        }
    }
}

/// Lays one marker per hash cell along the link from the post to its neighbour.
void layMarkers(const MainSquid& post, const MainSquid& other)
{
    const BoardCoord from = post.getFootOrigin();
    const BoardCoord to = other.getFootOrigin();
    const BoardRect box(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
    const int d = from.directionTo(to, true);
    if (d < 0)
        return;
    // Comparing with the previous cell alone is enough, since a straight walk never comes back to
    // a cell it has left. With y 8, x 10 and 11 fall in cell 514 and x 12 starts cell 515, so
    // markers stand at 10 and 12.
    int lastCell = -1;
    BoardCoord at = from;
    for (int i = 0; i <= 512; ++i, at.offsetBy(d))
    {
        if (at.x < box.x0 || at.x > box.x1 || at.y < box.y0 || at.y > box.y1)
            break;
        const int cell = static_cast<int>(at.x) / MARK_CELL + 256 * (static_cast<int>(at.y) / MARK_CELL);
        if (cell == lastCell)
            continue;
        lastCell = cell;
        MainSquid* m = createSquid(fencemarkType, allocCLIENT)->asMainSquid();
        if (!m)
            return;
        const int otherSid = other.getSid();
        // The marker stores both ends of its link: the laying post in q, the other one split over
        // hit points and graphNum. Sid 1234 is kept as 4 and 210. fenceMarkLayer and
        // fenceMarkOther read this layout and must change with it.
        m->setQ(post.getSid());
        m->setHitPoints(otherSid >> 8);
        m->graphNum = static_cast<uint8_t>(otherSid & 0xFF);
        m->setOwner(post.getOwner());
        m->popTo(at.x, at.y, pfDONT_TRANSMIT);
    }
}

/// A link end: the post's position moved by the hot spot of its type's first frame in
/// the orientation that faces the other post.
BoardCoord linkEnd(const MainSquid& post, const MainSquid& other)
{
    const RiftType* t = post.getRiftType();
    // With no direction or no frame for it, the link ends at the post's plain position.
    const int d = post.getPos().directionTo(other.getPos(), true);
    const int frame = d >= 0 ? t->firstFrameOf[d / 2] : -1;
    return frame >= 0 ? movedByFrame(post.getPos(), t, frame) : post.getPos();
}

bool alliedOwners(int a, int b)
{
    // Equal numbers count as allied before any player is looked up, so this also holds for owners
    // outside the player range.
    if (a == b)
        return true;
    const Player* p = a >= 0 && a < MAX_PLAYERS ? getPlayer(a) : nullptr;
    return p && p->isAlly(b);
}

} // namespace

// The cast keeps the low 16 bits of q, so a q of -1 would read as 65535. A null marker gives 0.
int fenceMarkLayer(int markSid)
{
    const MainSquid* m = getMainSquid(markSid);
    return m ? static_cast<uint16_t>(m->getQ()) : 0;
}

// Rebuilds the sid from its two bytes: 4 and 210 give 4 * 256 + 210 = 1234.
int fenceMarkOther(int markSid)
{
    const MainSquid* m = getMainSquid(markSid);
    return m ? ((m->getHitPoints() & 0xFF) << 8) | m->graphNum : 0;
}

// Searches the rectangle from the post to the end of its range in direction d and answers the
// nearest post in line, or 0. With position (50, 50), a 2 by 2 foot, range 10 and offset (1, 0),
// the end is (59, 49).
int Barrier::findNeighbour(int d)
{
    const RiftType* t = getRiftType();
    const float r = static_cast<float>(t->range);
    const BoardCoord p = getPos();
    BoardCoord end(p.x + 1 - static_cast<float>(t->footX) + r * DIRECTION_OFFSET_X[d],
                   p.y + 1 - static_cast<float>(t->footY) + r * DIRECTION_OFFSET_Y[d]);
    end.clampToBoard();
    const BoardCoord origin = getFootOrigin();
    TypeFinder f(getType());
    int best = 0;
    float bestDistance = 2 * r;
    for (f.start(spanned(p, end)); f.current; f.next())
    {
        const MainSquid* s = getMainSquid(f.current);
        // The rectangle can be wider than one line of tiles, so a candidate must share the exact x
        // or y of this post.
        if (!s || f.current == getSid() || s->isDead() || !isLinkable(*s) || (s->x != x && s->y != y))
            continue;
        const float distance = origin.distanceTo(s->getFootOrigin());
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = f.current;
        }
    }
    // The owner is tested only after the nearest post is chosen, so a closer post of another owner
    // blocks the link to an own post behind it.
    return best && getMainSquid(best)->getOwner() == getOwner() ? best : 0;
}

// Lays without looking for links already present, so a caller that may have some must run
// clearLinks first.
void Barrier::link()
{
    if (!isLinkable(*this))
        return;
    for (int d : LINK_DIRECTIONS)
        if (MainSquid* n = livePost(findNeighbour(d), getType()))
        {
            layMarkers(*this, *n);
            walkSegments(getPos(), n->getPos(), true);
        }
}

// Finds the links by repeating the neighbour search, so it must run before the posts around it
// change; a neighbour the search no longer finds keeps its markers and wall.
void Barrier::clearLinks()
{
    if (!isLinkable(*this))
        return;
    for (int d : LINK_DIRECTIONS)
    {
        MainSquid* n = livePost(findNeighbour(d), getType());
        if (!n)
            continue;
        TypeFinder f(fencemarkType);
        // Either end may have laid the link, so a marker naming this post in either role goes.
        for (f.start(spanned(getFootOrigin(), n->getFootOrigin())); f.current; f.next())
            if (fenceMarkLayer(f.current) == getSid() || fenceMarkOther(f.current) == getSid())
                getSquid(f.current)->destroySquid(pfDONT_TRANSMIT);
        walkSegments(getPos(), n->getPos(), false);
    }
}

// Takes the post out of the fence and lets its neighbours close the gap. With posts at x 10, 20
// and 30 and enough range, unlinking the middle one lets 10 and 30 find each other.
void Barrier::unlink()
{
    // Collected first, because the later steps take this post out of the world and change what a
    // search finds.
    int neighbours[4] = {};
    for (int i = 0; i < 4; ++i)
        neighbours[i] = findNeighbour(LINK_DIRECTIONS[i]);
    clearLinks();
    // Remembered before the depop, so that only a post taken out here is put back. While it is
    // out, the neighbours' searches pass over it; a dead post is skipped by findNeighbour anyway.
    const bool standing = !isDead() && isInWorld();
    if (standing)
        depop(pfDONT_TRANSMIT);
    for (int sid : neighbours)
        if (MainSquid* n = livePost(sid, getType()))
            if (Barrier* b = dynamic_cast<Barrier*>(n))
            {
                // Clearing first also removes the link that an earlier neighbour in this loop has
                // just laid to this one, so the pair ends with a single wall.
                b->clearLinks();
                b->link();
            }
    if (standing)
        pop(pfDONT_TRANSMIT);
}

void Barrier::postPop(int popFlags)
{
    // Only creation starts the animation and links the post; a pop without pfCREATE, such as the
    // one in unlink, must not lay the links again.
    if (popFlags & pfCREATE)
    {
        if (getTheme() == themeSUN)
            new RegularProcess(0, getSid(), ANIM_INTERVAL);
        link();
    }
    Damageable::postPop(popFlags);
}

float Barrier::handleMessage(int kind, int param, float interval)
{
    if (kind != 0)
        return Damageable::handleMessage(kind, param, interval);
    // A paralyzed post keeps its frame, yet the same interval is returned, so the glow can go on
    // once the flag is cleared.
    if (!(stateFlags & sfPARALYZED))
        stepFrame(1, pfANIM_DIRTY);
    return ANIM_INTERVAL;
}

void Barrier::onDestroy(int popFlags)
{
    // Runs before the base class handles the destruction, since unlink still needs the post's
    // position, owner and place in the world.
    unlink();
    Damageable::onDestroy(popFlags);
}

void FenceMark::postPop(int popFlags)
{
    stateFlags |= sfOVDRAW;
    MainSquid::postPop(popFlags);
}

// A sid that is out of range, free, dead or of another type is ignored.
void unlinkFence(int sid)
{
    if (Barrier* b = dynamic_cast<Barrier*>(livePost(sid, sunFenceType)))
        b->unlink();
}

void relinkFence(int sid)
{
    // Links already there are removed first: a healed post that kept its links would
    // otherwise lay a second wall over the first.
    if (Barrier* b = dynamic_cast<Barrier*>(livePost(sid, sunFenceType)))
    {
        b->clearLinks();
        b->link();
    }
}

// Answers where a shot first meets a link that stops it, or invalidCoord when none does or either
// squid is null. Markers only narrow the search; the hit itself is computed on the line between
// the two posts.
BoardCoord shotImpactPoint(int gunSid, int targetSid)
{
    const MainSquid* gun = getMainSquid(gunSid);
    const MainSquid* target = getMainSquid(targetSid);
    if (!gun || !target)
        return invalidCoord;
    const BoardCoord muzzle = getMuzzlePoint(gunSid);
    const BoardRect g = gun->getFootRect(0);
    const BoardRect tr = target->getFootRect(0);
    const float dx = muzzle.x - gun->x, dy = muzzle.y - gun->y;
    BoardRect area(std::min(g.x0 + dx, tr.x0), std::min(g.y0 + dy, tr.y0), std::max(g.x1 + dx, tr.x1),
                   std::max(g.y1 + dy, tr.y1));
    // Whole cells of the marker level, so a marker standing for a cell the shot crosses is found.
    area.x0 = std::floor(area.x0 / MARK_CELL) * MARK_CELL;
    area.y0 = std::floor(area.y0 / MARK_CELL) * MARK_CELL;
    // The far edge goes to the last tile of its cell: a span from 10 to 13 becomes 8 to 15.
    area.x1 = std::floor(area.x1 / MARK_CELL) * MARK_CELL + MARK_CELL - 1;
    area.y1 = std::floor(area.y1 / MARK_CELL) * MARK_CELL + MARK_CELL - 1;
    area = spanned(area.first(), area.second());

    const BoardCoord aim = target->getFootOrigin();
    // A cannon's shot is tested up to the end cannonBallEnd gives, which may differ from the
    // target's foot origin.
    const BoardCoord shotEnd = gun->getGroup() == grCANNON ? cannonBallEnd(muzzle, aim, gunSid) : aim;
    BoardCoord best = invalidCoord;
    float bestDistance = 10000.0f;
    TypeFinder f(fencemarkType);
    for (f.start(area); f.current; f.next())
    {
        const MainSquid* mark = getMainSquid(f.current);
        const MainSquid* a = getMainSquid(fenceMarkLayer(f.current));
        const MainSquid* b = getMainSquid(fenceMarkOther(f.current));
        // A marker can name a post whose squid has been freed; such a link has no usable ends.
        if (!mark || !a || !b || a->isFree() || b->isFree())
            continue;
        // Links of the gun's own side let the shot through unless friendly fire is on.
        if (!shootMyFriends && alliedOwners(gun->getOwner(), mark->getOwner()))
            continue;
        const BoardCoord hit = lineIntersection(muzzle, shotEnd, linkEnd(*a, *b), linkEnd(*b, *a));
        if (!hit.isValid())
            continue;
        const float distance = muzzle.distanceTo(hit);
        // Several markers of one link yield the same point, which the strict comparison leaves
        // unchanged; among different links the one nearest the muzzle wins.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = hit;
        }
    }
    return best;
}

void registerBarrierClasses()
{
    // The casts to Barrier in unlink, unlinkFence and relinkFence depend on this: posts built as
    // another class would be passed over silently.
    setSquidFactory(sunFenceType, &buildSquidClass<Barrier>);
    setSquidFactory(fencemarkType, &buildSquidClass<FenceMark>);
}
