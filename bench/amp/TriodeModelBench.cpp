#include "amp/devices/TubeModelSets.h"

#include <benchmark/benchmark.h>

using namespace Corvane;

namespace
{
// One Newton iteration of a preamplifier solver evaluates both triodes of all four lanes.
void BM_FourLaneTriodePair(benchmark::State& state)
{
    const auto& sets = TubeModelSets::get();
    LaneRow<double> Vg { { -1.0, 0.5, 2.0, -3.0 } }, Vk { { 1.3, 1.8, 1.4, 2.0 } }, Vp { { 170.0, 240.0, 190.0, 300.0 } };
    LaneRow<double> I, g, k, p;
    for (auto _ : state)
    {
        for (int pair = 0; pair < 2; ++pair)
        {
            sets.laneGridModel.evaluate(Vg, Vk, Vp, I, g, k, p);
            benchmark::DoNotOptimize(I);
            sets.lanePlateModel.evaluate(Vg, Vk, Vp, I, g, k, p);
            benchmark::DoNotOptimize(I);
        }
        Vg[0] += 1e-9;
    }
}
} // namespace

BENCHMARK(BM_FourLaneTriodePair);
