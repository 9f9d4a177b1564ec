/// @file Frames with many effects: 50 particle systems of 200 particles each, 50 fiery
/// tails behind moving squids, pieces bursting into shrapnel, 50 burning pieces and 50
/// smoke emitters, each timed against the same frame of the same board without them
/// (the counter timesPlainFrame).
#include "bench/bench_board.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/random.h"
#include "display/effectColors.h"
#include "display/effects.h"
#include "display/particlePool.h"
#include "display/shrapnel.h"
#include "display/smoke.h"
#include "display/trail.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using benchboard::Board;

constexpr int SYSTEMS = 50;
constexpr int PARTICLES = 200;

/// Sparks that rise, drift with the wind and fade, drawn a pixel each: the work of a
/// typical pooled effect. They step through the base throttle.
class Sparks : public PooledParticleSystem
{
public:
    explicit Sparks(int sid) : PooledParticleSystem(sid, smokeSystemProcessType)
    {
        pool.allocate(PARTICLES);
        depth = zoMISSILES;
        colours.setRange(110, 117);
    }
    void step() override
    {
        const PixelPoint at = squidPixelPoint(attachToSid);
        if (!started)
        {
            timer.reset();
            started = 1;
        }
        timer.update();
        PixelBox box{at.x, at.y, at.x, at.y};
        for (int i = 0; i < pool.maxParticles; ++i)
        {
            ParticleRecord& p = pool.particles[size_t(i)];
            if (!isAlive(p))
            {
                // A spark that died starts again at the squid.
                p = ParticleRecord{at.x + randomFloat(-8, 8), at.y + randomFloat(-4, 4), 0, -1.5f,
                                   randomFloat(5, 15), 0};
            }
            p.life -= timer.delta;
            p.vx += windX;
            p.x += p.vx * timer.delta;
            p.y += p.vy * timer.delta;
            box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x + 1), box.bottom = std::max(box.bottom, p.y + 1);
        }
        setBounds(box);
    }
    void draw(int, int) override
    {
        const float sx = publishedView.scrollPixXf, sy = publishedView.scrollPixYf;
        for (int i = 0; i < pool.maxParticles; ++i)
        {
            const ParticleRecord& p = pool.particles[size_t(i)];
            if (isAlive(p))
                setPixel(truncPixel(p.x - sx), truncPixel(p.y - sy), colours.pick(p.life, 15));
        }
    }
    ParticleColors colours;
};

/// One game frame of 1/30 s and its picture: four pieces move (those carrying effects
/// among them), the wind and every process step, the dirty rectangles are redrawn.
void frame(Board& board, int& step)
{
    for (int k = 0; k < 4; ++k)
    {
        MainSquid* m = board.movers[size_t((step * 4 + k) % SYSTEMS)];
        const float dx = (step & 1) ? 0.25f : -0.25f;
        m->depop(0);
        m->popTo(m->x + dx, m->y, 0);
    }
    ++step;
    frameGameTime += 1.0 / 30;
    ++frameCount;
    updateWind();
    runProcesses();
    renderFrame();
    rendererPresent();
}

double seconds(Board& board, int& step, int64_t n)
{
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i)
    {
        frame(board, step);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Nothing more to do in a frame.
struct NoRenewal
{
    void operator()(Board&, int) const {}
};

/// The frame with the effects that start(sid) puts on 50 of the board's pieces (and
/// renew(board, step) adds before each frame), then the plain frame as many times.
template <class Start, class Renew = NoRenewal>
void measureAgainstPlain(benchmark::State& state, Start start, Renew renew = {})
{
    Board board;
    initKernel();
    registerEffectFactories();
    // Pieces that can burn, hurt.
    getType(priestType)->typeFlags |= TYPE_FLAG_HAS_HIT_POINTS;
    getType(priestType)->maxHitPoints = 100;
    for (MainSquid* m : board.movers)
        m->setHitPoints(10);
    randomState = 99;
    int step = 0;
    for (int i = 0; i < SYSTEMS; ++i)
        start(board.movers[size_t(i)]->getSid());
    for (int i = 0; i < 30; ++i)
    {
        renew(board, step);
        frame(board, step); // every effect under way
    }
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        renew(board, step);
        frame(board, step);
        benchmark::ClobberMemory();
    }
    const double withEffects = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The same frames without the effects, as many as were measured with them.
    initKernel();
    const double plain = seconds(board, step, int64_t(state.iterations()));
    state.counters["timesPlainFrame"] = plain > 0 ? withEffects / plain : 0;
    forgetEffectColors();
}

void BM_FrameWithFiftyParticleSystems(benchmark::State& state)
{
    measureAgainstPlain(state, [](int sid) { keepIfRunning(new Sparks(sid)); });
}

void BM_FrameWithFiftyFieryTails(benchmark::State& state)
{
    measureAgainstPlain(state, [](int sid) { getType(fieryTailSystemProcessType)->processFactory(sid, 0); });
}

void BM_FrameWithPiecesBurstingIntoShrapnel(benchmark::State& state)
{
    // Two pieces of some 650 opaque pixels burst every frame: about twenty bursts of a
    // particle per pixel in the air at once, each ticked every frame.
    measureAgainstPlain(
        state, [](int) {},
        [](Board& board, int step) {
            for (int k = 0; k < 2; ++k)
                createShrapnel(board.movers[size_t((step * 2 + k) % SYSTEMS)]->getSid(), 0);
        });
}

void BM_FrameWithFiftyBurningPieces(benchmark::State& state)
{
    measureAgainstPlain(state, [](int sid) { startBurning(sid); });
}

void BM_FrameWithFiftySmokeEmitters(benchmark::State& state)
{
    measureAgainstPlain(state,
                        [](int sid) { startParticleEmitterBursts(sid, 0, -20, ParticleEmitter::FOREVER, 3.0f); });
}

} // namespace

BENCHMARK(BM_FrameWithFiftyParticleSystems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithFiftyFieryTails)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPiecesBurstingIntoShrapnel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithFiftyBurningPieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithFiftySmokeEmitters)->Unit(benchmark::kMicrosecond);
