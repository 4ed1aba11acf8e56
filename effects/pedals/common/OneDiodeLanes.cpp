/*
 * Carries circuits between their per-stage records and the lane arrays that step iterates on.
 * setLane spreads one design's coefficients over a lane, loadLane fills that lane's running state,
 * and storeLane writes the state back. Control and capacitor voltages are not stored: loadLane
 * rebuilds them from the node voltages, so it needs the design the lane was set with.
 */
#include "effects/pedals/common/OneDiodeLanes.h"

#include <cmath>
#include <limits>

namespace Corvane
{
template <int W, typename Lanes>
void OneDiodeLanes<W, Lanes>::setLane(int l, const OneDiodeDesign& d) noexcept
{
    // A circuit that could not be designed fails every sample, as its solve would.
    const double bad = d.valid ? 1.0 : std::numeric_limits<double>::quiet_NaN();
    for (int e = 0; e < N; ++e)
    {
        for (int k = 0; k < K; ++k)
            open[e][k][l] = d.open[e][k] * bad;
        response[e][l] = d.response[e];
    }
    // NaN here reaches y in step even for zero input, so the lane fails without the other
    // coefficients being marked.
    for (int k = 0; k < K; ++k)
        openControl[k][l] = d.openControl[k] * bad;
    // Negated so that step forms the residual and its derivative with one mulAdd each.
    negControlResponse[l] = -d.controlResponse;
    largestResponse[l] = d.largestResponse;
    for (int j = 0; j < J; ++j)
    {
        for (int k = 0; k < K; ++k)
            capacitorOpen[j][k][l] = d.capacitorOpen[j][k];
        capacitorResponse[j][l] = d.capacitorResponse[j];
        companion[j][l] = d.companion[j];
    }
    exponent[l] = d.law.exponent;
    shift[l] = d.law.shift;
    saturation[l] = d.law.saturation;
    saturationSlope[l] = d.law.saturation * d.law.exponent;
    lawConductance[l] = d.law.conductance;
    const double folded = std::exp(-d.law.shift);
    pairSaturation[l] = saturation[l] * folded;
    pairSaturationSlope[l] = saturationSlope[l] * folded;
    const auto normalOrZero = [](double x) { return x == 0.0 || std::isnormal(x); };
    // Folding must not lose the scale to underflow: a shift of 700 with a saturation of 1e-12
    // gives about 1e-316, which is subnormal, so that lane keeps the separate exponentials.
    const bool foldable = std::abs(d.law.shift) <= 700.0 && normalOrZero(pairSaturation[l])
                          && normalOrZero(pairSaturationSlope[l])
                          && (pairSaturation[l] == 0.0) == (saturation[l] == 0.0)
                          && (pairSaturationSlope[l] == 0.0) == (saturationSlope[l] == 0.0);
    // No |k y| is at most -1, so that value always selects the separate exponentials.
    pairLimit[l] = foldable ? 708.0 : -1.0;
    // As a mask, -1 has all bits set.
    linear[l] = d.law.saturation == 0.0 && d.law.conductance == 0.0 ? -1 : 0;
    outputScale[l] = d.outputScale;
}

template <int W, typename Lanes>
void OneDiodeLanes<W, Lanes>::loadLane(int l, const OneDiodeDesign& d, const OneDiodeStageState& from) noexcept
{
    const double lastInput = from.previousInput != nullptr ? *from.previousInput : 0.0;
    double control = 0.0, controlBefore = 0.0;
    for (int e = 0; e < N; ++e)
    {
        const int i = d.circuitNode[e];
        const double p = i >= 0 ? from.previous[i] : 0.0;
        const double b = i >= 0 ? from.beforePrevious[i] : 0.0;
        state.previous[e][l] = p;
        state.beforePrevious[e][l] = b;
        // Both samples are needed, as step starts Newton from 2 control - controlBefore.
        control += d.control[e] * p;
        controlBefore += d.control[e] * b;
    }
    state.control[l] = control;
    state.controlBefore[l] = controlBefore;
    for (int j = 0; j < J; ++j)
    {
        double u = d.capacitorInput[j] * lastInput;
        for (int e = 0; e < N; ++e)
            u += d.capacitorNodes[j][e] * state.previous[e][l];
        state.capacitorVoltage[j][l] = u;
        state.history[j][l] = from.histories[j] != nullptr ? *from.histories[j] : 0.0;
    }
    state.input[l] = lastInput;
}

template <int W, typename Lanes>
void OneDiodeLanes<W, Lanes>::storeLane(int l, const OneDiodeDesign& d, const OneDiodeStageState& to) const noexcept
{
    for (int e = 0; e < N; ++e)
    {
        const int i = d.circuitNode[e];
        // Unused nodes have no slot in the record.
        if (i < 0)
            continue;
        to.previous[i] = state.previous[e][l];
        to.beforePrevious[i] = state.beforePrevious[e][l];
    }
    for (int j = 0; j < J; ++j)
        if (to.histories[j] != nullptr)
            *to.histories[j] = state.history[j][l];
    if (to.previousInput != nullptr)
        *to.previousInput = state.input[l];
}
// The member definitions above are visible only here, so another width or lane type needs its own
// instantiation.
template struct OneDiodeLanes<4>;
template struct OneDiodeLanes<8>;
template struct OneDiodeLanes<4, PedalPairOf2>;
template struct OneDiodeLanes<8, PedalQuadOf2>;
} // namespace Corvane
