#include "amp/preamp/BrelanzaTollanOverdrivePreampA.h"
#include "amp/preamp/BrelanzaTollanOverdrivePreampB.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Corvane;

namespace
{
constexpr float kRate = 192000.0f; // 48 kHz with 4x oversampling
constexpr int kBlock = 4096;

struct DriveLevel
{
    double amplitude; // input volts
    double taper;     // drive / overdrive pot after its taper
};

// Clean: a soft pick with the pot low; medium: the default pot and a firm pick; high: the
// pot fully up and a +12 dBFS input.
constexpr DriveLevel kLevels[] = { { 0.1, 0.03 }, { 0.5, 0.094 }, { 4.0, 1.0 } };

std::vector<double> guitarLikeInput(double amplitude)
{
    // Two partials of an open string and a slow decay, so that the solver sees changing slopes.
    std::vector<double> x(kBlock * 16);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = double(i) / kRate;
        const double envelope = 0.6 + 0.4 * std::exp(-3.0 * t);
        x[i] = amplitude * envelope * (0.8 * std::sin(2.0 * M_PI * 110.0 * t) + 0.2 * std::sin(2.0 * M_PI * 330.0 * t));
    }
    return x;
}

template <typename Solver>
void runChannel(benchmark::State& state, Solver& solver, const std::vector<double>& x, bool baseline = false)
{
    size_t pos = 0;
    double sink = 0.0;
    long long iterations = 0;
    long long samples = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            if (baseline)
                solver.stepBaseline(x[pos]);
            else
                solver.step(x[pos]);
            sink += solver.handOver();
            iterations += solver.lastIterations();
            pos = pos + 1 == x.size() ? 0 : pos + 1;
        }
        samples += kBlock;
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(samples);
    state.counters["iter/sample"] = double(iterations) / double(samples);
    state.counters["ns/sample"] = benchmark::Counter(double(samples) * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Real-time factor of one channel at 48 kHz x 4: oversampled samples per second / 192000.
    state.counters["realtime_x"] = benchmark::Counter(double(samples) / kRate, benchmark::Counter::kIsRate);
}

void BM_ChannelZero(benchmark::State& state)
{
    const DriveLevel level = kLevels[state.range(0)];
    BrelanzaTollanOverdrivePreampA solver(kRate);
    solver.configureCircuit();
    solver.setDrive(level.taper);
    runChannel(state, solver, guitarLikeInput(level.amplitude));
}

void BM_ChannelOne(benchmark::State& state)
{
    const DriveLevel level = kLevels[state.range(0)];
    BrelanzaTollanOverdrivePreampB solver(kRate);
    solver.configureCircuit();
    solver.setOverdrive(level.taper);
    runChannel(state, solver, guitarLikeInput(level.amplitude));
}

// Channel 0 at high drive on the SSE2 build of the step, for processors without AVX2.
void BM_ChannelZeroBaseline(benchmark::State& state)
{
    BrelanzaTollanOverdrivePreampA solver(kRate);
    solver.configureCircuit();
    solver.setDrive(kLevels[2].taper);
    runChannel(state, solver, guitarLikeInput(kLevels[2].amplitude), true);
}
} // namespace

BENCHMARK(BM_ChannelZero)->ArgName("drive")->DenseRange(0, 2);
BENCHMARK(BM_ChannelOne)->ArgName("drive")->DenseRange(0, 2);
BENCHMARK(BM_ChannelZeroBaseline);
