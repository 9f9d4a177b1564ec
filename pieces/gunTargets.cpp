/// @file The reach rules of guns and their target searches: the filter every search
/// applies, the archer's circle and arc, the cannon's line of fire, the best target of
/// a gun, and the guns a new blocker would stop.
#include "pieces/GunProcess.h"

#include "core/debugFlags.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "display/ShapeTable.h"
#include "net/Player.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"
#include "world/unit.h"
#include "pieces/missile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Degrees on each side of the centre, so an arc spans 60 degrees, and arcs centred on 0 and 90
// leave the angles between 30 and 60 uncovered.
constexpr int ARC_HALF_WIDTH = 30;
// Added to a squared distance, not to a distance: a flyer beats a ground target unless its own
// squared distance is 1000 or more greater, about 31.6 tiles when the ground target is at zero.
constexpr float GROUND_PENALTY = 1000.0f;
constexpr float CANNON_REACH_MARGIN = 10.0f;
constexpr float ARCHER_REACH_MARGIN = 3.0f;
constexpr int THREAT_LIST = 20;

// The remainder keeps the sign of its left operand, so -30 stays -30 after the first step and
// becomes 330 in the second.
int wrapDegrees(int a)
{
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// An owner outside the player range, or without a player object, is allied with nobody, so callers
// treat its pieces as enemies.
bool allied(int owner, int other)
{
    const Player* p = owner >= 0 && owner < MAX_PLAYERS ? getPlayer(owner) : nullptr;
    return p && p->isAlly(other);
}

/// Whether two rectangles meet, edges included.
bool meets(const BoardRect& a, const BoardRect& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The root is left out because scores are only compared with each other or with squared ranges.
float squared(const BoardCoord& a, const BoardCoord& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

/// The squared distance from a point to the midpoint of the footprint edge facing it.
float edgeScore(const BoardCoord& from, const MainSquid& m)
{
    return squared(from, m.getFootRect(0).edgeFacing(from, 1));
}

/// The search square of half-width r around p, out to whole tiles.
struct TileBox
{
    int x1, y1, x2, y2;
};

// Rounding outward keeps partly covered tiles: a centre at 5.5 with a half-width of 3 searches 2
// to 9. The box is therefore only a first sieve, and callers still test the real distance.
TileBox boxAround(const BoardCoord& p, float r)
{
    return {static_cast<int>(std::floor(p.x - r)), static_cast<int>(std::floor(p.y - r)),
            static_cast<int>(std::ceil(p.x + r)), static_cast<int>(std::ceil(p.y + r))};
}

TileBox boxOf(const BoardRect& r)
{
    return {static_cast<int>(std::floor(r.x0)), static_cast<int>(std::floor(r.y0)), static_cast<int>(std::ceil(r.x1)),
            static_cast<int>(std::ceil(r.y1))};
}

/// Calls f(sid, squid) for every squid above the islands and bridges in the box.
template <class F>
void forEachAbove(const TileBox& b, F&& f)
{
    SquidFinder finder;
    finder.skipLevel0 = true;
    for (int ok = finder.init(b.x1, b.y1, b.x2, b.y2); ok; ok = finder.next())
        if (MainSquid* m = getMainSquid(finder.current); m && !m->isDead() && !m->isFree())
            f(finder.current, *m);
}

bool archerReach(const ShotQuery& q, const MainSquid& m)
{
    const BoardRect r = m.getFootRect(0);
    // Range runs from the middle of the gun's foot to the target's footprint, and a target exactly
    // at the range is out.
    if (!(q.footOrigin.distanceToRect(r.x0, r.y0, r.x1, r.y1) < getType(q.typeNum)->range))
        return false;
    // Only the wind archer is limited to an arc; the other archers reach all round.
    if (q.typeNum != windArcherType)
        return true;
    // The arc is tested against the target's foot origin alone, so a footprint that merely pokes
    // into the arc does not count.
    return windArcherArc(q.direction).contains(q.footOrigin.angleTo(m.getFootOrigin()));
}

// The bearing to the target picks the single line to test. A diagonal bearing, or one this cannon
// cannot fire along, yields the invalid rectangle and so no reach.
bool cannonReach(const ShotQuery& q, const MainSquid& m)
{
    const int d = q.footOrigin.directionTo(m.getFootOrigin(), true);
    const BoardRect line = cannonLineOfFire(q, d);
    return !line.isMarkedInvalid() && meets(line, m.getFootRect(0));
}

/// The assertions both searches make of the asking player.
void checkAsker(int playerId)
{
    const Player* p = playerId >= 0 && playerId < MAX_PLAYERS ? getPlayer(playerId) : nullptr;
    if (!MX_ASSERT_TEXT(p != nullptr, "player"))
        return;
    // A player has to count as its own ally, since allied() is what keeps a gun from choosing its
    // owner's pieces.
    if (!shootMyFriends)
        MX_ASSERT_TEXT(p->isAlly(playerId), "player->isAlly(playerId)");
}

void showTarget(int sid)
{
    if (drawFireRects && sid)
        getMainSquid(sid)->getFootRect(0).toScreenRect();
}

/// The largest range of the types of a group.
float largestRange(int group)
{
    float most = 0.0f;
    for (int n = firstObjectType; n < numTypes; ++n)
        if (getType(n)->group == group)
            most = std::max(most, getType(n)->range);
    return most;
}

} // namespace

bool cannonFiresToward(int typeNum, int facing, int direction)
{
    // Directions count in steps of 45 degrees and cannons fire along the four even ones. Rejecting
    // everything else here also keeps cannonLineOfFire from indexing the offset tables out of
    // bounds.
    if (direction < 0 || direction > 6 || direction % 2 != 0)
        return false;
    // Rain and thunder cannons fire only the way they face; cannons of other themes fire along all
    // four lines.
    const int theme = getType(typeNum)->theme;
    if (theme == themeRAIN || theme == themeTHUNDER)
        return direction == facing;
    return true;
}

// Direction 2 gives 60 and 120, while direction 0 gives 330 and 30, so the first bound may be the
// larger one.
FiringArc windArcherArc(int direction)
{
    const int centre = direction * 45;
    return FiringArc{wrapDegrees(centre - ARC_HALF_WIDTH), wrapDegrees(centre + ARC_HALF_WIDTH)};
}

// Bounds more than 180 apart mean that the arc crosses north. For 330 and 30 the difference is
// 300, so 350 and 10 are inside and 180 is outside. Both ends belong to the arc, and the angle is
// expected between 0 and 360.
bool FiringArc::contains(float angle) const
{
    const float low = static_cast<float>(std::min(first, second));
    const float high = static_cast<float>(std::max(first, second));
    if (high - low > 180.0f)
        return angle <= low || angle >= high;
    return low <= angle && angle <= high;
}

// Takes the orientation of the asked direction, not the gun's current frame, so a line can be
// tested before the gun has turned to it.
BoardCoord cannonMuzzle(int typeNum, const BoardCoord& pos, int direction)
{
    return movedByFrame(pos, getType(typeNum), orientationForRotation(typeNum, direction));
}

ShotQuery ShotQuery::at(float x, float y, int typeNum, int direction, int owner, int frame)
{
    const RiftType* t = getType(typeNum);
    ShotQuery q;
    q.pos = BoardCoord(x, y);
    // The position is the high corner of the footprint, so half the foot is taken off to reach the
    // middle: a 2 by 2 foot at (10, 10) is centred on (9, 9).
    q.footOrigin = BoardCoord(x - t->footX / 2.0f, y - t->footY / 2.0f);
    q.typeNum = typeNum;
    q.direction = direction;
    q.owner = owner;
    q.frame = frame;
    return q;
}

// Copies the gun's present state, so the query goes stale once the gun turns or changes owner. The
// sid must name an existing squid.
ShotQuery ShotQuery::of(int gunSid)
{
    const MainSquid& g = *getMainSquid(gunSid);
    return at(g.x, g.y, g.getType(), g.getDirection(), g.getOwner(), g.getFrame());
}

BoardRect cannonLineOfFire(const ShotQuery& q, int d)
{
    if (!cannonFiresToward(q.typeNum, q.direction, d))
        return BoardRect{};
    const BoardCoord muzzle = cannonMuzzle(q.typeNum, q.pos, d);
    const float range = getType(q.typeNum)->range;
    BoardCoord far(muzzle.x + range * DIRECTION_OFFSET_X[d], muzzle.y + range * DIRECTION_OFFSET_Y[d]);
    far.clampToBoard();
    // A muzzle beyond the board edge is replaced by the clamped far end, which shrinks the line to
    // that point before the widening below.
    const BoardCoord near = muzzle.isValid() ? muzzle : far;
    BoardRect r(std::min(near.x, far.x), std::min(near.y, far.y), std::max(near.x, far.x), std::max(near.y, far.y));
    // A straight line has next to no thickness across its direction, so it is pushed outward
    // before being compared with footprints.
    if (r.width() < 2.0f || r.height() < 2.0f)
        r.snapOutward();
    return r;
}

bool isValidTarget(const ShotQuery& q, int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return false;
    MainSquid* m = getMainSquid(sid);
    // Client sids belong to one machine alone, so they cannot serve as targets.
    if (!m || m->isFree() || m->isDead() || !m->hasHitPoints() || isClientSid(sid))
        return false;
    if (!shootMyFriends && allied(q.owner, m->getOwner()))
        return false;
    if (m->isAbstract() || (m->stateFlags & sfINVISIBLE))
        return false;
    // A priest down to its last hit point is left alone.
    if ((m->getGenus() & gPRIEST) && m->getHitPoints() <= 1)
        return false;
    // The query carries no sid of the asking gun, so an identical position is what keeps a gun
    // from picking itself.
    if (m->x == q.pos.x && m->y == q.pos.y)
        return false;
    switch (getType(q.typeNum)->group)
    {
    case grARCHER:
        return archerReach(q, *m);
    case grCANNON:
        return cannonReach(q, *m);
    // Other groups have no reach rule here; their callers must limit the distance themselves, as
    // findNearestTarget does with its starting score.
    default:
        return true;
    }
}

// Lower is better: a flyer 10 tiles away scores 100, and a ground target 1 tile away scores 1001.
// The sid must already be known to exist.
float archerScore(const BoardCoord& footOrigin, int sid)
{
    const MainSquid& m = *getMainSquid(sid);
    return edgeScore(footOrigin, m) + ((m.getGenus() & gFLYER) ? 0.0f : GROUND_PENALTY);
}

// Answers 0 when nothing qualifies. On equal scores the squid met first stays, because only a
// strictly lower score replaces it.
int findTarget(float x, float y, int typeNum, int direction, int playerId)
{
    checkAsker(playerId);
    const RiftType* t = getType(typeNum);
    const ShotQuery q = ShotQuery::at(x, y, typeNum, direction, playerId, orientationForRotation(typeNum, direction));
    int best = 0;
    if (t->group == grARCHER)
    {
        float bestScore = 1e13f;
        forEachAbove(boxAround(q.footOrigin, t->range), [&](int sid, MainSquid& m) {
            if (!(m.getTypeFlags() & TYPE_FLAG_HAS_HIT_POINTS))
                return;
            // The thunder archer shoots at nothing but flyers and balloons.
            if (typeNum == thunderArcherType && !(m.getGenus() & (gFLYER | gBALLOON)))
                return;
            if (!isValidTarget(q, sid) || !archerReach(q, m))
                return;
            const float score = archerScore(q.footOrigin, sid);
            if (score < bestScore)
            {
                bestScore = score;
                best = sid;
            }
        });
    }
    else
    {
        MX_ASSERT_TEXT(t->group == grCANNON, "group == grCANNON");
        // The starting score is also a limit: a range of 8 gives 128, so an edge midpoint about
        // 11.3 tiles or more from the foot origin is never chosen.
        float bestScore = 2.0f * t->range * t->range;
        for (int d = 0; d < 8; d += 2)
        {
            const BoardRect line = cannonLineOfFire(q, d);
            if (line.isMarkedInvalid())
                continue;
            if (drawFireRects)
                line.toScreenRect();
            // The box is rounded out to whole tiles, so it can hold squids beside the line;
            // isValidTarget tests each against the line for its own bearing.
            forEachAbove(boxOf(line), [&](int sid, MainSquid& m) {
                if (!isValidTarget(q, sid))
                    return;
                const float score = edgeScore(q.footOrigin, m);
                if (score < bestScore)
                {
                    bestScore = score;
                    best = sid;
                }
            });
        }
    }
    showTarget(best);
    return best;
}

int findNearestTarget(float x, float y, int typeNum, int playerId)
{
    checkAsker(playerId);
    const RiftType* t = getType(typeNum);
    const ShotQuery q = ShotQuery::at(x, y, typeNum, 0, playerId, 0);
    int best = 0;
    // Starting at the squared range cuts the corners off the search box: with a range of 10, an
    // edge midpoint 9 tiles off on both axes scores 162 and loses to 100.
    float bestScore = t->range * t->range;
    forEachAbove(boxAround(q.footOrigin, t->range), [&](int sid, MainSquid& m) {
        const uint32_t genus = m.getGenus();
        if (!(m.getTypeFlags() & TYPE_FLAG_HAS_HIT_POINTS) || (genus & (gFLYER | gBALLOON)))
            return;
        // Walkers that have a dependFormType child are passed over, and the sun aviary passes over
        // all walkers.
        if ((genus & gWALKER) && (findChildOfType(sid, dependFormType, 0, false) || typeNum == sunAviaryType))
            return;
        if (!isValidTarget(q, sid))
            return;
        const float score = edgeScore(q.footOrigin, m);
        if (score < bestScore)
        {
            bestScore = score;
            best = sid;
        }
    });
    return best;
}

// Appends to the list from the count passed in, so the caller must set it to zero first. Guns
// beyond the capacity are dropped without notice.
void findThreateningGuns(int playerId, float x, float y, int* sids, int capacity, int* count)
{
    int fx = 0, fy = 0;
    getType(sunBlockerType)->getFoot(1, fx, fy);
    // The given point is the blocker's high corner: a foot 2 wide at 10 starts at 9.
    BoardCoord near(x + 1 - fx, y + 1 - fy);
    near.clampToBoard();
    const BoardRect blocker(near.x, near.y, x, y);
    const BoardCoord c = blocker.centre();
    auto enemy = [&](const MainSquid& g) { return shootMyFriends || !allied(playerId, g.getOwner()); };
    auto add = [&](int sid) {
        if (*count < capacity)
            sids[(*count)++] = sid;
    };

    const float archerReachTiles = maxArcherReach();
    forEachAbove(boxAround(c, archerReachTiles), [&](int sid, MainSquid& g) {
        if (g.getGroup() != grARCHER || g.isAbstract() || !enemy(g))
            return;
        const BoardCoord origin = g.getFootOrigin();
        if (origin.distanceTo(c) > archerReachTiles)
            return;
        const GunProcess* gun = gunProcessOfGun(sid);
        const int t = gun ? gun->target() : 0;
        MainSquid* target = t > 0 && t < numSquids ? getMainSquid(t) : nullptr;
        // A gun without a target counts as aiming infinitely far away.
        const float score = target && !target->isFree() ? archerScore(origin, t) : std::numeric_limits<float>::max();
        if (!target || target->isFree() || !(score > squared(c, origin)))
            return;
        // Being nearer than the target is not enough for an archer; the blocker must also lie
        // across the path from the muzzle to the target.
        if (blocker.intersectSegment(getMuzzlePoint(sid), target->getPos()))
            add(sid);
    });

    const float cannonReachTiles = maxCannonReach();
    for (int d = 0; d < 8; d += 2)
    {
        const BoardCoord far(c.x + cannonReachTiles * DIRECTION_OFFSET_X[d], c.y + cannonReachTiles * DIRECTION_OFFSET_Y[d]);
        const BoardRect area(std::min(blocker.x0, far.x), std::min(blocker.y0, far.y), std::max(blocker.x1, far.x),
                         std::max(blocker.y1, far.y));
        // Each pass covers the strip from the blocker outward in one direction and keeps cannons
        // facing back along it: for direction 6 they must face (6 + 4) % 8 = 2. A cannon faces one
        // way, so it can match in one pass only.
        forEachAbove(boxOf(area), [&](int sid, MainSquid& g) {
            if (g.getGroup() != grCANNON || g.isAbstract() || !enemy(g) || g.getDirection() != (d + 4) % 8)
                return;
            const GunProcess* gun = gunProcessOfGun(sid);
            if (!gun)
                return;
            const BoardCoord origin = g.getFootOrigin();
            const int t = gun->target();
            MainSquid* target = t > 0 && t < numSquids ? getMainSquid(t) : nullptr;
            const float score =
                target && !target->isFree() ? edgeScore(origin, *target) : std::numeric_limits<float>::max();
            // A cannon without a live target has the largest possible score and is therefore
            // always added; otherwise the blocker must be nearer than its target.
            if (score > squared(origin, c))
                add(sid);
        });
    }
}

// Acts on the game server only. It turns the guns found, at most THREAT_LIST of them, from their
// present targets to the blocker.
void drawFireToBlocker(int blockerSid)
{
    MainSquid* blocker = boss ? getMainSquid(blockerSid) : nullptr;
    if (!blocker || blocker->isFree() || blocker->isDead())
        return;
    int sids[THREAT_LIST];
    int count = 0;
    findThreateningGuns(blocker->getOwner(), blocker->x, blocker->y, sids, THREAT_LIST, &count);
    for (int i = 0; i < count; ++i)
        if (GunProcess* gun = gunProcessOfGun(sids[i]))
            gun->setTarget(blockerSid);
}

// The margin widens the search beyond the longest range of the group, since it is measured from
// the blocker's centre and not from a gun: a longest range of 12 searches 22 tiles.
float maxCannonReach()
{
    return largestRange(grCANNON) + CANNON_REACH_MARGIN;
}

float maxArcherReach()
{
    return largestRange(grARCHER) + ARCHER_REACH_MARGIN;
}
