/*
 * Times pitch shifting at two levels. The first benchmark sets up two complete transposers through
 * their metadata and parameters and feeds each a second of audio, for every algorithm at two
 * sample rates. The second drives one filter bank shifter directly, with wide vectors disallowed
 * while it is constructed. Both shift by about five semitones, and setup stays outside the timed
 * loops.
 */
#include "dsp/transposer/RollersPitchShifter.h"
#include "dsp/transposer/Transposer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Cost of one second of stereo audio (two transposers, as the application
// runs them) for each algorithm at +5 semitones, in 512-sample blocks.
// Real-time factor = 1 s / the reported time.

namespace
{
// The benchmark's first argument indexes this table and the text is passed on as the metadata
// value, so the order must match the argument list at registration.
const char* const algorithms[] = { "Holdtone LQ / LL", "Holdtone MQ / ML", "Holdtone HQ / HL",
                                   "Shredline LQ / LL" };

void BM_TransposerStereoSecond(benchmark::State& state)
{
    const char* algorithm = algorithms[state.range(0)];
    const float rate = static_cast<float>(state.range(1));
    constexpr int block = 512;
    std::unique_ptr<Corvane::Transposer> channels[2];
    for (auto& t : channels)
    {
        t = std::make_unique<Corvane::Transposer>("Transposer", 44100.0f);
        t->setSampleRate(rate);
        t->setBlockSize(block);
        t->setMetadataValue("Algorithm", Corvane::Variant(algorithm));
        // Maps a shift between -12.5 and +12.5 semitones onto 0 to 1, so +5 becomes 17.5 / 25 =
        // 0.7.
        t->setParameterValue(Corvane::Transposer::shiftParameter, (5.0f + 12.5f) / 25.0f);
    }
    const int frames = static_cast<int>(rate);
    std::vector<double> input(static_cast<std::size_t>(frames)), output(input.size());
    for (int i = 0; i < frames; ++i)
        input[static_cast<std::size_t>(i)] =
            0.3 * std::sin(2.0 * 3.141592653589793 * 220.0 * i / rate) + 0.2 * std::sin(0.37 * i);
    for (auto _ : state)
    {
        // Both channels read the same input and overwrite the same output. The last block is
        // shorter: 44100 frames are 86 blocks of 512 plus 68.
        for (auto& t : channels)
            for (int i = 0; i < frames; i += block)
                t->processMono(input.data() + i, output.data() + i, std::min(block, frames - i));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(algorithm);
}

void BM_FilterBankShifterPortable(benchmark::State& state)
{
    // The switch is static and shared by all shifters, so it is off only around this construction
    // and goes back on at once for whatever is built later.
    Corvane::RollersPitchShifter::allowWideVectors(false);
    Corvane::RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, 44100.0f);
    Corvane::RollersPitchShifter::allowWideVectors(true);
    shifter.setMaximumBlockSize(512);
    // Five semitones up is 2^(5/12), about 1.3348.
    shifter.setRatio(1.3348f);
    std::vector<float> input(512), output(512);
    for (int i = 0; i < 512; ++i)
        input[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.031f * i);
    // Both channels' worth of audio goes through one shifter: 88200 / 512 rounds down to 172
    // blocks, or 88064 samples.
    for (auto _ : state)
    {
        // One second of stereo at 44.1 kHz.
        for (int k = 0; k < 2 * 44100 / 512; ++k)
            shifter.process(input.data(), output.data(), 512);
        benchmark::DoNotOptimize(output.data());
    }
}
} // namespace

BENCHMARK(BM_TransposerStereoSecond)
    ->ArgsProduct({ { 0, 1, 2, 3 }, { 44100, 96000 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterBankShifterPortable)->Unit(benchmark::kMillisecond);
