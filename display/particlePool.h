/// @file Particles of effects: the six-word record, the fixed pool systems hand them out
/// from, and the pooled and placeholder particle systems.
#pragma once

#include "core/clock.h"
#include "display/particleSystem.h"

#include <bit>
#include <cstdint>
#include <memory>

/// One particle: six 32-bit words whose meaning each effect gives, except the life.
/// The sixth word is an index into something the effect owns (a particle of the same
/// pool, a pixel of its picture) or a marker, never a pointer.
struct ParticleRecord
{
    float x = 0, y = 0;   ///< board pixels, as a rule
    float vx = 0, vy = 0; ///< speeds, or the effect's own values
    float life = 0;       ///< tenths of a second left
    int32_t link = 0;
};
static_assert(sizeof(ParticleRecord) == 24, "six 32-bit words");

/// The sixth word when it names nothing.
inline constexpr int32_t NO_LINK = -1;

/// A particle lives while its life word, read as a signed 32-bit integer, is above 0:
/// the same as life > 0, with -0.0 dead as well.
inline bool isAlive(const ParticleRecord& p)
{
    return std::bit_cast<int32_t>(p.life) > 0;
}

/// A fixed array of records handed out in order; a full pool refuses, and only
/// addOrReuse takes back a dead record.
class ParticlePool
{
public:
    /// A fresh array of max(n, 0) zeroed records, none handed out.
    void allocate(int n);
    /// Every record zeroed, none handed out.
    void clear();
    /// The next record never handed out, or null when all were.
    ParticleRecord* add();
    /// add, or when the pool is full the first dead record (lowest index); null when
    /// every record lives. A live record is never given out again.
    ParticleRecord* addOrReuse();

    /// The record of an index below maxParticles, else null.
    ParticleRecord* at(int index) { return index >= 0 && index < maxParticles ? &particles[size_t(index)] : nullptr; }
    const ParticleRecord* at(int index) const
    {
        return index >= 0 && index < maxParticles ? &particles[size_t(index)] : nullptr;
    }
    /// The index of a record of this pool.
    int indexOf(const ParticleRecord* p) const { return int(p - particles.get()); }
    /// Records never handed out are zero, so dead: walking all of them is safe.
    bool isConsistent() const { return maxParticles > 0 && totalParticles <= maxParticles; }

    int maxParticles = 0;   ///< capacity
    int totalParticles = 0; ///< records handed out so far
    std::unique_ptr<ParticleRecord[]> particles;
};

/// A system with a pool and a step timer on the game clock.
class PooledParticleSystem : public ParticleSystem
{
public:
    PooledParticleSystem(int attachToSid, int processType) : ParticleSystem(attachToSid, processType) {}

    ParticlePool pool;
    StepTimer timer;
    int started = 0; ///< most effects set it up on their first tick
};

/// A pooled system that lives at a board point of its own: it creates a placeholder
/// squid there, which goes when the process ends.
class PlaceHolderParticleSystem : public PooledParticleSystem
{
public:
    /// At a board point (tiles).
    PlaceHolderParticleSystem(float x, float y, int processType);
    /// At the present position of squid sid.
    PlaceHolderParticleSystem(int sid, int processType);

    /// The placeholder squid: valid, not free and not dead.
    bool placeHolderAlive() const;

private:
    void place(float x, float y, int popFlags, int processType);
};
