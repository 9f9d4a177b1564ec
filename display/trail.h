/// @file Trails: short-lived points dropped behind a flying squid, each drawn as a line
/// to the squid in a colour of its age.
#pragma once

#include "display/effectColors.h"
#include "display/particlePool.h"

/// The kinds of trail; the thunder archer's trail is a fiery tail.
enum class TrailKind
{
    FieryTail,
    Streak,
};

class TrailProcess : public PooledParticleSystem
{
public:
    static constexpr int POOL_SIZE = 120;
    /// Points dropped on the first tick, without the offset.
    static constexpr int FIRST_POINTS = 10;
    /// Points dropped on every later pass.
    static constexpr int POINTS_PER_PASS = 2;

    TrailProcess(int sid, TrailKind kind);

    void tick() override;
    void draw(int screenX, int screenY) override;
    /// The shared colour list of the kind.
    const ParticleColors& colors() const;

    TrailKind kind;
    int life;                     ///< of each point, tenths of a second
    int offset;                   ///< added to later points and to the squid end of the lines
    PixelPoint lastPosition;      ///< the squid's point after the last step

private:
    void dropPoint(float x, float y);
    /// Ages the live points by age and answers the box their lines may cover.
    PixelBox reach(const PixelPoint& at, float age);
};
