/// @file The firing animations: the cannons' and the thunder archer's frame steps, the
/// wind archer's bow, the sun archer's swinging arm, and the shot each of them fires.
#include "pieces/gunAnims.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "display/effects.h"
#include "display/sound.h"
#include "pieces/GunProcess.h"
#include "pieces/barrier.h"
#include "pieces/missile.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <cmath>

namespace
{

constexpr float DODGE_CHANCE = 800.0f; ///< in 1000: a rain balloon escapes a hit
constexpr double POUR_SECONDS = 4.0;
constexpr double PAUSE_SECONDS = 6.0;
constexpr float ARM_SPEED = 180.0f; ///< degrees per second, and per second squared
constexpr float RELEASE_LEAD = 30.0f;
constexpr float ARM_TURNS = 4.0f * 360.0f;
// One frame covers 22.5 degrees; the sprung arm uses a second set, 16 to 31.
constexpr int ARM_FRAMES = 16;

/// The first frame and the frame count of the orientation group of the gun's frame.
struct FrameGroup
{
    int first = 0;
    // Index of the group's last frame, inclusive: a group that starts at 10 with 8 frames has last
    // = 17.
    int last = 0;
};

FrameGroup groupOf(const MainSquid& g)
{
    const RiftType* t = g.getRiftType();
    const int letter = g.getOrientation() - 'A';
    FrameGroup r;
    if (letter >= 0 && letter < numOrientationLetters && t->firstFrameOf[letter] >= 0)
    {
        r.first = t->firstFrameOf[letter];
        r.last = r.first + std::max(1, static_cast<int>(t->frameCountOf[letter])) - 1;
    }
    else
        r.last = std::max(0, t->numFrames - 1);
    return r;
}

bool liveTarget(int sid)
{
    MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    return m && !m->isFree() && !m->isDead();
}

} // namespace

bool GunAnimProcess::fireShot()
{
    const int t = targetSid();
    MainSquid* target = liveTarget(t) ? getMainSquid(t) : nullptr;
    MainSquid* g = gun();
    if (!target || !g || !(target->getTypeFlags() & TYPE_FLAG_HAS_HIT_POINTS))
        return false;
    MX_ASSERT_TEXT(gunProcessOfForm(gunFormSid()) != nullptr, "the gun form holds a gun process");
    const BoardCoord impact = shotImpactPoint(attachToSid, t);
    // The thunder archer strikes at once and makes no missile. A rain balloon escapes about 80
    // strikes in 100, and then the archer restamps instead of accruing.
    if (g->getType() == thunderArcherType)
    {
        zapSquid(attachToSid, t);
        Unit* unit = dynamic_cast<Unit*>(g);
        if (!unit)
            return false;
        if (target->getType() == rainBalloonType && randomFloat(0.0f, 1000.0f) < DODGE_CHANCE)
            unit->restamp();
        else
            unit->accrue(t);
        // False when the strike left no live target; tick then stops short and finishes on its
        // next call, when it sees the target gone.
        return liveTarget(t);
    }
    new MissileProcess(attachToSid, t, getMissileSpeed(), getMissileType(), getTrailType(), targetPos.x, targetPos.y,
                       impact.x, impact.y, 0, invalidCoord.x, invalidCoord.y);
    return true;
}

// --- the stepped shots -------------------------------------------------------------------

void SteppedFireAnim::tick()
{
    MainSquid* g = gun();
    if (!g || !gunProcessOfForm(gunFormSid()))
    {
        kill(pfCLIENT_POP);
        return;
    }
    if (!MX_ASSERT_TEXT(targetSid() != 0, "targetSid"))
        return;
    const bool gone = refreshTarget();
    if (stepTime() > frameNow)
        return;
    const int step = nextFireFrame(g->getFrame());
    setGunFrame(step & STEP_FRAME);
    const bool fired = (step & STEP_FIRE) != 0;
    // A failed shot at a target that was there leaves before a new step time is set, so the next
    // tick goes on at once from the frame just shown. With the target gone the animation runs on
    // to its end without a shot.
    if (fired && !fireShot() && !gone)
        return;
    if (step & STEP_DONE)
    {
        finish(6, GUN_NOTE_RELEASED);
        return;
    }
    // After its fire frame the thunder cannon waits 0.125 seconds instead of 0.5.
    const bool quick = fired && g->getType() == thunderCannonType;
    setStepTime(frameNow + (quick ? getStepDelay() / 4.0f : getStepDelay()));
}

