/// @file The missile process: launch from the gun's muzzle toward the aim, the flight
/// swept against the target's picture each frame, the hit with its effect, sound and
/// damage, and the ice shard's bounce to a neighbour.
#include "pieces/missile.h"

#include "core/InputEvent.h"
#include "core/Kernel.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/random.h"
#include "display/ShapeTable.h"
#include "display/effectSquids.h"
#include "display/effects.h"
#include "display/sound.h"
#include "pieces/gunAnims.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr float DODGE_CHANCE = 800.0f;       ///< in 1000
constexpr float ORPHAN_DAMAGE_SHARE = 0.6f;  ///< of the rain cannon's rate, when the gun is gone
constexpr int BOUNCE_ROLL = 20;              ///< randomRange(0, 99) at or above it bounces
constexpr float BOUNCE_TURN_LOW = 30.0f;
constexpr float BOUNCE_TURN_HIGH = 150.0f;
constexpr float BOUNCE_REACH = 1.0f; ///< tiles around the bounce point
constexpr float SPLASH_SPEED = 0.02f;
constexpr int SPLASH_ANIM = 2;
constexpr float PI_F = 3.14159265f;

// Sid 0 stands for no squid, and the range check comes before the table lookup, so a stale or
// empty sid can be passed in.
bool isLiveSquid(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return false;
    const Squid& s = *getSquid(sid);
    return !s.isFree() && !s.isDead();
}

/// A type of the world (not a form, inside the table).
bool isWorldType(int typeNum)
{
    return typeNum >= firstObjectType && typeNum < numTypes;
}

float distance(const BoardCoord& a, const BoardCoord& b)
{
    return a.distanceTo(b);
}

void playTypeSound(const BoardCoord& at, int typeNum, int slot)
{
    if (Sound* s = getType(typeNum)->sounds[slot])
        playSoundRecordAt(at.x, at.y, s, 0, 0);
}

} // namespace

// A frame without a header adds no secondary point; the type's shape offset is still taken off.
BoardCoord movedByFrame(BoardCoord p, const RiftType* t, int frame)
{
    FrameHeader h;
    if (t->getFrameHeader(frame, h))
        p.addPixelOffset(h.wx, h.wy);
    p.addPixelOffset(static_cast<float>(-t->hotFootX), static_cast<float>(-t->hotFootY));
    return p;
}

BoardCoord getMuzzlePoint(int sid)
{
    const MainSquid* m = getMainSquid(sid);
    if (!m)
        return invalidCoord;
    return movedByFrame(m->getPos(), m->getRiftType(), m->getFrame());
}

// The result keeps one coordinate of start, so the ball flies straight along an axis: facing 2
// from (10, 10) toward (14, 11) ends at (14, 10). Without a live gun record the target's direction
// stands in for the facing.
BoardCoord cannonBallEnd(const BoardCoord& start, const BoardCoord& target, int gunSid)
{
    const MainSquid* g = getMainSquid(gunSid);
    const int d = start.directionTo(target, true);
    int facing = d;
    if (g && g->getType() == sunCannonType)
    {
        // The target's own direction is tried first, so it wins whenever the gun's frame fits it.
        // If no candidate fits, facing stays -1 and the function ends at the assertion with the
        // invalid coordinate.
        const int order[5] = {d, 0, 2, 4, 6};
        facing = -1;
        for (int candidate : order)
            if (facesDirection(candidate, g->getFrame()))
            {
                facing = candidate;
                break;
            }
    }
    else if (g)
        facing = g->getDirection();
    BoardCoord to = target;
    if (facing != d && facing >= 0 && facing < 8)
    {
        // The gun does not face the target, so the target's distance means nothing here and the
        // ball goes out to the gun's range instead, cut off at the board's edge.
        const float range = g ? g->getRiftType()->range : 0.0f;
        to = BoardCoord(start.x + range * DIRECTION_OFFSET_X[facing], start.y + range * DIRECTION_OFFSET_Y[facing]);
        to.clampToBoard();
    }
    if (facing == 0 || facing == 4)
        return BoardCoord(start.x, to.y);
    if (facing == 2 || facing == 6)
        return BoardCoord(to.x, start.y);
    MX_ASSERT_TEXT(false, "a cannon ball along one of the four directions");
    return invalidCoord;
}

