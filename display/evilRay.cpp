/// @file The evil ray and the source its next instance takes.
#include "display/evilRay.h"

#include "core/mxassert.h"
#include "display/Renderer.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/effectColors.h"
#include "display/effects.h"
#include "display/sound.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

// Each ray copies this in its constructor, so a later change affects rays built afterwards and
// leaves running ones alone.
int evilRaySource = 0;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

/// Colour i of the ray's list, held inside the list.
int ringColour(int i)
{
    const ParticleColors& c = evilRayColors();
    // Tested first because the clamp below would give index -1 for an empty list. With two
    // colours, ring 2 takes colour 1.
    if (c.totalColors() == 0)
        return 0;
    return c.color(std::min(i, c.totalColors() - 1));
}

Sound* typeSound(const Squid& s, int slot)
{
    return s.getRiftType()->sounds[slot];
}

} // namespace

void setEvilRaySource(int sid)
{
    evilRaySource = sid;
}

int getEvilRaySource()
{
    return evilRaySource;
}

EvilRayProcess::EvilRayProcess(int sid)
    : PooledParticleSystem(sid, evilRaySystemProcessType), source(evilRaySource ? evilRaySource : sid)
{
    // The one allocation; balls point into no other storage and are drawn from here until the
    // process goes.
    pool.allocate(POOL_SIZE);
}

void EvilRayProcess::tick()
{
    const Squid& src = *getSquid(source);
    const Squid& self = *getSquid(attachToSid);
    // Without its source the ray drops no balls; those already falling go on.
    const bool haveSource = isLive(src);
    PixelPoint emit = squidPixelPoint(haveSource ? source : attachToSid);
    if (haveSource)
    {
        FrameHeader frame;
        // Moves the drop point half a frame to the left; a frame 33 wide shifts it by 16, as the
        // division is whole.
        if (src.getRiftType()->getFrameHeader(src.frame, frame))
            emit.x -= float(frame.w / 2);
    }
    // Starts as the bare drop point, so the bounds are valid even with no ball in the air.
    PixelBox box{emit.x, emit.y, emit.x, emit.y};
    if (!started)
    {
        // Reset at the first tick, so time between construction and that tick does not count.
        timer.reset();
        started = 1;
    }
    timer.update();

    if (haveSource && !stopping && timer.accumulated >= nextEmit)
    {
        if (ParticleRecord* ball = pool.add())
        {
            *ball = ParticleRecord{emit.x, emit.y, 0.0f, FALL_SPEED, BALL_LIFE, 0};
            Sound* fire = typeSound(src, fireSound);
            if (!fire)
                fire = typeSound(self, fireSound);
            if (fire)
                playSoundRecordAt(src.x, src.y, fire, 0, 0);
        }
        // Counted from now and not from the due time, so a late tick causes no burst: a ball due
        // at 15 but dropped at 17 puts the next at 32.
        nextEmit = float(timer.accumulated) + EMIT_INTERVAL;
    }

    bool anyAlive = false;
    for (int i = 0; i < pool.totalParticles; ++i)
    {
        ParticleRecord& b = pool.particles[size_t(i)];
        if (!isAlive(b))
            continue;
        // Set before the life is reduced, so a ball dying in this tick still counts and the
        // process ends a tick later at the earliest.
        anyAlive = true;
        b.life -= timer.delta;
        b.x += b.vx * timer.scaledDelta;
        b.y += b.vy * timer.scaledDelta;
        // Uses the full radius whatever the ball's present size: a ball at x 100 claims 92 to 108.
        box.left = std::min(box.left, float(truncPixel(b.x) - FULL_RADIUS));
        box.top = std::min(box.top, float(truncPixel(b.y) - FULL_RADIUS));
        box.right = std::max(box.right, float(truncPixel(b.x) + FULL_RADIUS));
        box.bottom = std::max(box.bottom, float(truncPixel(b.y) + FULL_RADIUS));
        Sound* impact = typeSound(self, impactSound);
        // Dead balls were skipped above, so each sounds once, at the attached squid and not where
        // the ball is.
        if (!isAlive(b) && impact)
            playSoundRecordAt(self.x, self.y, impact, 0, 0);
    }
    if (!anyAlive && stopping)
    {
        kill(0);
        return;
    }
    setBounds(box);
}

void EvilRayProcess::notify(int kind, int, int)
{
    if (kind != NOTIFY_STOP)
    {
        MX_ASSERT_TEXT(false, "false");
        return;
    }
    MX_ASSERT_TEXT(!stopping, "stopping == false");
    // Only marks the ray; tick stops dropping balls and does the kill.
    stopping = 1;
}

void EvilRayProcess::draw(int, int)
{
    if (!MX_ASSERT_TEXT(pool.totalParticles <= pool.maxParticles, "totalParticles <= maxParticles"))
        return;
    // Drawn inside the renderer's clip: the rectangle being redrawn, which other
    // records of it rely on as well.
    const int sx = publishedView.scrollPixX, sy = publishedView.scrollPixY;
    for (int i = 0; i < pool.totalParticles; ++i)
    {
        const ParticleRecord& b = pool.particles[size_t(i)];
        if (!isAlive(b))
            continue;
        // Radius grows as life runs out: at life 6.5 it is 6.5 * 8 / 13 = 4. A new ball would get
        // 0, hence the minimum of 1.
        const int r = std::max(1, truncPixel((BALL_LIFE - b.life) * float(FULL_RADIUS) / BALL_LIFE));
        const int x = truncPixel(b.x) - sx, y = truncPixel(b.y) - sy;
        // The inner rings appear once the ball is big enough for them.
        for (int ring = 2; ring >= 0; --ring)
            if (r - ring >= 1)
                drawEllipse(x, y, r - ring, ringColour(ring));
    }
}
