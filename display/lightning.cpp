/// @file Lightning bolts between squids and between screen points.
#include "display/lightning.h"

#include "core/mxassert.h"
#include "core/random.h"
#include "display/Renderer.h"
#include "display/VFXDraw.h"
#include "display/effects.h"
#include "display/sound.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

// Steps are fractions of the bolt's length: at 0.08 a bolt of 200 pixels advances by 16.
constexpr float MIN_STEP = 0.08f;
constexpr float FIRST_STEP = 0.15f;
/// Branches go on while thicker than this; halving from 1.0 they end at 0.0625.
constexpr float BRANCH_THICKNESS = 0.12f;
constexpr int BRANCH_PERCENT = 85;
constexpr int CORE_COLOUR = 195;
constexpr int GLOW_COLOUR = 85;

/// The point a bolt leaves from or strikes on a squid: its footprint origin in board
/// pixels, raised to where the squid's picture sends or takes it.
PixelPoint boltPoint(const MainSquid& s, bool source)
{
    const BoardCoord o = s.getFootOrigin();
    // The footprint origin is in tiles; the tile size turns it into pixels. y grows downwards, so
    // the subtractions below raise the point.
    PixelPoint p{o.x * rendererTileWidth(), o.y * rendererTileHeight()};
    switch (s.getType())
    {
    case thunderArcherType:
        p.y -= source ? 76.0f : 16.0f;
        break;
    case thunderFenceType:
        p.y -= 48.0f;
        break;
    case rainFlyerType:
        p.y -= 48.0f;
        if (source)
            p.x -= 5.0f;
        break;
    default:
        // By default a bolt leaves from the footprint origin itself and strikes 16 pixels above
        // it.
        p.y -= source ? 0.0f : 16.0f;
        break;
    }
    return p;
}

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

} // namespace

// The differences run from the end back to the start, and walk subtracts the cosine to match. For
// (0, 0) to (100, 0), dx is -100 and the cosine of the angle is -1, so a step moves x by plus the
// distance.
void LightningBolt::setEnds(float fromX, float fromY, float toX, float toY)
{
    x0 = fromX, y0 = fromY, x1 = toX, y1 = toY;
    dx = x0 - x1;
    dy = y0 - y1;
    length = std::sqrt(dx * dx + dy * dy);
    angle = std::atan2(-dy, dx);
}

// Adds one particle linked to from and perhaps a branch growing out of it. The answer is the new
// particle's own index, never a branch's, so that grow continues along the trunk. A full pool
// gives NO_LINK.
int LightningBolt::walk(ParticlePool& pool, int from, float direction, float distance, float thickness, float bonus)
{
    const ParticleRecord* origin = pool.at(from);
    ParticleRecord* p = pool.add();
    if (!MX_ASSERT_TEXT(p != nullptr && origin != nullptr, "p"))
        return NO_LINK;
    p->x = origin->x - distance * std::cos(direction);
    p->y = origin->y + distance * std::sin(direction);
    boltThickness(*p) = thickness;
    boltWeight(*p) = 1.0f;
    // The tick that creates a particle also ages it by the same delta, which the bonus makes up
    // for: it starts with its full life.
    p->life = life + bonus;
    p->link = from;
    const int trunk = pool.indexOf(p);
    // Distance and thickness halve with each branch, so a step from 1.0 adds at most five
    // particles: 1.0, 0.5, 0.25, 0.125 and 0.0625.
    if (thickness > BRANCH_THICKNESS && randomInt(100) < BRANCH_PERCENT)
    {
        const float e = step < MIN_STEP ? 0.5f : 0.25f;
        walk(pool, trunk, direction + randomFloat(-e, e) * thickness, distance / 2, thickness / 2, bonus);
    }
    return trunk;
}

