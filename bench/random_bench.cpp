/// @file The random generators.
#include "core/random.h"

#include <benchmark/benchmark.h>

// Times a draw from a generator seeded with a fixed 12345 and a call of randomInt(1000), with
// DoNotOptimize keeping the otherwise unused results alive.
static void BM_RandomGeneratorNext(benchmark::State& state)
{
    RandomGenerator g(12345);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.next());
}
BENCHMARK(BM_RandomGeneratorNext);

static void BM_RandomIntProgramWide(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(randomInt(1000));
}
BENCHMARK(BM_RandomIntProgramWide);
