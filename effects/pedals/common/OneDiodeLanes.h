#pragma once

#include "effects/pedals/common/OneDiodeDesign.h"
#include "effects/pedals/common/PedalLanes.h"

namespace Corvane
{
/** A stage's state as its record keeps it: node voltages in the circuit's order, the
    capacitors' history currents, and the input of the previous sample. */
struct OneDiodeStageState
{
    double* previous;
    double* beforePrevious;
    double* histories[OneDiodeDesign::capacitors];
    double* previousInput;
};

/** Up to W one-diode circuit stages solved side by side, one per lane, one sample per
    step: the lanes' Newton iterations run in lockstep, each lane held where it converged, so
    every lane computes what it would alone. An owner that chains stages feeds each lane
    the output the previous lane gave one step before (a wavefront), so the stages of a
    pedal overlap instead of waiting for each other. Newton procedure per lane: start at
    every node's 2 v[n-1] - v[n-2], stop when every node's update is within 1e-4 V, give up
    after 199 updates or on a value that is not finite; a lane that gives up returns to
    rest and outputs 0. Unused lanes hold an empty circuit and stay at 0. The lanes are one
    vector, or a PedalLanePair where the build's registers are narrower. */
template <int W, typename Lanes = typename PedalVectors<W>::Lanes>
struct OneDiodeLanes
{
    using V = Lanes;
    using Mask = PedalMask<Lanes>;
    static constexpr int lanes = W;
    static constexpr int N = OneDiodeDesign::nodes;
    static constexpr int K = OneDiodeDesign::sources;
    static constexpr int J = OneDiodeDesign::capacitors;
    static constexpr int maxUpdates = 199;

    void setLane(int lane, const OneDiodeDesign& design) noexcept;
    void loadLane(int lane, const OneDiodeDesign& design, const OneDiodeStageState& state) noexcept;
    void storeLane(int lane, const OneDiodeDesign& design, const OneDiodeStageState& state) const noexcept;

    /** One sample in every lane; Masked keeps the state of lanes outside live unchanged. */
    template <PedalIsa I, bool Masked>
    __attribute__((always_inline)) V step(V input, Mask live) noexcept;

    struct State
    {
        V previous[N], beforePrevious[N];
        V control, controlBefore;  // t.v at the two previous samples
        V capacitorVoltage[J], history[J];
        V input;
    };

