#include "effects/pedals/zuza/ZuzaOverdriveWavefront.h"

// Fused multiply-adds only where the lane code asks for them: the input filters then compute
// exactly what they compute sample by sample, and every build of the wave agrees with itself
// whichever lanes a channel runs in.
#if !defined(__clang__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "effects/pedals/common/OneDiodeLanes.h"
#include "effects/pedals/zuza/ZuzaOverdrive.h"

#include <cassert>
#include <cmath>
#include <type_traits>

namespace Corvane
{
namespace
{
const PedalIsa build = widestPedalIsa();

constexpr int stagesPerChannel = 3;
constexpr int maxChannels = 2;

// What the wave needs of a channel: its input filter and level, and its stages' designs
// and state records.
struct WaveChannel
{
    ZuzaOverdriveInputFilter* filter;
    ZuzaOverdriveInputFilter::Section section;
    double level;
    const OneDiodeDesign* designs[stagesPerChannel];
    OneDiodeStageState states[stagesPerChannel];
};

// A group of lanes holds one channel (four lanes) or two (eight): channel c's gain,
// clipping and tone stages in lanes 4c, 4c + 1 and 4c + 2 of its group, stages 3c, 3c + 1
// and 3c + 2 of the wave.
template <int W>
struct Layout
{
    static constexpr int channelsPerGroup = W / 4;
    static constexpr int group(int channel) { return channel / channelsPerGroup; }
    static constexpr int lane(int channel, int stage) { return 4 * (channel % channelsPerGroup) + stage; }
};

template <int W, typename Lanes>
struct Block
{
    OneDiodeLanes<W, Lanes> lanes[(maxChannels + Layout<W>::channelsPerGroup - 1) / Layout<W>::channelsPerGroup];
};

// What each lane takes from the lanes' outputs of the step before: a gain stage its channel's
// input (filled in later), a clipping stage the gain stage's output, a tone stage the
// clipping stage's, an unused lane its own.
template <int W, typename V>
__attribute__((always_inline)) inline V passOn(V o) noexcept
{
    if constexpr (std::is_same_v<V, PedalPairOf2>)
        return V {__builtin_shufflevector(o.low, o.low, 0, 0), __builtin_shufflevector(o.low, o.high, 1, 3)};
    else if constexpr (std::is_same_v<V, PedalQuadOf2>)
        return V {{__builtin_shufflevector(o.low.low, o.low.low, 0, 0), __builtin_shufflevector(o.low.low, o.low.high, 1, 3)},
                  {__builtin_shufflevector(o.low.high, o.high.low, 0, 2),
                   __builtin_shufflevector(o.high.low, o.high.high, 1, 3)}};
    else if constexpr (W == 8)
        return __builtin_shufflevector(o, o, 0, 0, 1, 3, 2, 4, 5, 7);
    else
        return __builtin_shufflevector(o, o, 0, 0, 1, 3);
}

template <PedalIsa I, int W, typename Lanes, int C>
__attribute__((always_inline)) inline void runBody(Block<W, Lanes>& b, WaveChannel* channels, const double* x,
                                                   double* __restrict y, int n) noexcept
{
    using L = Layout<W>;
    using V = Lanes;
    using Mask = PedalMask<V>;
    constexpr int G = (C + L::channelsPerGroup - 1) / L::channelsPerGroup;
    constexpr int depth = stagesPerChannel * C - 1;
    // Local copies, which the output stores cannot reach, stay in registers.
    OneDiodeLanes<W, Lanes> lanes[G];
    for (int g = 0; g < G; ++g)
        lanes[g] = b.lanes[g];
    constexpr int lastGroup = L::group(C - 1);
    constexpr int lastLane = L::lane(C - 1, 2);
    const double levelLast = channels[C - 1].level;

    // The channels' input filters run in the gain stages' lanes, in front of the solve, as
    // processing runs them sample by sample; the other lanes pass their input through.
    V b0[G], b1[G], a1[G], state[G], initial[G], scale[G];
    for (int g = 0; g < G; ++g)
    {
        b0[g] = splatPedalLanes<V>(1.0);
        scale[g] = splatPedalLanes<V>(1.0);
        b1[g] = a1[g] = state[g] = initial[g] = V {};
    }
    for (int c = 0; c < C; ++c)
    {
        const auto& f = channels[c].section;
        const int g = L::group(c), l = L::lane(c, 0);
        setPedalLane(b0[g], l, f.b0);
        setPedalLane(b1[g], l, f.b1);
        setPedalLane(a1[g], l, f.a1);
        setPedalLane(state[g], l, f.state);
        setPedalLane(initial[g], l, f.initialState);
        // A channel behind another takes that channel's output, level compensation included.
        if (c > 0)
            setPedalLane(scale[g], l, channels[c - 1].level);
    }
    const V largest = splatPedalLanes<V>(1.7976931348623157e308);

    V out[G] = {};
    // Each stage takes what the stage before it gave in the previous step.
    const auto inputs = [&](int t, V (&in)[G], const Mask* live) __attribute__((always_inline)) {
        V raw[G];
        for (int g = 0; g < G; ++g)
            raw[g] = passOn<W>(out[g]);
        setPedalLane(raw[0], 0, t < n ? x[t] : 0.0);
        if constexpr (W == 4 && C > 1)
            setPedalLane(raw[1], 0, pedalLane(out[0], 2));
        for (int g = 0; g < G; ++g)
        {
            const V u = raw[g] * scale[g];
            const V filtered = b0[g] * u + state[g];
            const V next = b1[g] * u - a1[g] * filtered;
            // A non-finite input would otherwise stay in the filter and mute the channel.
            const Mask finite = pedalAtMost<I>(absPedalLanes(filtered), largest);
            in[g] = selectPedalLanes(finite, filtered, V {});
            V kept = selectPedalLanes(finite, next, initial[g]);
            if (live != nullptr)
                kept = selectPedalLanes(live[g], kept, state[g]);
            state[g] = kept;
        }
    };
    const auto edgeStep = [&](int t) __attribute__((always_inline)) {
        Mask live[G] = {};
        for (int c = 0; c < C; ++c)
            for (int s = 0; s < stagesPerChannel; ++s)
            {
                const int sample = t - stagesPerChannel * c - s;
                setPedalLane(live[L::group(c)], L::lane(c, s), sample >= 0 && sample < n ? -1 : 0);
            }
        V in[G];
        inputs(t, in, live);
        for (int g = 0; g < G; ++g)
            out[g] = lanes[g].template step<I, true>(in[g], live[g]);
        if (t - depth >= 0 && t - depth < n)
            y[t - depth] = pedalLane(out[lastGroup], lastLane) * levelLast;
    };

    int t = 0;
    for (; t < depth && t < n + depth; ++t)
        edgeStep(t);
    for (; t < n; ++t)
    {
        V in[G];
        inputs(t, in, nullptr);
        for (int g = 0; g < G; ++g)
            out[g] = lanes[g].template step<I, false>(in[g], Mask {});
        y[t - depth] = pedalLane(out[lastGroup], lastLane) * levelLast;
    }
    for (; t < n + depth; ++t)
        edgeStep(t);
    for (int g = 0; g < G; ++g)
        b.lanes[g].state = lanes[g].state;
    for (int c = 0; c < C; ++c)
        channels[c].section.state = pedalLane(state[L::group(c)], L::lane(c, 0));
}

template <PedalIsa I, int W, typename Lanes = typename PedalVectors<W>::Lanes>
__attribute__((always_inline)) inline void runAll(WaveChannel* channels, int count,
                                                  const double* input, double* output, int frames) noexcept
{
    using L = Layout<W>;
    Block<W, Lanes> b {};
    for (int c = 0; c < count; ++c)
        for (int s = 0; s < stagesPerChannel; ++s)
        {
            b.lanes[L::group(c)].setLane(L::lane(c, s), *channels[c].designs[s]);
            b.lanes[L::group(c)].loadLane(L::lane(c, s), *channels[c].designs[s], channels[c].states[s]);
        }
    if (count > 1)
        runBody<I, W, Lanes, 2>(b, channels, input, output, frames);
    else
        runBody<I, W, Lanes, 1>(b, channels, input, output, frames);
    for (int c = 0; c < count; ++c)
        for (int s = 0; s < stagesPerChannel; ++s)
            b.lanes[L::group(c)].storeLane(L::lane(c, s), *channels[c].designs[s], channels[c].states[s]);
}

__attribute__((target("avx512f,avx512dq,avx2,fma"))) void runAvx512(WaveChannel* c, int count,
                                                                     const double* x, double* y, int n) noexcept
{
    runAll<PedalIsa::avx512, 8>(c, count, x, y, n);
}

// With sixteen registers, eight lanes as two AVX registers spill enough to cost what one
// lockstep loop saves, so each channel keeps a register of its own here.
__attribute__((target("avx2,fma"))) void runAvx2(WaveChannel* c, int count, const double* x,
                                                 double* y, int n) noexcept
{
    runAll<PedalIsa::avx2, 4>(c, count, x, y, n);
}

// A vector wider than SSE2's registers would live in memory; pairs of them stay in registers,
// and two channels then run in one lockstep loop.
void runBaseline(WaveChannel* c, int count, const double* x, double* y, int n) noexcept
{
    if (count > 1)
        runAll<PedalIsa::baseline, 8, PedalQuadOf2>(c, count, x, y, n);
    else
        runAll<PedalIsa::baseline, 4, PedalPairOf2>(c, count, x, y, n);
}
} // namespace

void ZuzaOverdriveWavefront::run(ZuzaOverdrive* const* channels, int count, const double* input, double* output,
                                 int frames) noexcept
{
    run(build, channels, count, input, output, frames);
}

void ZuzaOverdriveWavefront::run(PedalIsa isa, ZuzaOverdrive* const* channels, int count, const double* input,
                                 double* output, int frames) noexcept
{
    assert(pedalIsaSupported(isa));
    if (frames < 1)
        return;
    WaveChannel c[maxChannels];
    for (int i = 0; i < count; ++i)
    {
        ZuzaOverdrive& z = *channels[i];
        c[i] = {&z.inputFilter,
                z.inputFilter.takeSection(),
                z.levelCompensation,
                {&z.gainStage.blockDesign(), &z.clippingStage.blockDesign(), &z.toneStage.blockDesign()},
                {z.gainStage.laneState(), z.clippingStage.laneState(), z.toneStage.laneState()}};
    }
    // Two channels fill one eight-lane register; one channel needs only four lanes.
    if (isa == PedalIsa::avx512 && count > 1)
        runAvx512(c, count, input, output, frames);
    else if (isa != PedalIsa::baseline)
        runAvx2(c, count, input, output, frames);
    else
        runBaseline(c, count, input, output, frames);
    for (int i = 0; i < count; ++i)
        c[i].filter->keepState(c[i].section.state);
}
} // namespace Corvane
