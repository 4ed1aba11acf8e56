/*
 * Measures how fast two delay processors run, using one shared timing loop. Each registered
 * benchmark passes its settings to a set-up function, which builds and configures a new processor
 * and hands it to runStereo. Set-up stays outside the timed loop, while the processor's state
 * carries over from one block to the next.
 */
#include "effects/delay/DualDelay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <xmmintrin.h>
#include <numbers>
#include <vector>

// Real-time factor of the Dual Delay, stereo at 48 kHz in blocks of 256: audio
// seconds processed per second of work, reported as the "realtime" counter.

namespace
{
constexpr float rate = 48000.0f;
constexpr int block = 256;

template <typename Processor>
void runStereo(benchmark::State& state, Processor& d)
{
    std::vector<double> inL(block), inR(block), outL(block), outR(block);
    // The same block is fed in every iteration: 256 samples hold about 1.17 cycles of 220 Hz, so
    // the tone jumps where blocks meet.
    for (int i = 0; i < block; ++i)
    {
        inL[static_cast<std::size_t>(i)] = 0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * i / rate);
        inR[static_cast<std::size_t>(i)] = 0.5 * std::sin(2.0 * std::numbers::pi * 330.0 * i / rate);
    }
    for (auto _ : state)
    {
        d.processStereo(inL.data(), inR.data(), outL.data(), outR.data(), block);
        // Together with the clobber below, this makes the compiler treat the output as read, so
        // the processing cannot be dropped.
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
    // kIsRate divides by the elapsed time: 1000 iterations are 256000 samples or about 5.33 s of
    // audio, so 0.01 s of work gives about 533.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * block / rate,
                                                    benchmark::Counter::kIsRate);
}

void runDualDelay(benchmark::State& state, const char* model, float pitchDepth, bool ducking)
{
    // The audio callback runs with denormals flushed to zero; so does this.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    Corvane::DualDelay d(Corvane::String("Dual Delay"), 44100.0f);
    d.setSampleRate(rate);
    d.setBlockSize(block);
    d.setMetadataValue(Corvane::String("Model"), Corvane::Variant(Corvane::String(model)));
    d.setParameterValue(Corvane::DualDelay::pitchModDepthParameter, pitchDepth);
    // Ducking is written to both engines, also when off, so neither is left at its default.
    for (auto* engine : {&d.getEngineDual(), &d.getEngineSingle()})
        engine->setParameterValue(Corvane::LabDelayV2::duckingFactorParameter, ducking ? 1.0f : 0.0f);
    runStereo(state, d);
}

// The Dual Delay's engines cannot play reversed: the reverse path is timed on an engine of its own.
void runReversedEngine(benchmark::State& state, float pitchDepth)
{
    // Set here too, as a filtered run may never enter runDualDelay; the OR keeps the register's
    // other bits.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    Corvane::LabDelayV2 engine(Corvane::String("Lab Delay"), 5.0, 2000.0, 44100.0f);
    engine.setSampleRate(rate);
    engine.setBlockSize(block);
    engine.setParameterValue(Corvane::LabDelayV2::pitchDepthParameter, pitchDepth);
    engine.setParameterValue(Corvane::LabDelayV2::reverseModeParameter, 1.0f);
    runStereo(state, engine);
}

void BM_DualDelayAnalogModulated(benchmark::State& state)
{
    runDualDelay(state, "Analog", 0.5f, false);
}
void BM_DualDelayDigitalModulated(benchmark::State& state)
{
    runDualDelay(state, "Digital", 0.5f, false);
}
void BM_DualDelayModulatedDucking(benchmark::State& state)
{
    runDualDelay(state, "Analog", 0.5f, true);
}
void BM_LabDelayModulatedReverse(benchmark::State& state)
{
    runReversedEngine(state, 0.5f);
}
} // namespace

BENCHMARK(BM_DualDelayAnalogModulated);
BENCHMARK(BM_DualDelayDigitalModulated);
BENCHMARK(BM_DualDelayModulatedDucking);
BENCHMARK(BM_LabDelayModulatedReverse);
