/// @file The connection finder and the bridge connection count.
#include "world/connection.h"

#include "core/IntList.h"
#include "core/mxassert.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

namespace
{

// Finds the squids that connect to a piece, by an area search or by a walk over the sid grid
// around it. The init methods store the piece's type, frame, foot rectangle and corner; start then
// picks the way by the flags, and next goes on in the same one. accept applies the remaining flags
// and the connection test to a candidate. An init has to come before next, as the loop in
// countBridgeConnections shows.
int tile(float v)
{
    return static_cast<int>(v);
}

bool insideInclusive(const BoardRect& r, float x, float y)
{
    return r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1;
}

} // namespace

int ConnectionFinder::initForSquid(int sid, int flags)
{
    MainSquid* s = getMainSquid(sid);
    if (!MX_ASSERT_TEXT(s && s->isValid(), "s.isValid()"))
    {
        current = 0;
        return 0;
    }
    // Type and frame are copied, so a later change of the squid's frame does not alter the
    // connection test of a running search.
    typeNum_ = s->typeNum;
    frame_ = s->frame;
    flags_ = flags;
    rect_ = s->getFootRect(0);
    origin_ = s->getFootOrigin();
    return start();
}

int ConnectionFinder::initForType(const BoardCoord& point, int rotation, int typeNum, int frame, int flags)
{
    (void)rotation; // footprints do not turn; the frame carries the orientation
    const RiftType& type = *::getType(typeNum);
    typeNum_ = typeNum;
    frame_ = frame;
    flags_ = flags;
    rect_ = type.getFootRect(point, 0);
    // The corner lies half a foot from the point: a foot of 3 around 10 starts at 8.5.
    origin_ = BoardCoord(point.x - type.footX / 2.0f, point.y - type.footY / 2.0f);
    return start();
}

int ConnectionFinder::initForCanon(const CanonDecoder& cd, int flags)
{
    if (!MX_ASSERT_TEXT(cd.isValid(), "cd->isValid()"))
    {
        current = 0;
        return 0;
    }
    typeNum_ = cd.getType();
    frame_ = cd.getFrame();
    flags_ = flags;
    rect_ = cd.getBounds();
    origin_ = cd.getCellCorner();
    return start();
}

int ConnectionFinder::start()
{
    current = 0;
    const int x0 = tile(rect_.x0), y0 = tile(rect_.y0), x1 = tile(rect_.x1), y1 = tile(rect_.y1);
    if (Spot::andRect(x0, y0, x1, y1) & spotSTRUCTURE_INNER)
    {
        // Set even for an area search, so that a later next takes the walk and ends at once
        // instead of continuing an area that was not set up.
        flags_ |= cfBORDER_WALK; // an empty walk: nothing is found
        walkY_ = 0;
        walkY1_ = -1;
        return 0;
    }
    if (!(flags_ & cfBORDER_WALK))
        return init(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    walkX0_ = x0 - 1;
    walkY0_ = y0 - 1;
    walkX1_ = x1 + 1;
    walkY1_ = y1 + 1;
    walkX_ = walkX0_;
    walkY_ = walkY0_;
    returnedCount_ = 0;
    return walkNext();
}

int ConnectionFinder::next()
{
    return (flags_ & cfBORDER_WALK) ? walkNext() : nextInArea();
}

bool ConnectionFinder::returnedBefore(int sid) const
{
    for (int k = 0; k < returnedCount_; ++k)
        if (returned_[k] == sid)
            return true;
    return false;
}

int ConnectionFinder::walkNext()
{
    while (walkY_ <= walkY1_)
    {
        if (walkX_ > walkX1_)
        {
            walkX_ = walkX0_;
            ++walkY_;
            continue;
        }
        const int x = walkX_++;
        const int y = walkY_;
        if ((x == walkX0_ || x == walkX1_) && (y == walkY0_ || y == walkY1_))
            continue; // corners touch the piece only diagonally
        const int sid = getGridSid(x, y);
        if (sid == 0)
            continue;
        Squid& s = *getSquid(sid);
        // The walk also crosses the piece's own tiles, so squids positioned inside its rectangle
        // are passed over. A neighbour covering several tiles turns up repeatedly, hence
        // returnedBefore.
        if (insideInclusive(rect_, s.x, s.y) || returnedBefore(sid) || !accept(s))
            continue;
        if (!MX_ASSERT_TEXT(returnedCount_ < MAX_RETURNED, "returned sids fit the list"))
            break;
        returned_[returnedCount_++] = static_cast<uint16_t>(sid);
        current = sid;
        return 1;
    }
    // Placed behind the last row so that further calls of next keep returning 0, also after a full
    // list ended the walk early.
    walkY_ = walkY1_ + 1;
    current = 0;
    return 0;
}

int ConnectionFinder::accept(Squid& squid)
{
    MainSquid* candidate = squid.asMainSquid();
    if (!candidate)
        return 0;
    const RiftType& type = *candidate->getRiftType();
    if (!(flags_ & cfANY_SQUID) && !(type.typeFlags & TYPE_FLAG_SURFACE))
        return 0;
    // The searched area is a tile wider than the piece on each side, so a squid in it need not
    // touch the piece; the walk looks at adjacent tiles and skips this.
    if (!(flags_ & cfBORDER_WALK) && !candidate->getFootRect(0).touches(rect_))
        return 0;
    if (!(flags_ & cfNO_CONNECTION_TEST))
    {
        const int direction = candidate->getFootOrigin().directionTo(origin_, true);
        if (!canConnect(candidate->typeNum, candidate->frame, typeNum_, frame_, direction))
            return 0;
    }
    if (candidate->isDead() || ((flags_ & cfSKIP_ABSTRACT) && candidate->isAbstract()))
        return 0;
    // The spot byte of the squid's own tile, rounded up, read as (x, y).
    return (Spot::get(tile(candidate->x + 0.9999f), tile(candidate->y + 0.9999f)) & spotSTRUCTURE_INNER) ? 0 : 1;
}

int countBridgeConnections(int sid, IntList* list)
{
    Squid& s = *getSquid(sid);
    if (!s.isValid() || !(s.getGenus() & gBRIDGE))
        return 0;
    ConnectionFinder finder;
    int count = 0;
    for (int found = finder.initForSquid(sid, cfBORDER_WALK); found; found = finder.next())
    {
        // Counted before the room is checked: with 12 neighbours and a capacity of 10, the result
        // is 12 while an initially empty list gets 10.
        ++count;
        if (list && list->count < list->capacity)
            list->add(finder.current);
    }
    return count;
}