// t is the timer's accumulated time and progress the fraction of the length covered, so the bolt
// reaches its target when t gets to 1. Once done is set, further calls add nothing.
void LightningBolt::grow(ParticlePool& pool, float t, float bonus)
{
    if (done)
        return;
    t = std::min(t, 1.0f);
    while (progress < t)
    {
        const float e = step < MIN_STEP ? 0.5f : 0.25f;
        const float f = randomFloat(-e, e);
        const int next = walk(pool, tip, angle + f, step * length, 1.0f, bonus);
        // Advances even when the pool was full, or the loop would not end. The tip then stays at
        // the last particle that was added.
        progress += step;
        if (next != NO_LINK)
            tip = next;
        // The upper limit shrinks to 0.9 of the last step: after 0.15 it is 0.135, and the next
        // step is drawn from 0.045 to 0.135 but raised to at least 0.08.
        stepBase = std::max(step * 0.9f, MIN_STEP);
        step = std::max(randomFloat(stepBase / 3, stepBase), MIN_STEP);
    }
    if (t >= 1.0f)
    {
        // The random angles make the trunk wander, so a last particle is put exactly on the end
        // point and linked to the tip.
        ParticleRecord* end = pool.add();
        if (MX_ASSERT_TEXT(end != nullptr, "p"))
            *end = ParticleRecord{x1, y1, 1.0f, 1.0f, life, tip};
        done = 1;
    }
}

LightningProcess::LightningProcess(int attachSid, int targetSid, const char* soundName)
    : PooledParticleSystem(attachSid, lightningSystemProcessType), sound(soundName ? soundName : "")
{
    const MainSquid* from = getMainSquid(attachSid);
    const MainSquid* to = getMainSquid(targetSid);
    const PixelPoint a = from ? boltPoint(*from, true) : PixelPoint{};
    // Without a target squid both ends coincide and the bolt has no length.
    const PixelPoint b = to ? boltPoint(*to, false) : a;
    bolt.setEnds(a.x, a.y, b.x, b.y);
    init();
}

LightningProcess::LightningProcess(int attachSid, float x0, float y0, float x1, float y1, float life,
                                   const char* soundName)
    : PooledParticleSystem(attachSid, lightningSystemProcessType), sound(soundName ? soundName : "")
{
    bolt.setEnds(x0, y0, x1, y1);
    // A life of 0 keeps the bolt's default.
    if (life != 0)
        bolt.life = life;
    init();
}

// Must run after setEnds, because the jitter is 2.5 percent of the length: 5 for a bolt of 200
// pixels.
void LightningProcess::init()
{
    depth = zoMISSILES;
    pool.allocate(POOL_SIZE);
    amplitude = bolt.length * 0.025f;
}

// Runs in place of the first tick's work, so growth starts on the second. The particle added here
// is the tip that the first step links to; the sound is played at the squid the bolt is attached
// to.
void LightningProcess::begin()
{
    timer.reset();
    const PixelPoint at = squidPixelPoint(attachToSid);
    setBounds(at.x, at.y, at.x, at.y);
    started = 1;
    if (ParticleRecord* p = pool.add())
    {
        *p = ParticleRecord{bolt.x0, bolt.y0, 1.0f, 0.0f, bolt.life, NO_LINK};
        bolt.tip = pool.indexOf(p);
    }
    bolt.stepBase = bolt.step = FIRST_STEP;
    bolt.progress = 0;
    if (!sound.empty())
    {
        const Squid& s = *getSquid(attachToSid);
        playSoundAt(s.x, s.y, sound.c_str());
    }
}

