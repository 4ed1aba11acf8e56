/*
 * Measures guitar pedals and a graphic equaliser on a synthetic note. Each pedal benchmark takes
 * its sample rate from the registered argument, builds the pedal at that rate, sets a parameter or
 * two and passes it to runPedal, which needs only setBlockSize and processMono from it. Two small
 * adapters offer those same methods but force a given instruction-set build, so builds can be
 * compared under one loop. The equaliser has its own loop, since it drives two instances into two
 * buffers.
 */
#include "effects/eq/BrelanzaGEQ9.h"
#include "effects/pedals/comp/SimpleCompressor.h"
#include "effects/pedals/rattus/RattusDistortion.h"
#include "effects/pedals/scream/RU7.h"
#include "effects/pedals/zuza/ZuzaOverdriveDual.h"
#include "effects/pedals/zuza/ZuzaOverdriveWavefront.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

// Each pedal on a guitar-like signal (a decaying 110 Hz note with harmonics,
// driven into clipping), 256-sample blocks. "realtime" is seconds of audio
// processed per second of CPU at the benchmark's rate, the amplifier's
// oversampled 48 kHz x 4. The equaliser runs two instances
// (stereo) at 48 kHz. 48 kHz x 4 is 192 kHz, so one rate serves both.

namespace
{
constexpr int blockSize = 256;

std::vector<double> guitar(double fs, int n, double level)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        const double note = std::sin(2.0 * std::numbers::pi * 110.0 * t) +
                            0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * t) +
                            0.25 * std::sin(2.0 * std::numbers::pi * 330.0 * t);
        // At 192 kHz the 65536 samples cover 0.34 s, so the envelope only falls to about 0.5 and
        // does not restart; at 48 kHz they cover 1.37 s and the note restarts once.
        x[static_cast<std::size_t>(i)] = level * note * std::exp(-2.0 * std::fmod(t, 1.0));
    }
    return x;
}

template <typename Pedal>
void runPedal(benchmark::State& state, Pedal& pedal, double fs, int channels)
{
    const auto x = guitar(fs, 1 << 16, 0.3);
    std::vector<double> y(blockSize);
    // Only the block size is set here: the pedal must already have been built at fs, or the
    // realtime figure would not match the rate it runs at.
    pedal.setBlockSize(blockSize);
    std::size_t position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > x.size())
            position = 0;
        // With more than one channel the same object processes the same block again and overwrites
        // y. The callers here pass 1.
        for (int c = 0; c < channels; ++c)
            pedal.processMono(x.data() + position, y.data(), blockSize);
        position += blockSize;
        benchmark::DoNotOptimize(y.data());
    }
    // One iteration is one block, 256 / 192000 s or 1.33 ms of audio, so a block that takes 0.0133
    // ms of CPU gives a realtime of 100. Channels do not enter here, but they do multiply the item
    // count below.
    const double seconds = static_cast<double>(state.iterations()) * blockSize / fs;
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * blockSize * channels);
}

void BM_Zuza(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    Corvane::ZuzaOverdriveDual pedal("Zuza", static_cast<float>(fs));
    pedal.setParameterValue(1, 1.0f);
    runPedal(state, pedal, fs, 1);
}

// One channel alone, as with one of the pedal's halves switched off: its three stages
// fill a four-lane register by themselves.
void BM_ZuzaChannel(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    Corvane::ZuzaOverdrive channel("Zuza Stage A", static_cast<float>(fs));
    channel.setParameterValue(Corvane::ZuzaOverdrive::gainParameter, 1.0f);
    channel.setParameterValue(Corvane::ZuzaOverdrive::switch1Parameter, 1.0f);
    runPedal(state, channel, fs, 1);
}

// The dual pedal in each build of its block solver this processor runs (0 baseline,
// 1 AVX2 + FMA, 2 AVX-512), whatever the processor's own pick.
struct ZuzaInBuild
{
    // Held by reference, so the pedal has to outlive the adapter; parameters are set on the pedal
    // itself.
    Corvane::ZuzaOverdriveDual& pedal;
    Corvane::PedalIsa isa;

    void setBlockSize(int n) { pedal.setBlockSize(n); }
    void processMono(const double* x, double* y, int n)
    {
        // Hands both channels to the block solver directly, A first, instead of calling the
        // pedal's own processMono, so that isa decides the build. The 2 passed below has to match
        // the length of this array.
        Corvane::ZuzaOverdrive* const both[] = {&pedal.getChannelA(), &pedal.getChannelB()};
        Corvane::ZuzaOverdriveWavefront::run(isa, both, 2, x, y, n);
    }
};

