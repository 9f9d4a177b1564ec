/// @file Trails: the fiery tail, the thunder archer's trail and the streak.
#include "display/trail.h"

#include "core/random.h"
#include "display/Renderer.h"
#include "display/VFXDraw.h"
#include "world/RiftTypeNumbers.h"

#include <algorithm>

namespace
{

struct TrailDesign
{
    int processType;
    int life;
    int offset;
    int depth;
};

const TrailDesign& designOf(TrailKind kind)
{
    static const TrailDesign fiery{fieryTailSystemProcessType, 4, 0, zoMISSILES};
    static const TrailDesign streak{streakSystemProcessType, 2, -8, zoEMPLACEMENTS};
    return kind == TrailKind::Streak ? streak : fiery;
}

/// A point's spread around where it is dropped, in board pixels.
constexpr float SPREAD = 3.0f;
/// How far a point's line may reach from it toward the squid that is repainted.
constexpr float REACH_BEFORE = 10.0f, REACH_AFTER = 11.0f;

} // namespace

TrailProcess::TrailProcess(int sid, TrailKind trailKind)
    : PooledParticleSystem(sid, designOf(trailKind).processType),
      kind(trailKind), life(designOf(trailKind).life), offset(designOf(trailKind).offset)
{
    depth = designOf(trailKind).depth;
    pool.allocate(POOL_SIZE);
}

PixelBox TrailProcess::reach(const PixelPoint& at, float age)
{
    PixelBox box{at.x, at.y, at.x, at.y};
    for (int i = 0; i < pool.maxParticles; ++i)
    {
        ParticleRecord& p = pool.particles[size_t(i)];
        if (!isAlive(p))
            continue;
        // A point that dies now was drawn until now: its place is repainted too.
        p.life -= age;
        box.left = std::min(box.left, p.x - REACH_BEFORE);
        box.top = std::min(box.top, p.y - REACH_BEFORE);
        box.right = std::max(box.right, p.x + REACH_AFTER);
        box.bottom = std::max(box.bottom, p.y + REACH_AFTER);
    }
    return box;
}

const ParticleColors& TrailProcess::colors() const
{
    return kind == TrailKind::Streak ? streakColors() : fieryTailColors();
}

void TrailProcess::dropPoint(float x, float y)
{
    if (ParticleRecord* p = pool.addOrReuse())
        *p = ParticleRecord{x + randomFloat(-SPREAD, SPREAD), y + randomFloat(-SPREAD, SPREAD), 0, 0, float(life), 0};
}

void TrailProcess::tick()
{
    const PixelPoint at = squidPixelPoint(attachToSid);
    if (!started)
    {
        timer.reset();
        started = 1;
        lastPosition = at;
        for (int i = 0; i < FIRST_POINTS; ++i)
            dropPoint(at.x, at.y);
        // The first points are drawn in this frame already.
        setBounds(reach(at, 0));
        return;
    }
    // A trail never ends itself: it goes with its squid. At low frame rates it is
    // sparser, as each pass of at most 0.05 s drops two points.
    int caughtUp = 0;
    do
    {
        caughtUp = timer.updateClamped(0.5f);
        for (int i = 0; i < POINTS_PER_PASS; ++i)
            dropPoint(at.x + float(offset), at.y + float(offset));
        setBounds(reach(at, timer.delta));
        lastPosition = at;
    } while (!caughtUp);
}

void TrailProcess::draw(int screenX, int screenY)
{
    if (pool.totalParticles > pool.maxParticles)
        return;
    const float sx = publishedView.scrollPixXf, sy = publishedView.scrollPixYf;
    const int toX = screenX + offset, toY = screenY + offset;
    const ParticleColors& colours = colors();
    for (int i = 0; i < pool.totalParticles; ++i)
    {
        const ParticleRecord& p = pool.particles[size_t(i)];
        if (isAlive(p))
            drawLine(truncPixel(p.x - sx), truncPixel(p.y - sy), toX, toY, colours.pick(p.life, float(life)));
    }
}
