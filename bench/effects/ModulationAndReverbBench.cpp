/*
 * Times a chorus and a reverb through one shared stereo loop. Each benchmark builds its effect,
 * sets parameters or a model where it needs them, and hands it to runStereo, which sets the rate
 * and block size and then feeds it successive blocks of two prepared input signals. The effect
 * runs on from block to block without a reset, so steady processing is what gets timed, while
 * building and configuring stay outside the timed loop.
 */
#include "effects/modulation/MultiChorus.h"
#include "effects/reverb/BrelanzaReverb.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

// Rack effects in stereo at 48 kHz on a decaying guitar-like note, 256-sample
// blocks. "realtime" is seconds of stereo audio processed per second of CPU.

namespace
{
constexpr int blockSize = 256;
constexpr double fs = 48000.0;

std::vector<double> guitar(int n, double phase)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        // The phase shifts only the 110 and 330 Hz partials, so the right channel differs from the
        // left in waveform, not just in delay.
        const double note = std::sin(2.0 * std::numbers::pi * 110.0 * t + phase) +
                            0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * t) +
                            0.25 * std::sin(2.0 * std::numbers::pi * 330.0 * t + phase);
        // fmod brings the envelope back to 1 at sample 48000, so the 65536 samples that runStereo
        // asks for hold one full decay and part of a second one.
        x[static_cast<std::size_t>(i)] = 0.3 * note * std::exp(-2.0 * std::fmod(t, 1.0));
    }
    return x;
}

template <typename Effect>
void runStereo(benchmark::State& state, Effect& effect)
{
    const auto left = guitar(1 << 16, 0.0);
    const auto right = guitar(1 << 16, 0.7);
    std::vector<double> yl(blockSize), yr(blockSize);
    // Replaces the 44100 Hz given to the constructors before the first block is processed.
    effect.setSampleRate(static_cast<float>(fs));
    effect.setBlockSize(blockSize);
    std::size_t position = 0;
    for (auto _ : state)
    {
        // 65536 samples are 256 whole blocks, so the wrap comes after block 256 and no read passes
        // the end.
        if (position + blockSize > left.size())
            position = 0;
        effect.processStereo(left.data() + position, right.data() + position, yl.data(), yr.data(), blockSize);
        position += blockSize;
        benchmark::DoNotOptimize(yl.data());
        benchmark::DoNotOptimize(yr.data());
    }
    const double seconds = static_cast<double>(state.iterations()) * blockSize / fs;
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

void BM_ChorusDefaults(benchmark::State& state)
{
    Corvane::MultiChorus chorus("Chorus", 44100.0f);
    runStereo(state, chorus);
}
BENCHMARK(BM_ChorusDefaults);

void BM_ChorusFourVoicesTremolo(benchmark::State& state)
{
    Corvane::MultiChorus chorus("Chorus", 44100.0f);
    chorus.setParameterValue(Corvane::MultiChorus::tremoloParameter, 0.3f);
    runStereo(state, chorus);
}
BENCHMARK(BM_ChorusFourVoicesTremolo);

void BM_ChorusEightVoices(benchmark::State& state)
{
    Corvane::MultiChorus chorus("Chorus", 44100.0f);
    chorus.setParameterValue(Corvane::MultiChorus::voicesParameter, 1.0f);
    chorus.setParameterValue(Corvane::MultiChorus::tremoloParameter, 0.3f);
    runStereo(state, chorus);
}
BENCHMARK(BM_ChorusEightVoices);
void runReverb(benchmark::State& state, const char* model)
{
    Corvane::BrelanzaReverb reverb("Reverb", 44100.0f);
    reverb.setMetadataValue(Corvane::BrelanzaReverb::modelKey(), Corvane::Variant(Corvane::String(model)));
    runStereo(state, reverb);
}

void BM_ReverbStudio(benchmark::State& state)
{
    runReverb(state, "Studio");
}
BENCHMARK(BM_ReverbStudio);

void BM_ReverbChamber(benchmark::State& state)
{
    runReverb(state, "Chamber");
}
BENCHMARK(BM_ReverbChamber);

void BM_ReverbDigitalPlate(benchmark::State& state)
{
    runReverb(state, "Digital");
}
BENCHMARK(BM_ReverbDigitalPlate);
} // namespace