void BM_ZuzaBuild(benchmark::State& state)
{
    const auto isa = static_cast<Corvane::PedalIsa>(state.range(1));
    // Checked before a pedal is built or a block is run, because an unsupported build would
    // execute instructions the processor lacks.
    if (!Corvane::pedalIsaSupported(isa))
    {
        state.SkipWithError("this processor does not run that build");
        return;
    }
    const double fs = static_cast<double>(state.range(0));
    Corvane::ZuzaOverdriveDual pedal("Zuza", static_cast<float>(fs));
    pedal.setParameterValue(1, 1.0f);
    ZuzaInBuild inBuild {pedal, isa};
    runPedal(state, inBuild, fs, 1);
}

void BM_Rattus(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    Corvane::RattusDistortion pedal("Rattus", static_cast<float>(fs));
    pedal.setParameterValue(Corvane::RattusDistortion::distortionParameter, 0.8f);
    runPedal(state, pedal, fs, 1);
}

void BM_Scream(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    Corvane::RU7 pedal("Scream", static_cast<float>(fs));
    pedal.setParameterValue(Corvane::RU7::driveParameter, 0.8f);
    runPedal(state, pedal, fs, 1);
}

// The pedal in each build of its block loop this processor runs (0 baseline, 1 AVX2),
// whatever the processor's own pick.
struct ScreamInBuild
{
    Corvane::RU7& pedal;
    Corvane::PedalIsa isa;

    void setBlockSize(int n) { pedal.setBlockSize(n); }
    void processMono(const double* x, double* y, int n) { pedal.processActiveMonoIn(isa, x, y, n); }
};

void BM_ScreamBuild(benchmark::State& state)
{
    const auto isa = static_cast<Corvane::PedalIsa>(state.range(1));
    if (!Corvane::pedalIsaSupported(isa))
    {
        state.SkipWithError("this processor does not run that build");
        return;
    }
    const double fs = static_cast<double>(state.range(0));
    Corvane::RU7 pedal("Scream", static_cast<float>(fs));
    pedal.setParameterValue(Corvane::RU7::driveParameter, 0.8f);
    ScreamInBuild inBuild {pedal, isa};
    runPedal(state, inBuild, fs, 1);
}

void BM_Comp(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    Corvane::SimpleCompressor pedal("Comp", static_cast<float>(fs));
    pedal.setParameterRealValue(Corvane::SimpleCompressor::thresholdParameter, -18.0f);
    runPedal(state, pedal, fs, 1);
}

void BM_GraphicEqualiserStereo(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    Corvane::BrelanzaGEQ9 left("Brelanza GEQ-9", static_cast<float>(fs));
    Corvane::BrelanzaGEQ9 right("Brelanza GEQ-9", static_cast<float>(fs));
    for (int i = 1; i <= Corvane::BrelanzaGEQ9::numBands; ++i)
    {
        // Odd bands go to 0.8 and even ones to 0.3, so no two neighbouring bands share a setting.
        // Band parameters start at index 1, and both sides are set alike.
        left.setParameterValue(i, i % 2 ? 0.8f : 0.3f);
        right.setParameterValue(i, i % 2 ? 0.8f : 0.3f);
    }
    const auto x = guitar(fs, 1 << 16, 0.3);
    std::vector<double> yl(blockSize), yr(blockSize);
    left.setBlockSize(blockSize);
    right.setBlockSize(blockSize);
    std::size_t position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > x.size())
            position = 0;
        left.processMono(x.data() + position, yl.data(), blockSize);
        right.processMono(x.data() + position, yr.data(), blockSize);
        position += blockSize;
        benchmark::DoNotOptimize(yl.data());
        benchmark::DoNotOptimize(yr.data());
    }
    // The left and right blocks of one iteration count as one stretch of time, 5.33 ms at 48 kHz,
    // so this is the speed of the stereo pair and not of one instance.
    const double seconds = static_cast<double>(state.iterations()) * blockSize / fs;
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_Zuza)->Arg(192000);
BENCHMARK(BM_ZuzaChannel)->Arg(192000);
// The first argument is the sample rate, the second the number that is cast to PedalIsa.
BENCHMARK(BM_ZuzaBuild)->Args({192000, 0})->Args({192000, 1})->Args({192000, 2});
BENCHMARK(BM_Rattus)->Arg(192000);
BENCHMARK(BM_Scream)->Arg(192000);
BENCHMARK(BM_ScreamBuild)->Args({192000, 0})->Args({192000, 1});
BENCHMARK(BM_Comp)->Arg(192000);
BENCHMARK(BM_GraphicEqualiserStereo)->Arg(48000);
