/*
 * Measures what the processor framework adds around a small filter. OnePole is driven alone with
 * double blocks, with float blocks and in tail-out mode, then as a pair inside a crossfader and as
 * eight slots of a graph. Each benchmark sets the block size to its first argument, processes the
 * same input block over and over and reports frames per second, so results for equal block sizes
 * can be compared directly.
 */
#include "framework/processors/ProgrammableSpecializedAudioProcessorGraph.h"
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace Corvane;

// A one-pole low-pass: cheap enough that the framework's own cost shows.
class OnePole : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    OnePole() : ProgrammableSpecializedAudioProcessor<double>(1, 1, 48000.0f, "One Pole", 1)
    {
        // Declared before applyAll, so that the parameter exists when values are applied. Its
        // default gives 0.05 + 0.9 * 0.5 = 0.5, the same as the field's initial value.
        declareParameter(0, "Cutoff", 0.5f, ParameterRange());
        applyAll();
    }

    using AudioProcessor::processActiveMono;
    // Values from 0 to 1 map to coefficients from 0.05 to 0.95, so the filter neither freezes nor
    // passes its input through unchanged.
    void parameterChanged(int, float value) override { coefficient = 0.05 + 0.9 * value; }

    // Overriding this one overload would hide the inherited ones, which the using declaration
    // above brings back into view.
    void processActiveMono(const double* input, double* output, int frames) override
    {
        for (int i = 0; i < frames; ++i)
        {
            // Moves the state towards the input by a share of the gap: at 0.5, an input held at 1
            // gives 0.5, 0.75, 0.875. The state carries over from block to block.
            state += coefficient * (input[i] - state);
            output[i] = state;
        }
    }

private:
    double coefficient = 0.5;
    double state = 0.0;
};

std::vector<double> signal(int frames)
{
    std::vector<double> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = std::sin(0.01 * i);
    return v;
}

void DoubleBlockThroughDoubleProcessor(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    OnePole p;
    p.setBlockSize(frames);
    auto in = signal(frames);
    std::vector<double> out(in.size());
    for (auto _ : state)
    {
        p.processMono(in.data(), out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(DoubleBlockThroughDoubleProcessor)->Arg(64)->Arg(512);

void FloatBlockConvertedThroughDoubleProcessor(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    OnePole p;
    p.setBlockSize(frames);
    // Float buffers select the float overload of processMono, so the difference from the double
    // benchmark at the same block size is the cost of conversion.
    std::vector<float> in(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        in[static_cast<std::size_t>(i)] = std::sin(0.01f * i);
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        p.processMono(in.data(), out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(FloatBlockConvertedThroughDoubleProcessor)->Arg(64)->Arg(512);

void TailOutOverDrySignal(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    OnePole p;
    p.setBlockSize(frames);
    p.setTransition(1.0e9f, ProcessingMode::TailOut, true); // never ends
    p.setProcessingMode(ProcessingMode::TailOut);
    auto in = signal(frames);
    std::vector<double> out(in.size());
    for (auto _ : state)
    {
        p.processMono(in.data(), out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(TailOutOverDrySignal)->Arg(512);

// state.range(1): 0 idle, 1 crossfading every block.
void Crossfader(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const bool fading = state.range(1) != 0;
    SpecializedAudioProcessorCrossfader<double> fader(std::make_unique<OnePole>(), std::make_unique<OnePole>(),
                                                      1.0e6f, 0);
    // Registered for crossfading before its value changes, since the change below is what starts
    // the fade; leaving the parameter alone gives the idle case.
    fader.addCrossfadedParameter(0);
    fader.setBlockSize(frames);
    if (fading)
        fader.setParameterValue(0, 0.9f); // a fade far longer than the run
    auto in = signal(frames);
    std::vector<double> out(in.size());
    for (auto _ : state)
    {
        fader.processMono(in.data(), out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(Crossfader)->Args({ 512, 0 })->Args({ 512, 1 });

void GraphOfEightProcessors(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    // Declared before the graph and so destroyed after it: the graph gets raw pointers, while
    // ownership stays with this vector.
    std::vector<std::unique_ptr<OnePole>> processors;
    for (int i = 0; i < 8; ++i)
        processors.push_back(std::make_unique<OnePole>());
    ProgrammableSpecializedAudioProcessorGraph<double> graph(2, 2, 48000.0f);
    graph.setBlockSize(frames);
    for (int i = 0; i < 8; ++i)
        graph.setSlotProcessor(i, processors[static_cast<std::size_t>(i)].get());
    auto in = signal(frames);
    std::vector<double> out0(in.size());
    std::vector<double> out1(in.size());
    for (auto _ : state)
    {
        graph.processMonoToStereo(in.data(), out0.data(), out1.data(), frames);
        benchmark::DoNotOptimize(out1.data());
    }
    // Counts each frame once, not once per processor, so the time per item covers all eight.
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(GraphOfEightProcessors)->Arg(64)->Arg(512);
} // namespace
