/// @file One kernel pass over a table of periodic processes whose squids ask to be
/// called again at once, at a fixed interval, or are not due.
#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/state.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <benchmark/benchmark.h>

namespace
{

/// Answers every call with the next interval in seconds.
class Ticker : public MainSquid
{
public:
    float handleMessage(int kind, int count, float interval) override { return interval; }
};

void BM_KernelPass(benchmark::State& state)
{
    resetTypeTable();
    setSquidFactory(bannerType, &buildSquidClass<Ticker>);
    server = 0;
    initSquids(NUM_SQUIDS);
    SquidHash::init();
    Spot::init();
    initKernel();
    const int count = static_cast<int>(state.range(0));
    const float interval = static_cast<float>(state.range(1)) / 100.0f;
    frameGameTime = 1000.0;
    for (int n = 0; n < count; ++n)
    {
        Squid* s = createSquid(bannerType, allocCLIENT);
        if (!s)
            break;
        s->asMainSquid()->popTo(10.5f + n % 200, 10.5f + n / 200, 0);
        new RegularProcess(1, s->getSid(), interval);
    }
    for (auto _ : state)
    {
        frameGameTime += 0.02;
        runProcesses();
    }
    state.SetItemsProcessed(state.iterations() * countProcesses());
    initKernel();
    setSquidFactory(bannerType, nullptr);
}
// Processes, interval in hundredths of a second (0.02 is every frame).
BENCHMARK(BM_KernelPass)->Args({100, 2})->Args({2900, 2})->Args({2900, 100});

} // namespace
