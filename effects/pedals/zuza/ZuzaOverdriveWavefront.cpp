#include "effects/pedals/zuza/ZuzaOverdriveWavefront.h"

#include "effects/pedals/common/OneDiodeLanes.h"
#include "effects/pedals/zuza/ZuzaOverdrive.h"

#include <cmath>

namespace Corvane
{
namespace
{
const bool wideLanes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}();

// Each channel is one group of lanes: its gain, clipping and tone stages in lanes 0, 1 and 2,
// which are stages 3c, 3c + 1 and 3c + 2 of the wave.
constexpr int stagesPerChannel = 3;

struct Block
{
    OneDiodeLanes lanes[2];
    const OneDiodeDesign* designs[2][stagesPerChannel];
    ZuzaOverdriveInputFilter* secondFilter;
    double level[2];
};

// Kept out of line so the filter's arithmetic is the baseline build's wherever the wave
// calls it: a channel alone and the same channel behind another then agree bit for bit.
__attribute__((noinline)) double filtered(ZuzaOverdriveInputFilter& filter, double x) noexcept
{
    const double y = filter.processSample(x);
    if (std::isfinite(y))
        return y;
    // A non-finite input would otherwise stay in the filter and mute the channel.
    filter.reset();
    return 0.0;
}

template <bool Wide, int G>
__attribute__((always_inline)) inline void runBody(Block& b, double* __restrict y, int n) noexcept
{
    using V = PedalLanes;
    constexpr int depth = stagesPerChannel * G - 1;
    // Local copies, which the filter calls and the output stores cannot reach, stay in registers.
    OneDiodeLanes lanes[G];
    for (int g = 0; g < G; ++g)
        lanes[g] = b.lanes[g];
    const double levelFirst = b.level[0];
    const double levelLast = b.level[G - 1];

    V out[G] = {};
    // Each stage takes what the stage before it gave in the previous step.
    const auto inputs = [&](int t, bool first, bool second, V (&in)[G]) __attribute__((always_inline)) {
        for (int g = 0; g < G; ++g)
            in[g] = __builtin_shufflevector(out[g], out[g], 0, 0, 1, 3);
        in[0][0] = first ? y[t] : 0.0;
        if constexpr (G > 1)
            in[1][0] = second ? filtered(*b.secondFilter, out[0][2] * levelFirst) : 0.0;
    };
    const auto edgeStep = [&](int t) __attribute__((always_inline)) {
        PedalLaneMask live[G];
        for (int g = 0; g < G; ++g)
            for (int l = 0; l < OneDiodeLanes::lanes; ++l)
            {
                const int sample = t - stagesPerChannel * g - l;
                live[g][l] = l < stagesPerChannel && sample >= 0 && sample < n ? -1 : 0;
            }
        V in[G];
        inputs(t, live[0][0] != 0, G > 1 && live[G - 1][0] != 0, in);
        for (int g = 0; g < G; ++g)
            out[g] = lanes[g].template step<Wide, true>(in[g], live[g]);
        if (t - depth >= 0 && t - depth < n)
            y[t - depth] = out[G - 1][2] * levelLast;
    };

    int t = 0;
    for (; t < depth && t < n + depth; ++t)
        edgeStep(t);
    for (; t < n; ++t)
    {
        V in[G];
        inputs(t, true, true, in);
        for (int g = 0; g < G; ++g)
            out[g] = lanes[g].template step<Wide, false>(in[g], PedalLaneMask {});
        y[t - depth] = out[G - 1][2] * levelLast;
    }
    for (; t < n + depth; ++t)
        edgeStep(t);
    for (int g = 0; g < G; ++g)
        b.lanes[g].state = lanes[g].state;
}

__attribute__((target("avx2,fma"))) void runWide(Block& b, double* y, int n, int channels) noexcept
{
    if (channels > 1)
        runBody<true, 2>(b, y, n);
    else
        runBody<true, 1>(b, y, n);
}

void runBaseline(Block& b, double* y, int n, int channels) noexcept
{
    if (channels > 1)
        runBody<false, 2>(b, y, n);
    else
        runBody<false, 1>(b, y, n);
}
} // namespace

void ZuzaOverdriveWavefront::run(ZuzaOverdrive* const* channels, int count, const double* input, double* output,
                                 int frames) noexcept
{
    if (frames < 1)
        return;
    Block b {};
    b.secondFilter = count > 1 ? &channels[1]->inputFilter : nullptr;
    const auto forEachStage = [](ZuzaOverdrive& channel, auto&& f) {
        f(0, channel.gainStage);
        f(1, channel.clippingStage);
        f(2, channel.toneStage);
    };
    for (int c = 0; c < count; ++c)
    {
        b.level[c] = channels[c]->levelCompensation;
        forEachStage(*channels[c], [&](int lane, auto& stage) {
            const OneDiodeDesign& d = stage.blockDesign();
            b.designs[c][lane] = &d;
            b.lanes[c].setLane(lane, d);
            b.lanes[c].loadLane(lane, d, stage.laneState());
        });
    }
    ZuzaOverdriveInputFilter& first = channels[0]->inputFilter;
    for (int i = 0; i < frames; ++i)
        output[i] = filtered(first, input[i]);
    if (wideLanes)
        runWide(b, output, frames, count);
    else
        runBaseline(b, output, frames, count);
    for (int c = 0; c < count; ++c)
        forEachStage(*channels[c], [&](int lane, auto& stage) { b.lanes[c].storeLane(lane, *b.designs[c][lane], stage.laneState()); });
}
} // namespace Corvane
