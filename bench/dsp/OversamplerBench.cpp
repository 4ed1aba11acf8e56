/*
 * Runs 512-frame stereo blocks through the oversampler at factors 2, 4 and 8. The inner
 * processors, the factor and the block size are set up before the timed loop, so only processing
 * is measured. The result is given as time per base-rate frame, which makes the factors directly
 * comparable.
 */
#include "dsp/oversampling/PolyphaseIIROversamplerWrapper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Up- plus downsampling cost of the oversampler per stereo base-rate frame,
// with inner processors that only copy (their copy is part of the figure).

namespace
{
class Copy : public Corvane::SpecializedAudioProcessor<double>
{
public:
    explicit Copy(float rate) : SpecializedAudioProcessor<double>(1, 1, rate) {}
    void processActiveMono(const double* in, double* out, int n) override
    {
        for (int i = 0; i < n; ++i)
            out[i] = in[i];
    }
};

void BM_OversamplerStereo(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    constexpr int block = 512;
    Corvane::PolyphaseIIROversamplerWrapper<double, 1> oversampler(Corvane::createOversamplerPrototypes(), 44100.0f);
    // The copies are built for 352800 Hz, the rate at the highest factor, 8, whatever factor is
    // being run.
    oversampler.getInnerProcessors().add(new Copy(44100.0f * 8));
    oversampler.getInnerProcessors().add(new Copy(44100.0f * 8));
    oversampler.setOversamplingFactor(factor);
    oversampler.setBlockSize(block);

    std::vector<double> left(block), right(block);
    for (int i = 0; i < block; ++i)
    {
        left[i] = 0.5 * std::sin(0.01 * i);
        right[i] = 0.5 * std::cos(0.013 * i);
    }
    // Input and output are the same arrays, so each pass processes the previous pass's output.
    for (auto _ : state)
    {
        oversampler.processStereo(left.data(), right.data(), left.data(), right.data(), block);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
    // A frame is one left and right pair, so an iteration counts 512, not 1024. The inverted rate
    // is seconds per frame.
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * block,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_OversamplerStereo)->Arg(2)->Arg(4)->Arg(8);
