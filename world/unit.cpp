/// @file The unit base: its time stamp, its damage in its own name, and the orientation
/// of a rotation.
#include "world/unit.h"

#include <cmath>

#include "core/clock.h"
#include "core/mxassert.h"
#include "world/squidTable.h"

// Implements time-based damage for units: stampTime packs a folded game time into q, and accrue
// turns the time since that stamp into damage, hands it to deliver and stamps again. Both sides of
// the subtraction use the same folded form. Orientation lookup is separate and depends only on
// type and rotation.
int Unit::getOrientationFor(int rotation)
{
    return orientationForRotation(typeNum, rotation);
}

void Unit::deliver(int targetSid, int amount)
{
    if (targetSid == 0)
        return;
    MainSquid* target = getMainSquid(targetSid);
    if (!target || target->isFree() || target->isDead())
        return;
    target->takeDamage(amount, owner, getSid());
}

float Unit::getHeading()
{
    MX_ASSERT_TEXT(false, "false");
    return 0.0f;
}

// For example, 4100.3 has 2 whole eighths and folds to 4 * 8 + 2 = 34, which stands for 4.25 s.
int Unit::fold(double t)
{
    const double whole = std::trunc(t);
    const int eighths = static_cast<int>(std::trunc((t - whole) * 8.0));
    return ((static_cast<int>(static_cast<int64_t>(whole) & 0xFFFF) << 3) | eighths) & 0x7FFF;
}

bool Unit::mayStamp()
{
    const int group = getGroup();
    return MX_ASSERT_TEXT((getGenus() & gFLYER) || group == grCANNON || group == grARCHER,
                          "(getGenus() & gFLYER) || group == grCANNON || group == grARCHER");
}

void Unit::stampTime(double t)
{
    if (!mayStamp())
        return;
    // Bit 0 of q is not part of the stamp and is carried over unchanged.
    q = static_cast<int16_t>((fold(t) << 1) | (q & 1));
}

double Unit::getStamp()
{
    if (!mayStamp())
        return 0.0;
    // Going through uint16_t keeps a stamp with the top bit set from being sign-extended.
    const unsigned u = static_cast<uint16_t>(q);
    return static_cast<double>(u >> 4) + static_cast<double>((u >> 1) & 7) * 0.125;
}

void Unit::restamp()
{
    stampTime(frameGameTime);
}

void Unit::accrue(int targetSid)
{
    const float rate = getRate(targetSid);
    const int s = fold(frameGameTime);
    const double elapsed = (s & 7) * 0.125 + (s >> 3) - getStamp();
    float amount = static_cast<float>(elapsed) * rate;
    if (amount >= 1.0f)
    {
        // At rate 2, an elapsed time of 40 s delivers 6 instead of 80.
        if (elapsed > 30.0 || elapsed < 0.0)
            amount = 3.0f * rate;
        deliver(targetSid, static_cast<int>(std::trunc(amount)));
    }
    restamp();
}

int orientationForRotation(int typeNum, int rotation)
{
    const int quarter = rotation / 2;
    if (typeNum == sunCannonType)
    {
        static const int cannonOrder[4] = {1, 3, 0, 2};
        return quarter >= 0 && quarter < 4 ? cannonOrder[quarter] : 0;
    }
    if (typeNum == sunFenceType)
        return quarter;
    const RiftType* t = getType(typeNum);
    // Rotation 2 gives quarter 1 and so letter 'M', index 12 in firstFrameOf.
    const int letter = 'L' - 'A' + quarter;
    if (!t || letter < 0 || letter >= numOrientationLetters)
        return 0;
    const int first = t->firstFrameOf[letter];
    return first < 0 ? 0 : first;
}
