/// @file Smoke emitters: their puffs, the splitting of young puffs, drift and colours,
/// and the emitters the game starts.
#include "display/smoke.h"

#include "core/random.h"
#include "display/Renderer.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/effectColors.h"
#include "display/effects.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

/// Puffs older than this (tenths of a second left) no longer split.
constexpr float SPLIT_LIFE = 2.0f;
/// A young puff splits in a step of delta tenths with chance delta / 3.
constexpr float SPLIT_SPAN = 3.0f;
// A splitting puff keeps 0.8 of its remaining life while its copy takes all of it: from 10 left,
// the old puff goes on with 8 and the new one with 10.
constexpr float SPLIT_KEEPS = 0.8f;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

} // namespace

ParticleEmitter::ParticleEmitter(int attachSid, int _offsetX, int _offsetY, float _driftX, float _driftY, float _life,
                                 float _baseSpeed, float _spread, float _interval, float _speedJitter)
    : PooledParticleSystem(attachSid, smokeSystemProcessType), driftX(_driftX), driftY(_driftY), offsetX(_offsetX),
      offsetY(_offsetY), life(_life), baseSpeed(_baseSpeed), spread(_spread), interval(_interval),
      speedJitter(_speedJitter)
{
    pool.allocate(POOL_SIZE);
    // In front of its squid.
    depth = getSquid(attachSid)->depth - 1;
    smokeColors();
}

// Both speeds are drawn from the same range: with the base of -1 and jitter of 0.5 that
// startParticleEmitterAt passes, each lies between -1.5 and -0.5. Callers ignore a null answer, so
// a full pool just means one puff fewer.
ParticleRecord* ParticleEmitter::puff(float x, float y, float puffLife)
{
    ParticleRecord* p = pool.addOrReuse();
    if (!p)
        return nullptr;
    const float vx = randomFloat(-speedJitter, speedJitter) + baseSpeed;
    const float vy = randomFloat(-speedJitter, speedJitter) + baseSpeed;
    *p = ParticleRecord{x, y, vx, vy, puffLife, 0};
    return p;
}

void ParticleEmitter::tick()
{
    if (!pool.particles)
        return;
    const PixelPoint at = squidPixelPoint(attachToSid);
    // The first step only starts the timer and sets a point-sized box; puffs begin with the next
    // step.
    if (!started)
    {
        timer.reset();
        started = 1;
        setBounds(at.x, at.y, at.x, at.y);
        return;
    }
    timer.update();
    // Counted bursts give one puff a step whatever the interval; only FOREVER waits for nextTime.
    // At 0 no new puff comes from the squid, and the emitter lives on until its last puff dies.
    if (bursts > 0 || (bursts == FOREVER && timer.accumulated >= nextTime))
    {
        const float h = spread * 0.5f;
        const float x = at.x + float(offsetX) + randomFloat(-h, h);
        const float y = at.y + float(offsetY) + randomFloat(-h, h);
        puff(x, y, life);
        // With an interval of 5 the next timed puff is due 3.75 to 5 tenths from now.
        nextTime = float(timer.accumulated) + randomFloat(0, interval * 0.25f) + interval * 0.75f;
        if (bursts != FOREVER)
            --bursts;
    }
    PixelBox box;
    bool alive = false;
    for (int i = 0; i < pool.totalParticles; ++i)
    {
        ParticleRecord& p = pool.particles[size_t(i)];
        if (!isAlive(p))
            continue;
        p.life -= timer.delta;
        // Life is already reduced here, so a puff must have more than 2 left after this step. A
        // delta of 0.3 gives a chance of 0.1; the copy starts at the same point but draws its own
        // speed, so the two drift apart.
        if (p.life > SPLIT_LIFE && randomFloat(0, SPLIT_SPAN) < timer.delta)
        {
            puff(p.x, p.y, p.life);
            p.life *= SPLIT_KEEPS;
        }
        // A puff moves in the step it dies in as well.
        p.x += (p.vx + driftX) * timer.scaledDelta;
        p.y += (p.vy + driftY) * timer.scaledDelta;
        const float px = float(truncPixel(p.x)), py = float(truncPixel(p.y));
        // The first puff sets the box; growing a default one could take in a point far from the
        // smoke.
        if (!alive)
            box = PixelBox{px - 1, py - 1, px + 1, py + 1};
        box.left = std::min(box.left, px - 1);
        box.top = std::min(box.top, py - 1);
        box.right = std::max(box.right, px + 1);
        box.bottom = std::max(box.bottom, py + 1);
        // Set even for a puff that died in this step, so its last box is still published and the
        // emitter ends a step later at the earliest.
        alive = true;
    }
    if (!alive)
    {
        kill(0);
        return;
    }
    setBounds(box);
}

void ParticleEmitter::draw(int, int)
{
    if (!pool.isConsistent())
        return;
    const int sx = publishedView.scrollPixX, sy = publishedView.scrollPixY;
    const ParticleColors& colours = smokeColors();
    for (int i = 0; i < pool.totalParticles; ++i)
    {
        const ParticleRecord& p = pool.particles[size_t(i)];
        if (!isAlive(p))
            continue;
        const int x = truncPixel(p.x) - sx, y = truncPixel(p.y) - sy;
        drawLine(x, y, x + 1, y, colours.pick(p.life, life));
    }
}

ParticleEmitter* startParticleEmitterAt(int attachSid, int offsetX, int offsetY)
{
    // A system that is not a process would never tick nor end.
    if (!isLive(*getSquid(attachSid)))
        return nullptr;
    return keepIfRunning(new ParticleEmitter(attachSid, offsetX, offsetY, 0, 0, 100.0f, -1.0f, 9.0f, 5.0f, 0.5f));
}

// Setting the fields after construction is in time, since no puff comes before the second tick.
ParticleEmitter* startParticleEmitterBursts(int attachSid, int offsetX, int offsetY, int bursts, float interval)
{
    ParticleEmitter* e = startParticleEmitterAt(attachSid, offsetX, offsetY);
    if (e)
    {
        e->bursts = bursts;
        e->interval = interval;
    }
    return e;
}

ParticleEmitter* startEmitterOnSquid(int sid)
{
    const MainSquid* s = getMainSquid(sid);
    if (!s)
        return nullptr;
    FrameHeader h;
    // Without a frame header the offsets fall back to the header's defaults.
    if (!s->getRiftType()->getFrameHeader(s->getFrame(), h))
        h = FrameHeader{};
    return startParticleEmitterBursts(sid, h.wx, h.wy, 10, 3.0f);
}
