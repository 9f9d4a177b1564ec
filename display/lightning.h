/// @file Lightning: a jagged bolt of particles that grows from one point to another in
/// a tenth of a second, throws thinner branches, trembles and fades.
#pragma once

#include "display/particlePool.h"

#include <string>

/// Particles of a bolt keep their thickness and weight in the speed words and the
/// particle they are drawn from in the link.
inline float& boltThickness(ParticleRecord& p)
{
    return p.vx;
}
inline float& boltWeight(ParticleRecord& p)
{
    return p.vy;
}

/// The geometry and growth of one bolt; its particles live in the owner's pool.
struct LightningBolt
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; ///< start and end, board pixels
    float dx = 0, dy = 0;                 ///< x0 - x1, y0 - y1
    float length = 0;
    float angle = 0;    ///< atan2(-dy, dx): the walk goes from the start toward the end
    float life = 2.0f;  ///< of each particle, tenths of a second
    float stepBase = 0.15f;
    float step = 0.15f; ///< the next trunk segment as a fraction of the length
    float progress = 0; ///< fraction of the length grown
    int tip = NO_LINK;  ///< the trunk's last particle
    int done = 0;

    void setEnds(float fromX, float fromY, float toX, float toY);
    /// Grows the trunk to the fraction t of the length (at most 1.0); bonus is added to
    /// the life of the particles added, which the same pass then ages.
    void grow(ParticlePool& pool, float t, float bonus);
    /// One segment from particle `from` with its branch chain; answers the trunk
    /// particle, NO_LINK when the pool is full.
    int walk(ParticlePool& pool, int from, float direction, float distance, float thickness, float bonus);
};

class LightningProcess : public PooledParticleSystem
{
public:
    static constexpr int POOL_SIZE = 120;

    /// From squid attachSid to squid targetSid.
    LightningProcess(int attachSid, int targetSid, const char* sound);
    /// Between two board-pixel points; life 0 keeps the default.
    LightningProcess(int attachSid, float x0, float y0, float x1, float y1, float life, const char* sound);

    void tick() override;
    void draw(int screenX, int screenY) override;

    LightningBolt bolt;
    float amplitude = 0; ///< tremble: a fortieth of the length
    int firstLive = 0;   ///< the first live particle after the last pass
    std::string sound; ///< played at the squid when the bolt starts; empty for none

private:
    void init();
    void begin();
};