// Sets the flight's start, aim and times, then creates the missile squid and attaches this process
// to it. For a bounce the gun argument is the sid of the earlier missile, so the owner is copied
// from that missile and gunType is its type.
MissileProcess::MissileProcess(int gun, int target, float missileSpeed, int type, int trailType, float targetX,
                               float targetY, float impactX, float impactY, int bounced, float startX, float startY)
    : ricochet(bounced != 0), gunSid(gun), targetSid(target), missileType(type), speed(missileSpeed)
{
    MainSquid* g = isLiveSquid(gun) ? getMainSquid(gun) : nullptr;
    gunType = g ? g->getType() : 0;
    const BoardCoord given(startX, startY);
    if (given.isValid())
    {
        MX_ASSERT_TEXT(ricochet, "a start point only for a bounce");
        start = given;
    }
    else if (g)
    {
        BoardCoord launch = g->getPos();
        if (Unit* unit = dynamic_cast<Unit*>(g))
            unit->getLocation(launch);
        start = !ricochet && gunType != sunArcherType ? movedByFrame(launch, g->getRiftType(), g->getFrame()) : launch;
    }
    // The range is measured from this point in arrived, not from the muzzle where the flight
    // begins.
    gunFootOrigin = g ? g->getFootOrigin() : start;

    const MainSquid* t = target > 0 && target < numSquids ? getMainSquid(target) : nullptr;
    const int targetType = t ? t->getType() : 0;
    // The aim is the middle of the target's foot: a target at (20, 20) with a 3 x 3 foot gives
    // (18.5, 18.5). The 3 x 3 default serves when there is no target or its type is not of the
    // world.
    int footX = 3, footY = 3;
    if (isWorldType(targetType))
        getType(targetType)->getFoot(1, footX, footY);
    const BoardCoord targetPos(targetX, targetY);
    MX_ASSERT_TEXT(targetPos.isValid(), "targetPos.isValid()");
    aim = BoardCoord(targetX - footX / 2.0f, targetY - footY / 2.0f);
    const bool cannon = gunType && getType(gunType)->group == grCANNON;
    const BoardCoord impact(impactX, impactY);
    if (ricochet)
        end = targetPos;
    else if (!impact.isValid())
    {
        end = targetPos;
        if (cannon)
            aim = cannonBallEnd(start, aim, gun);
    }
    else
    {
        if (cannon)
            aim = cannonBallEnd(start, impact, gun);
        blocked = true;
        end = impact;
    }
    // Both ends are clamped before the span is measured, so the flight time fits the path really
    // flown.
    aim.clampToBoard();
    start.clampToBoard();
    MX_ASSERT_TEXT(g || isLiveSquid(target), "gun or target");
    const float span = distance(start, aim);
    MX_ASSERT_TEXT(span >= 0.0f && span < 256.0f, "0 <= distance < 256");
    launchTime = frameNow;
    // A span of 12 at speed 24 arrives 0.5 after launch. With speed 0 arrival equals launch, which
    // tick takes as a flight already over.
    arrivalTime = frameNow + (speed > 0.0f ? span / speed : 0.0);

    MainSquid* missile = nullptr;
    if (Squid* s = createSquid(type, allocCLIENT))
        missile = s->asMainSquid();
    if (!missile)
    {
        // No sid for the missile: nothing flies, and the kernel deletes this object.
        discardProcess(this);
        return;
    }
    const RiftType* mt = getType(type);
    if (mt->orientations > 0)
        missile->frame = static_cast<uint8_t>(
            type == sunDiscType ? 1 : frameForHeading(start, aim, mt->orientations, mt->numFrames));
    missile->setOwner(g ? g->getOwner() : 0);
    // The gun's own fire sound goes first; the missile type's is used only when the gun is gone or
    // has none.
    if (gunType && getType(gunType)->sounds[fireSound])
        playTypeSound(start, gunType, fireSound);
    else
        playTypeSound(start, type, fireSound);
    missile->popTo(start.x, start.y, pfCREATE | pfCLIENT_POP);
    const int missileSid = missile->getSid();
    // The trail is attached to the missile's sid, so the missile must exist and stand on the board
    // before the factory runs.
    if (trailType)
        if (ProcessFactory factory = getType(trailType)->processFactory)
            factory(missileSid, 0);
    initProcess(missileProcessType, missileSid, 0, pfCLIENT_POP);
}

// The rectangle is placed at end, which is fixed at launch, so a target that walks on is not
// followed. A blocked shot tests a one-tile box instead, whose far corner is the aim: (12, 8)
// gives (11, 7) to (12, 8). A target type outside the world borrows the sun cannon's art.
void MissileProcess::updateHitRect()
{
    if (!isLiveSquid(targetSid))
        return;
    if (blocked)
    {
        hitRect = BoardRect(aim.x - 1.0f, aim.y - 1.0f, aim.x, aim.y);
        return;
    }
    const int type = getSquid(targetSid)->getType();
    hitRect = getType(isWorldType(type) ? type : sunCannonType)->getArtRect(end);
}

