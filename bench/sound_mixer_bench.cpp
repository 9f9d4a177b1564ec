/// @file The software mixer: one device period of output with 1 to 16 looping voices,
/// at the sounds' own rate and resampled, in output frames per second.
#include "platform/audio_mixer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int PERIOD_FRAMES = 512;

void mixVoices(benchmark::State& state, int sourceRate)
{
    AudioMixer mixer({2, 22050, 16});
    std::vector<int16_t> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t((i * 37) % 20000 - 10000);
    const int voices = int(state.range(0));
    for (int v = 0; v < voices; ++v)
    {
        const int id = mixer.createBuffer({1, sourceRate, 16}, tone.data(), int(tone.size() * 2));
        mixer.setVolume(id, -300 * v);
        mixer.setPan(id, v % 2 ? 2000 : -2000);
        mixer.play(id, true);
    }
    std::vector<int16_t> out(PERIOD_FRAMES * 2);
    for (auto _ : state)
    {
        mixer.mix(out.data(), int(out.size() * 2));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * PERIOD_FRAMES);
}

void BM_MixerSameRate(benchmark::State& state)
{
    mixVoices(state, 22050);
}

void BM_MixerResampled(benchmark::State& state)
{
    mixVoices(state, 11025);
}

} // namespace

BENCHMARK(BM_MixerSameRate)->Arg(1)->Arg(8)->Arg(16);
BENCHMARK(BM_MixerResampled)->Arg(1)->Arg(8)->Arg(16);