int SunCannonFireAnim::getTrailType()
{
    return fieryTailSystemProcessType;
}

int SunCannonFireAnim::nextFireFrame(int frame)
{
    // Two steps make the shot: frame 2 goes to 26 and fires, then 26 goes back to 2 and is done.
    // The gun must start at rest in 0 to 3, since a higher frame would leave the recoil range.
    if (frame >= SUN_CANNON_RECOIL)
        return (frame - SUN_CANNON_RECOIL) | STEP_DONE;
    return (frame + SUN_CANNON_RECOIL) | STEP_FIRE;
}

int ThunderCannonFireAnim::getMissileType()
{
    return thunderCannonMissileType;
}

int ThunderCannonFireAnim::nextFireFrame(int frame)
{
    const MainSquid* g = gun();
    if (!g)
        return frame | STEP_DONE;
    const FrameGroup r = groupOf(*g);
    const int next = frame + 1;
    // In a group of frames 0 to 9 the growl comes with 4, the roar with 8 and the shot with 9; the
    // step after that returns to 0 and is done.
    if (next > r.last)
        return r.first | STEP_DONE;
    if (next == r.last - 5)
        playSoundAt(g->getPos(), "thunderCannonGrowl.wav");
    if (next == r.last - 1)
        playSoundAt(g->getPos(), "thunderCannonRoar.wav");
    return next == r.last ? next | STEP_FIRE : next;
}

RainCannonFireAnim::RainCannonFireAnim() : pourTimer(frameNow + POUR_SECONDS) {}

int RainCannonFireAnim::getMissileType()
{
    return rainCannonMissileType;
}

int RainCannonFireAnim::nextFireFrame(int frame)
{
    MainSquid* g = gun();
    if (!g)
        return frame | STEP_DONE;
    // The phases alternate: 4 seconds from construction in which the last frame may fire, then the
    // emitter starts and for 6 seconds the frames go on without a shot. The change into the second
    // phase holds the current frame for one step.
    if (pourTimer <= frameNow)
    {
        if (pouring)
        {
            pouring = false;
            startEmitterOnSquid(attachToSid);
            pourTimer = frameNow + PAUSE_SECONDS;
            return frame;
        }
        pouring = true;
        pourTimer = frameNow + POUR_SECONDS;
    }
    const FrameGroup r = groupOf(*g);
    const int next = frame + 1;
    if (next > r.last)
        return r.first | STEP_DONE;
    if (!isValidTarget(ShotQuery::of(attachToSid), targetSid()))
        return next | STEP_DONE;
    if (next == r.last && pouring)
        return next | STEP_FIRE;
    return next;
}

int ThunderArcherFireAnim::getTrailType()
{
    return lightningSystemProcessType;
}

// --- the wind archer's bow ---------------------------------------------------------------

int WindArcherFireAnim::getMissileType()
{
    return boltType;
}

void WindArcherFireAnim::tick()
{
    MainSquid* g = gun();
    if (!g || !gunProcessOfForm(gunFormSid()))
    {
        kill(pfCLIENT_POP);
        return;
    }
    if (stepTime() > frameNow)
        return;
    const bool gone = refreshTarget();
    const RiftType* t = g->getRiftType();
    const int n = t->orientations > 0 && t->numFrames / t->orientations > 0 ? t->numFrames / t->orientations : 1;
    const int frame = g->getFrame();
    // The frame goes back one by one to the first of its group, then jumps to the last with the
    // shot: in a group 8 to 11, a start at 11 gives 10, 9, 8, then 11. If no shot went off and the
    // target is still there, finish is left out and the way back starts again.
    if (frame % n != 0)
    {
        setGunFrame(frame - 1);
        setStepTime(frameNow + getStepDelay());
        return;
    }
    setGunFrame(frame + n - 1);
    if (fireShot() || gone)
        finish(6, GUN_NOTE_RELEASED);
}

