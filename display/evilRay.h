/// @file The evil ray: balls that drop from a source squid every 1.5 s, fall, grow in
/// rings and sound their impact as they die.
#pragma once

#include "display/particlePool.h"

class EvilRayProcess : public PooledParticleSystem
{
public:
    /// Balls in all; the pool is never reused, so after these the ray emits no more.
    static constexpr int POOL_SIZE = 50;
    static constexpr float EMIT_INTERVAL = 15.0f; ///< tenths of a second
    static constexpr float FALL_SPEED = 3.0f;
    static constexpr float BALL_LIFE = 13.0f;
    /// A ball grows to this radius as it dies.
    static constexpr int FULL_RADIUS = 8;
    /// The notify kind that stops the ray; it lives on until its last ball has died.
    static constexpr int NOTIFY_STOP = 3;

    /// Attached to sid; the source is the one set by setEvilRaySource, or sid itself.
    explicit EvilRayProcess(int sid);

    void tick() override;
    void notify(int kind, int a, int b) override;
    void draw(int screenX, int screenY) override;

    float nextEmit = 0; ///< accumulated tenths of a second of the next ball
    int source = 0;     ///< the squid the balls drop from
    int stopping = 0;
};
