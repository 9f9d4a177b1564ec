/// @file The smoke emitter: puffs from a point of a squid that drift, split while young
/// and fade through the palette's smoke colours.
#pragma once

#include "display/particlePool.h"

class ParticleEmitter : public PooledParticleSystem
{
public:
    static constexpr int POOL_SIZE = 200;
    /// bursts of an emitter that puffs on its timer until its squid goes.
    static constexpr int FOREVER = -1;

    ParticleEmitter(int attachSid, int offsetX, int offsetY, float driftX, float driftY, float life, float baseSpeed,
                    float spread, float interval, float speedJitter);

    /// Emission, splitting and drift; never throttled.
    void tick() override;
    void draw(int screenX, int screenY) override;

    float nextTime = 0;         ///< accumulated time of the next timed puff
    float driftX, driftY;       ///< added to every puff's speed
    int offsetX, offsetY;       ///< the emission point from the squid's position, pixels
    int bursts = 8;             ///< puffs to come, one a step; FOREVER for timed puffs
    float life;                 ///< of a new puff, and the colour scale's maximum
    float baseSpeed;            ///< added to both speeds of a new puff
    float spread;               ///< side of the square puffs are born in
    float interval;             ///< mean spacing of timed puffs, tenths of a second
    float speedJitter;          ///< half-range of the random part of a puff's speed

private:
    /// A puff at (x, y) with a fresh speed and the given life; null when the pool is full.
    ParticleRecord* puff(float x, float y, float puffLife);
};