// Tells when a missile that has hit nothing gives up. A gun of range 10 lets its shot go beyond 14
// tiles from its foot origin, or 20 for the thunder cannon; a blocked shot is measured against the
// aim, and a bounce from its own start with no margin.
bool MissileProcess::arrived(const BoardCoord& pos) const
{
    const float margin = ricochet ? 0.0f : (missileType == thunderCannonMissileType ? 10.0f : 4.0f);
    if (ricochet)
        return distance(start, pos) > getType(missileType)->range + margin;
    if (blocked)
        return distance(gunFootOrigin, pos) > distance(gunFootOrigin, aim) + margin;
    const float range = gunType ? getType(gunType)->range : 0.0f;
    return distance(gunFootOrigin, pos) > range + margin;
}

void MissileProcess::tick()
{
    MainSquid* missile = getMainSquid(attachToSid);
    if (!missile || missile->isFree() || missile->isDead())
        return;
    const double total = arrivalTime - launchTime;
    BoardCoord pos = aim;
    // A flight of no length has arrived at once; its hit is tested now.
    if (total > 0.0)
    {
        // f is the share of the flight still ahead: from x 10 to 20 with 0.75 left, x is 12.5.
        // After arrivalTime it turns negative and the missile flies on past the aim, x 22 at -0.2,
        // until it hits or arrived ends it.
        const float f = static_cast<float>((arrivalTime - frameNow) / total);
        pos = BoardCoord(aim.x - (aim.x - start.x) * f, aim.y - (aim.y - start.y) * f);
    }
    // Flying past the aim can carry the missile off the board; it then ends without settle, so
    // with no damage and no splash.
    if (!pos.isValid())
    {
        missile->destroySquid(pfCLIENT_POP);
        return;
    }
    if (!missile->isVoid())
        missile->depop(pfCLIENT_POP);
    missile->popTo(pos.x, pos.y, pfCLIENT_POP);
    updateHitRect();

    bool hit = false;
    // The first frame of an ordinary flight has no earlier point and tests no hit. A flight of no
    // length has just this frame, so it is tested against its own position.
    const BoardCoord from = previous.isValid() ? previous : (total <= 0.0 ? pos : invalidCoord);
    if (from.isValid() && !dodged && isLiveSquid(targetSid))
    {
        BoardCoord a = from, b = pos;
        a.clampToBoard();
        b.clampToBoard();
        // The box spans the whole step since the last frame, so a fast missile cannot jump over a
        // thin target between two frames. Moving from (10, 10) to (13, 12) touches any rectangle
        // overlapping that box, edges included.
        const BoardRect swept(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        const bool invisible = getSquid(targetSid)->stateFlags & sfINVISIBLE;
        hit = !invisible && swept.x0 <= hitRect.x1 && hitRect.x0 <= swept.x1 && swept.y0 <= hitRect.y1 &&
              hitRect.y0 <= swept.y1;
        if (drawFireRects && ((isLiveSquid(gunSid) && getSquid(gunSid)->isSelected()) || getSquid(targetSid)->isSelected()))
        {
            swept.toScreenRect();
            hitRect.toScreenRect();
        }
    }
    if (hit)
    {
        // A balloon rolls once per missile: 800 in 1000 dodge, and dodged then switches off the
        // hit test for the rest of the flight. Rolling again each frame would make a hit far
        // likelier.
        if (getSquid(targetSid)->getType() == rainBalloonType && randomFloat(0.0f, 1000.0f) < DODGE_CHANCE)
        {
            dodged = true;
            hit = false;
        }
        else
            onHit(pos);
    }
    const BoardCoord here = pos;
    // previous is moved on only after onHit, which needs the old point. settle comes last because
    // it destroys the missile.
    previous = pos;
    if (hit || arrived(here) || total <= 0.0)
        settle(hit, here);
}

void MissileProcess::onHit(const BoardCoord& pos)
{
    // The effect sits halfway along the last step: from (10, 4) to (12, 6) it appears at (11, 5).
    const BoardCoord at((previous.isValid() ? previous.x : pos.x) / 2.0f + pos.x / 2.0f,
                        (previous.isValid() ? previous.y : pos.y) / 2.0f + pos.y / 2.0f);
    if (targetSid && !getSquid(targetSid)->isFree())
    {
        if (blocked || missileType == rainCannonMissileType)
            spawnAnim(at.x, at.y, SPLASH_ANIM, SPLASH_SPEED);
        else
            kaboomAt(at.x, at.y);
        if (blocked)
            playTypeSound(at, sunFenceType, impactSound);
        else if (missileType == rainCannonMissileType)
        {
            char name[32];
            // The integer division turns the roll into a file number from 1 to 5; 3700 gives
            // iceCannonImpact3.wav.
            std::snprintf(name, sizeof name, "iceCannonImpact%d.wav", randomRange(1000, 5000) / 1000);
            playSoundAt(at, name);
        }
        else
            playTypeSound(at, missileType, impactSound);
    }
    // The bounce is launched while this missile still lives, since the new one copies its owner;
    // settle destroys it afterwards.
    if (missileType == rainCannonMissileType && !blocked)
        bounce(pos);
    if (missileType == thunderCannonMissileType && getSquid(targetSid)->getType() == sunBlockerType)
        postCommand(cmdMissileHitTarget, thunderCannonMissileType, sunBlockerType);
}

// Sends a new shard off at 30 to 150 degrees to either side of the old heading. A bounced shard
// that hits comes through here too, so bounces can chain until a roll fails or a shard hits
// nothing. A hit at the start point has no heading and ends the chain.
void MissileProcess::bounce(const BoardCoord& pos)
{
    if (randomRange(0, 99) < BOUNCE_ROLL || pos == start)
        return;
    const float turn = randomFloat(BOUNCE_TURN_LOW, BOUNCE_TURN_HIGH);
    const float heading = normalizeAngle(start.angleTo(pos) + (randomRange(0, 100) < 50 ? turn : -turn));
    const float reach = getType(missileType)->range;
    const float radians = heading * PI_F / 180.0f;
    // Heading 0 points up the board, toward smaller y: from (10, 10) with reach 6, heading 90
    // leads to (16, 10).
    BoardCoord to(pos.x + reach * std::sin(radians), pos.y - reach * std::cos(radians));
    to.clampToBoard();

    int pick = 0;
    float best = 10000.0f;
    SquidFinder finder;
    // The search covers whole tiles around the point: (12.4, 7.6) gives x 11 to 14 and y 6 to 9.
    for (int ok = finder.init(static_cast<int>(std::floor(to.x - BOUNCE_REACH)), static_cast<int>(std::floor(to.y - BOUNCE_REACH)),
                              static_cast<int>(std::ceil(to.x + BOUNCE_REACH)), static_cast<int>(std::ceil(to.y + BOUNCE_REACH)));
         ok; ok = finder.next())
    {
        const int sid = finder.current;
        MainSquid* m = getMainSquid(sid);
        // The squid just hit is left out, so a shard cannot bounce straight back into it.
        if (!m || m->isDead() || m->isFree() || !m->hasHitPoints() || isClientSid(sid) || m->isAbstract() ||
            (m->getGenus() & (gFLYER | gBALLOON)) || sid == targetSid)
            continue;
        const float d = distance(m->getPos(), to);
        if (d < best)
        {
            best = d;
            pick = sid;
        }
    }
    // With no neighbour found pick is 0, and the shard still flies to the point but cannot hit.
    // The pointer is not kept, because the constructor itself starts or discards the process.
    new MissileProcess(attachToSid, pick, speed, missileType, 0, to.x, to.y, invalidCoord.x, invalidCoord.y, 1, pos.x,
                       pos.y);
}

// A gun that still lives with its launch type deals with the outcome itself, through accrue for a
// hit and restamp for a miss or a blocked shot. Otherwise the missile deals the damage, which is
// also the way of a bounced shard, whose earlier missile is already destroyed.
void MissileProcess::settle(bool hit, const BoardCoord& pos)
{
    MainSquid* g = isLiveSquid(gunSid) ? getMainSquid(gunSid) : nullptr;
    Unit* gun = g && g->getType() == gunType ? dynamic_cast<Unit*>(g) : nullptr;
    if (gun)
    {
        if (hit && !blocked)
            gun->accrue(targetSid);
        else
            gun->restamp();
    }
    else if (hit && !blocked && isLiveSquid(targetSid))
    {
        MainSquid* missile = getMainSquid(attachToSid);
        // The share is taken of the rain cannon's rate whatever the missile's type, and the
        // fraction is dropped: a rate of 51 gives 30.
        const int amount = static_cast<int>(ORPHAN_DAMAGE_SHARE * getType(rainCannonType)->hpPerSec);
        if (MainSquid* t = getMainSquid(targetSid))
            t->takeDamage(amount, missile ? missile->getOwner() : 0, attachToSid);
    }
    // Only a miss splashes here; a hit has had its effect in onHit.
    if (missileType == rainCannonMissileType && !hit)
        spawnAnim(pos.x, pos.y, SPLASH_ANIM, SPLASH_SPEED);
    if (MainSquid* missile = getMainSquid(attachToSid); missile && !missile->isFree())
        missile->destroySquid(pfCLIENT_POP);
}