    V open[N][K] = {}, response[N] = {}, openControl[K] = {}, negControlResponse = {},
               largestResponse = {}, capacitorOpen[J][K] = {}, capacitorResponse[J] = {}, companion[J] = {},
               exponent = {}, shift = {}, saturation = {}, saturationSlope = {}, lawConductance = {},
               outputScale = {};
    // The law with e^-shift folded into its scale, so both exponentials share one reduction
    // of k y; a lane takes it while |k y| stays within pairLimit (-1 where the folded scale
    // would not be a normal number), or else the two separate exponentials, which overflow
    // and underflow where the unfolded law does.
    V pairSaturation = {}, pairSaturationSlope = {}, pairLimit = {};
    // Lanes without a diode: their first update lands on the exact linear solution, and
    // another would not move it, so they count as converged whatever that update's size.
    Mask linear = {};
    State state = {};
};

template <int W, typename Lanes>
template <PedalIsa I, bool Masked>
__attribute__((always_inline)) inline Lanes OneDiodeLanes<W, Lanes>::step(V in, Mask live) noexcept
{
    const V tolerance = splatPedalLanes<V>(1e-4);
    const V largest = splatPedalLanes<V>(1.7976931348623157e308);
    State before;
    if constexpr (Masked)
        before = state;
    State& s = state;

    V q[K];
    q[0] = in;
    for (int j = 0; j < J; ++j)
        q[1 + j] = mulAdd<I>(companion[j], s.capacitorVoltage[j], s.history[j]);
    const V a = mulAdd<I>(openControl[1], q[1], openControl[0] * q[0])
                + mulAdd<I>(openControl[3], q[3], openControl[2] * q[2]);
    V v0[N], offset[N];
    for (int e = 0; e < N; ++e)
    {
        // Off the chain from one sample's solve to the next: one fused chain, one operation less.
        v0[e] = mulAdd<I>(open[e][3], q[3], mulAdd<I>(open[e][2], q[2], mulAdd<I>(open[e][1], q[1], open[e][0] * q[0])));
        // Sums, not fused: the multiply units are the busier ones.
        offset[e] = (s.previous[e] + s.previous[e] - s.beforePrevious[e]) - v0[e];
    }

    // One Newton step of the control voltage from y; c is the law's current linearised at y
    // and taken at the new y, which is what the nodes follow.
    const auto update = [&](V y, V& yNext, V& c) __attribute__((always_inline)) {
        const V ky = exponent * y;
        V e1, e2;
        expPairPedalLanesInRange<I>(ky, e1, e2);
        V scale = pairSaturation, scaleSlope = pairSaturationSlope;
        if (!pedalAllAtMost<I>(absPedalLanes(ky), pairLimit)) [[unlikely]]
        {
            const Mask paired = pedalAtMost<I>(absPedalLanes(ky), pairLimit);
            // Lane by lane, so a lane's values never depend on the others'.
            e1 = selectPedalLanes(paired, e1, expPedalLanes<I>(ky - shift));
            e2 = selectPedalLanes(paired, e2, expPedalLanes<I>((V {} - ky) - shift));
            scale = selectPedalLanes(paired, scale, saturation);
            scaleSlope = selectPedalLanes(paired, scaleSlope, saturationSlope);
        }
        const V g = mulAdd<I>(scale, e1 - e2, lawConductance * y);
        const V slope = mulAdd<I>(scaleSlope, e1 + e2, lawConductance);
        const V residual = mulAdd<I>(negControlResponse, g, y - a);
        const V derivative = mulAdd<I>(negControlResponse, slope, splatPedalLanes<V>(1.0));
        yNext = y - residual / derivative;
        c = mulAdd<I>(slope, yNext - y, g);
    };

    V y, c;
    update(s.control + s.control - s.controlBefore, y, c);
    Mask converged;
    if constexpr (I == PedalIsa::avx512 && sizeof(V) == 64 && pedalLanesNameBuiltins)
    {
        // Each node's test masked by the ones before: one compare per node, no mask moves.
        __mmask8 k = 0xff;
        for (int e = 0; e < N; ++e)
            k = __builtin_ia32_cmppd512_mask((__v8df) absPedalLanes(mulAdd<I>(response[e], V {} - c, offset[e])),
                                             (__v8df) tolerance, _CMP_LE_OQ, k, 4);
        converged = (Mask) __builtin_ia32_cvtmask2q512(k);
    }
    else
    {
        converged = ~Mask {};
        for (int e = 0; e < N; ++e)
            converged &= pedalAtMost<I>(absPedalLanes(mulAdd<I>(response[e], V {} - c, offset[e])), tolerance);
    }
    Mask failed = ~pedalAtMost<I>(absPedalLanes(y), largest);
    Mask active = ~(converged | linear) & ~failed;
    for (int updates = 1; pedalLaneBits<I>(active) != 0; ++updates)
    {
        if (updates == maxUpdates)
        {
            failed |= active;
            break;
        }
        V yNext, cNext;
        update(y, yNext, cNext);
        const Mask settled = pedalAtMost<I>(absPedalLanes(c - cNext) * largestResponse, tolerance);
        const Mask bad = ~pedalAtMost<I>(absPedalLanes(yNext), largest);
        y = selectPedalLanes(active, yNext, y);
        c = selectPedalLanes(active, cNext, c);
        failed |= active & bad;
        active &= ~settled & ~bad;
    }

    V sum = {};
    for (int e = 0; e < N; ++e)
    {
        s.beforePrevious[e] = s.previous[e];
        s.previous[e] = mulAdd<I>(response[e], c, v0[e]);
        sum += s.previous[e];
    }
    failed |= ~pedalAtMost<I>(absPedalLanes(sum), largest);
    for (int j = 0; j < J; ++j)
    {
        const V u = mulAdd<I>(capacitorOpen[j][1], q[1], capacitorOpen[j][0] * q[0])
                    + mulAdd<I>(capacitorOpen[j][3], q[3], mulAdd<I>(capacitorResponse[j], c, capacitorOpen[j][2] * q[2]));
        s.history[j] = mulAdd<I>(companion[j], u, V {} - q[1 + j]);
        s.capacitorVoltage[j] = u;
    }
    s.controlBefore = s.control;
    s.control = y;
    s.input = in;
    V out = s.previous[0] * outputScale;

    if (pedalLaneBits<I>(failed) != 0) [[unlikely]]
    {
        // A stage that gives up returns to rest and outputs 0 for this sample.
        const auto rest = [&](V& x) __attribute__((always_inline)) { x = selectPedalLanes(failed, V {}, x); };
        for (int e = 0; e < N; ++e)
        {
            rest(s.previous[e]);
            rest(s.beforePrevious[e]);
        }
        rest(s.control);
        rest(s.controlBefore);
        for (int j = 0; j < J; ++j)
        {
            rest(s.capacitorVoltage[j]);
            rest(s.history[j]);
        }
        rest(s.input);
        rest(out);
    }

    if constexpr (Masked)
    {
        const auto keep = [&](V& x, V old) __attribute__((always_inline)) { x = selectPedalLanes(live, x, old); };
        for (int e = 0; e < N; ++e)
        {
            keep(s.previous[e], before.previous[e]);
            keep(s.beforePrevious[e], before.beforePrevious[e]);
        }
        keep(s.control, before.control);
        keep(s.controlBefore, before.controlBefore);
        for (int j = 0; j < J; ++j)
        {
            keep(s.capacitorVoltage[j], before.capacitorVoltage[j]);
            keep(s.history[j], before.history[j]);
        }
        keep(s.input, before.input);
    }
    return out;
}
} // namespace Corvane
