/*
 * Benchmarks the pitch detector, tuner, noise gate and metronome on a synthetic
 * plucked-string-like tone. Each benchmark builds its processor and input first, times one call
 * per iteration, then passes the number of samples that call stands for to a shared reporting
 * function. That function turns the count into a speed relative to real time, so the four results
 * can be compared.
 */
#include "dsp/gate/NoiseGate.h"
#include "dsp/metronome/Metronome.h"
#include "dsp/tuner/GuitarTuner.h"
#include "dsp/tuner/PitchDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Cost of the input path's utility processors at 48 kHz. The "xRealTime"
// counter is seconds of audio processed per second of CPU time.

namespace
{
constexpr float rate = 48000.0f;
constexpr int block = 256;

// A 110 Hz fundamental with two weaker harmonics. The amplitudes add up to 0.45, so the signal
// stays well inside full scale.
std::vector<double> guitarLike(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / static_cast<double>(rate);
        x[static_cast<std::size_t>(i)] = 0.3 * std::sin(2 * M_PI * 110.0 * t) + 0.1 * std::sin(2 * M_PI * 220.0 * t)
                                         + 0.05 * std::sin(2 * M_PI * 330.0 * t);
    }
    return x;
}

// Call it after the loop, when the iteration count is final. The counter is audio seconds divided
// by CPU seconds: 1000 iterations of 256 samples are 5.33 s of audio, and if they took 0.01 s the
// result is 533.
void reportRealTime(benchmark::State& state, double samplesPerIteration)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samplesPerIteration));
    state.counters["xRealTime"] = benchmark::Counter(state.iterations() * samplesPerIteration / rate,
                                                     benchmark::Counter::kIsRate);
}

// One analysis of a 4096-sample window; the tuner runs one per 1024 samples.
void BM_PitchDetectorWindow(benchmark::State& state)
{
    // The window given to detect must hold the 4096 samples set here.
    Corvane::PitchDetector<double> detector(4096, rate);
    const auto window = guitarLike(4096);
    double result = 0.0;
    for (auto _ : state)
    {
        detector.detect(window.data(), result);
        benchmark::DoNotOptimize(result);
    }
    // Each analysis stands for one hop of new audio.
    reportRealTime(state, 1024.0);
}
BENCHMARK(BM_PitchDetectorWindow);

void BM_GuitarTunerStereo(benchmark::State& state)
{
    Corvane::GuitarTuner tuner("Guitar Tuner", rate);
    tuner.setBlockSize(block);
    const auto input = guitarLike(48000);
    std::vector<double> out0(block), out1(block);
    int offset = 0;
    for (auto _ : state)
    {
        tuner.processStereo(input.data() + offset, input.data() + offset, out0.data(), out1.data(), block);
        // The wrap at 47744 keeps offset + 256 within the 48000 samples. After 47616 the sum 47872
        // wraps to 128, so later passes read blocks at shifted positions.
        offset = (offset + block) % (48000 - block);
        benchmark::DoNotOptimize(out0.data());
    }
    reportRealTime(state, block);
}
BENCHMARK(BM_GuitarTunerStereo);

void BM_NoiseGateMono(benchmark::State& state)
{
    Corvane::NoiseGate gate("Noise Gate", rate);
    gate.setParameterValue(Corvane::NoiseGate::thresholdParameter, 0.3f);
    gate.setBlockSize(block);
    // The same 256 samples come round each time, a little over half a period of the 110 Hz tone.
    const auto input = guitarLike(block);
    std::vector<double> out(block);
    for (auto _ : state)
    {
        gate.processMono(input.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    reportRealTime(state, block);
}
BENCHMARK(BM_NoiseGateMono);

void BM_MetronomeStereo(benchmark::State& state)
{
    Corvane::Metronome metronome("Metronome", rate);
    // At 240 beats per minute a beat falls every 12000 samples, about once in 47 blocks, so the
    // figure averages blocks with and without a beat starting.
    metronome.setMetadataValue("Bpm", Corvane::Variant(240.0));
    metronome.setBlockSize(block);
    const auto input = guitarLike(block);
    std::vector<double> out0(block), out1(block);
    for (auto _ : state)
    {
        metronome.processStereo(input.data(), input.data(), out0.data(), out1.data(), block);
        benchmark::DoNotOptimize(out0.data());
    }
    reportRealTime(state, block);
}
BENCHMARK(BM_MetronomeStereo);
} // namespace
