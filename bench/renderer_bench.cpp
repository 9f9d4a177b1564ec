/// @file The renderer's frames: a full redraw of the 640 x 480 view with islands, several
/// hundred squids and clouds, and a typical frame with a few dirty rectangles; the
/// drawing and the presentation in the window (SDL's dummy driver) timed apart, each
/// relative to a memcpy of one 640 x 480 frame in the same run.
#include "bench/bench_board.h"
#include "bench/frame_copy.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using benchboard::Board;

/// Times the drawing and the presentation of each frame apart; the counters give each
/// per frame in microseconds and relative to a memcpy of one frame.
template <class Draw>
void measure(benchmark::State& state, Draw draw)
{
    double drawing = 0.0, presenting = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        draw();
        benchmark::ClobberMemory();
        const auto drawn = std::chrono::steady_clock::now();
        rendererPresent();
        benchmark::ClobberMemory();
        drawing += std::chrono::duration<double>(drawn - start).count();
        presenting += std::chrono::duration<double>(std::chrono::steady_clock::now() - drawn).count();
    }
    benchref::FrameCopy reference(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    const double copy = reference.seconds(int64_t(state.iterations()));
    const double frames = double(state.iterations());
    state.counters["draw_us"] = drawing / frames * 1e6;
    state.counters["present_us"] = presenting / frames * 1e6;
    state.counters["memcpy_us"] = copy / frames * 1e6;
    state.counters["timesMemcpy"] = copy > 0 ? drawing / copy : 0;
    state.counters["presentTimesMemcpy"] = copy > 0 ? presenting / copy : 0;
}

void BM_RendererFullRedraw(benchmark::State& state)
{
    Board board;
    measure(state, [] {
        invalidateAll();
        renderFrame();
    });
}

void BM_RendererTypicalFrame(benchmark::State& state)
{
    Board board;
    int step = 0;
    measure(state, [&] {
        // Four pieces move a little, as walking units do.
        for (int k = 0; k < 4; ++k)
        {
            MainSquid* m = board.movers[size_t((step * 4 + k) % int(board.movers.size()))];
            const float dx = (step & 1) ? 0.25f : -0.25f;
            m->depop(0);
            m->popTo(m->x + dx, m->y, 0);
        }
        ++step;
        renderFrame();
    });
}

void BM_FrameMemcpy(benchmark::State& state)
{
    benchref::FrameCopy reference(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    for (auto _ : state)
        reference.copy();
    state.counters["timesMemcpy"] = 1.0;
}

} // namespace

BENCHMARK(BM_RendererFullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererTypicalFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);