// --- the sun archer's arm ----------------------------------------------------------------

int SunArcherFireAnim::getMissileType()
{
    return sunDiscType;
}

void SunArcherFireAnim::start()
{
    MainSquid* g = gun();
    if (!g)
        return;
    // Frames 16 to 31 fold onto 0 to 15. The frame number falls as the angle grows: frame 4 is 270
    // degrees.
    const int f = g->getFrame() >= ARM_FRAMES ? g->getFrame() - ARM_FRAMES : g->getFrame();
    angle = 360.0f - 22.5f * static_cast<float>(f);
    velocity = ARM_SPEED;
    acceleration = ARM_SPEED;
    sprung = released = false;
    g->q = static_cast<int16_t>(g->q & ~1);
}

void SunArcherFireAnim::tick()
{
    if (!gun() || !gunProcessOfForm(gunFormSid()))
    {
        kill(pfCLIENT_POP);
        return;
    }
    advance(frameDelta);
}

void SunArcherFireAnim::advance(double dt)
{
    MainSquid* g = gun();
    // Written so that a NaN dt also returns; done keeps finish from running twice.
    if (done || !g || !(dt > 0.0 && dt < 2.0))
        return;
    const bool gone = refreshTarget();
    const float step = static_cast<float>(dt);
    angle += velocity * step;
    velocity += acceleration * step;
    // Recomputed in every step, so a moving target shifts the release. For a bearing of 90 it lies
    // at 1500 degrees, and the arm starts to brake half a turn earlier, at 1320.
    const float release = angleBetween(g->getPos(), targetFootOrigin) - RELEASE_LEAD + ARM_TURNS;
    if (!released)
    {
        if (!sprung && angle >= release - 180.0f)
        {
            acceleration = -acceleration;
            sprung = true;
            playSoundAt(g->getPos(), "sasprung.wav");
        }
        if (angle >= release)
        {
            // The release is noted before the shot is tried, so a failed shot is not repeated;
            // that step also skips the frame and the end test.
            sprung = released = true;
            g->q = static_cast<int16_t>(g->q | 1);
            if (fireShot() || gone)
                playSoundAt(g->getPos(), "safired.wav");
            else
                return;
        }
    }
    else if (sprung && angle >= release + 180.0f)
        sprung = false;
    if (angle > 0.0f)
    {
        float a = 360.0f - std::fmod(angle + 720.0f, 360.0f);
        if (a >= 360.0f)
            a = 359.0f;
        const int f = static_cast<int>(std::lround(a * ARM_FRAMES / 360.0f));
        // An angle of 270 gives a = 90 and f = 4: frame 4 with the arm unsprung, 22 with it
        // sprung.
        const int frame = sprung ? ((f + 2) % ARM_FRAMES) + ARM_FRAMES : f % ARM_FRAMES;
        if (frame != g->getFrame())
        {
            setGunFrame(frame);
            if (velocity < 0.0f)
                playSoundAt(g->getPos(), "sarachet.wav");
            else if (frame == 2)
                playSoundAt(g->getPos(), "sunDiscThrowerWhoosh.wav");
        }
    }
    const float wrapped = std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f);
    // Braking goes on after the release, so the speed falls to 180 in the end; the arm then stops
    // within 30 degrees of 270. An angle below 0 means that it has swung back past its zero, and
    // ends the animation too.
    if ((released && velocity <= ARM_SPEED && std::fabs(wrapped - 270.0f) <= 30.0f) || angle < 0.0f)
    {
        done = true;
        finish(6, GUN_NOTE_RELEASED);
    }
}