// Each round grows the bolt, then ages and shakes the live particles and rebuilds the bounds
// around them. Rounds repeat until updateClamped reports that the timer has caught up, or the last
// particle has died.
void LightningProcess::tick()
{
    if (!started)
    {
        begin();
        return;
    }
    int caughtUp = 0;
    do
    {
        caughtUp = timer.updateClamped(0.5f);
        bolt.grow(pool, float(timer.accumulated), timer.delta);
        const PixelPoint at = squidPixelPoint(attachToSid);
        PixelBox box{at.x, at.y, at.x, at.y};
        // Starts past the end and drops to the lowest live index, where draw begins its search.
        firstLive = pool.totalParticles;
        bool alive = false;
        for (int i = 0; i < pool.totalParticles; ++i)
        {
            ParticleRecord& p = pool.particles[size_t(i)];
            p.life -= timer.delta;
            if (!isAlive(p))
                continue;
            alive = true;
            // The shift is added to the position itself, so the shaking builds up over time. A
            // particle of weight 0 stays where it is.
            p.x += randomFloat(-amplitude, amplitude) * boltWeight(p) * timer.scaledDelta;
            p.y += randomFloat(-amplitude, amplitude) * boltWeight(p) * timer.scaledDelta;
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x + 1);
            box.bottom = std::max(box.bottom, p.y + 1);
            firstLive = std::min(firstLive, i);
        }
        if (!alive)
        {
            // Nothing may follow the kill, so the tick returns at once, without setting bounds.
            kill(0);
            return;
        }
        setBounds(box);
    } while (!caughtUp);
}

// Positions are kept in board pixels, and the published scroll is subtracted here to get screen
// pixels.
void LightningProcess::draw(int, int)
{
    if (!MX_ASSERT_TEXT(pool.totalParticles <= pool.maxParticles, "totalParticles <= maxParticles"))
        return;
    const float sx = publishedView.scrollPixXf, sy = publishedView.scrollPixYf;
    for (int i = firstLive + 1; i < pool.totalParticles; ++i)
    {
        ParticleRecord& p = pool.particles[size_t(i)];
        const ParticleRecord* from = pool.at(p.link);
        // Only the particle itself has to be alive; the one it is linked to still gives the line's
        // other end after its life has run out.
        if (!isAlive(p) || !from)
            continue;
        const int ax = truncPixel(from->x - sx), ay = truncPixel(from->y - sy);
        const int bx = truncPixel(p.x - sx), by = truncPixel(p.y - sy);
        drawLine(ax, ay, bx, by, CORE_COLOUR);
        // Thickness 1.0 gets the core line and both glow lines, 0.5 and 0.25 the core and the
        // right-hand glow, and 0.125 the core alone.
        if (boltThickness(p) >= 0.25f)
            drawLine(ax + 1, ay, bx + 1, by, GLOW_COLOUR);
        if (boltThickness(p) > 0.5f)
            drawLine(ax, ay - 1, bx, by - 1, GLOW_COLOUR);
    }
}

// Does nothing unless both squids are live. Both ids must name squids, since the results of
// getSquid are dereferenced.
void createLightning(int attachSid, int targetSid, const char* sound)
{
    const Squid& target = *getSquid(targetSid);
    if (!isLive(target) || !isLive(*getSquid(attachSid)))
        return;
    keepIfRunning(new LightningProcess(attachSid, targetSid, sound));
}

void zapSquid(int attachSid, int targetSid)
{
    createLightning(attachSid, targetSid, "shortZap.wav");
}

// Takes screen points, while bolts live in board pixels. Only the attached squid must be live; the
// end points need no squid. A life of 0 keeps the default.
void createLightningBolt(int attachSid, int x0, int y0, int x1, int y1, double life)
{
    // A system that is not a process would never tick nor end.
    if (!isLive(*getSquid(attachSid)))
    {
        trace(19, "createLightningBolt: no squid %d to attach the bolt to\n", attachSid);
        return;
    }
    // With a scroll of 300, screen x 50 becomes board x 350. draw subtracts the scroll of the
    // moment, so the bolt stays in place on the board when the view moves.
    const float sx = float(publishedView.scrollPixX), sy = float(publishedView.scrollPixY);
    keepIfRunning(new LightningProcess(attachSid, float(x0) + sx, float(y0) + sy, float(x1) + sx, float(y1) + sy,
                                       float(life), "shortZap.wav"));
}
