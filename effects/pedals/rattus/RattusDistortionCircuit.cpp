#include "effects/pedals/rattus/RattusDistortionCircuit.h"

#include "amp/devices/DiodeTerms.h"
#include "amp/devices/LaneRow.h"
#include "effects/pedals/rattus/RattusDistortionDiodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
constexpr double upperRail = 1.4;
constexpr double lowerRail = -1.0;
constexpr double nodeLimit = 2.0;
constexpr double tolerance = 1e-4;
constexpr int maxIterations = 39;
using Linear = RattusDistortionLinearPart;
constexpr int n = Linear::n, A = Linear::A, B = Linear::B, o = Linear::o, c = Linear::c, f = Linear::f;

// The nodes without diodes, n, A, B and f, one per lane; the capacitors' lanes
// hold C3 (o - n), C1 (A), C2 (B) and C4 (f) in the same order.
__attribute__((always_inline)) inline LaneVector sourceLanes(const Linear& l, int source) noexcept
{
    LaneVector v;
    std::memcpy(&v, l.passiveNodes[source], sizeof v);
    return v;
}

__attribute__((always_inline)) inline bool allWithin(LaneVector d, double a, double b) noexcept
{
    const LaneVector t = splatLanes(tolerance);
    const LaneMask m = (d < t) & (d > -t);
    return (m[0] & m[1] & m[2] & m[3]) && std::abs(a) < tolerance && std::abs(b) < tolerance;
}

__attribute__((always_inline)) inline bool anyNaN(LaneVector d, double a, double b) noexcept
{
    const LaneMask m = d != d;
    return (m[0] | m[1] | m[2] | m[3]) || std::isnan(a) || std::isnan(b);
}

__attribute__((always_inline)) inline bool allFinite(LaneVector x, double a, double b) noexcept
{
    const LaneVector z = x - x;
    const LaneMask m = z == splatLanes(0.0);
    return (m[0] & m[1] & m[2] & m[3]) && std::isfinite(a) && std::isfinite(b);
}

// Newton's method on the six node equations. Only the diodes make them
// nonlinear, and they hang on o (the two swing limits) and c (the clipping
// pair). The full Newton step from any point therefore is: linearise the diode
// currents there, and solve the linear part with those currents injected. With
// the linear part inverted beforehand, that is a 2 x 2 system in (o, c), and
// every other node follows from the two linearised currents. Each node's update
// is formed as the full step forms it, for the convergence test.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void solveBlock(RattusDistortionCircuit& s, const double* input, double* output, int count) noexcept
{
    const Linear& l = s.linearPart;
    const double gain = s.inputGain;
    const double* rail = s.railDiode->getParameters();
    const double* pair = s.diodePair->getParameters();
    const double pairIs2 = 2.0 * pair[0];
    const double pairK = pair[1];
    const double pairSlope2 = 2.0 * pair[0] * pair[1];
    const double pairG2 = 2.0 * pair[2];

    const LaneVector fromH3 = sourceLanes(l, Linear::feedbackHistory);
    const LaneVector fromH1 = sourceLanes(l, Linear::groundAHistory);
    const LaneVector fromH2 = sourceLanes(l, Linear::groundBHistory);
    const LaneVector fromH4 = sourceLanes(l, Linear::filterHistory);
    const LaneVector fromIn = sourceLanes(l, Linear::input);
    const LaneVector fromRails = sourceLanes(l, Linear::swingLimits);
    const LaneVector fromPair = sourceLanes(l, Linear::clippingPair);
    const double (*d)[2] = l.diodeNodes;
    const double Poo = d[Linear::swingLimits][0], Pco = d[Linear::swingLimits][1];
    const double Poc = d[Linear::clippingPair][0], Pcc = d[Linear::clippingPair][1];
    const LaneVector capacitors {l.capacitorFeedback, l.capacitorA, l.capacitorB, l.capacitorFilter};
    const LaneVector towardsN {-1.0, 1.0, 1.0, 1.0};
    const LaneVector firstLane {1.0, 0.0, 0.0, 0.0};
    constexpr double inf = std::numeric_limits<double>::infinity();
    const LaneVector upper {inf, inf, inf, nodeLimit};
    const LaneVector lower {-inf, -inf, -inf, -nodeLimit};

    LaneVector p {s.previous[n], s.previous[A], s.previous[B], s.previous[f]};
    LaneVector q {s.beforePrevious[n], s.beforePrevious[A], s.beforePrevious[B], s.beforePrevious[f]};
    double pO = s.previous[o], pC = s.previous[c], qO = s.beforePrevious[o], qC = s.beforePrevious[c];
    LaneVector h {s.historyFeedback, s.historyGroundA, s.historyGroundB, s.historyFilter};

    for (int i = 0; i < count; ++i)
    {
        const double vin = input[i] * gain;
        // The capacitors' voltages at the previous sample and the currents they
        // are known to carry now.
        const LaneVector u = p * towardsN + pO * firstLane;
        const LaneVector known = capacitors * u + h;
        const double k3 = known[0], k1 = known[1], k2 = known[2], k4 = known[3];
        const LaneVector base = (fromH3 * k3 + fromH1 * k1) + (fromH2 * k2 + fromH4 * k4) + fromIn * vin;
        const double baseO = (d[Linear::feedbackHistory][0] * k3 + d[Linear::groundAHistory][0] * k1) +
                             (d[Linear::groundBHistory][0] * k2 + d[Linear::filterHistory][0] * k4) +
                             d[Linear::input][0] * vin;
        const double baseC = (d[Linear::feedbackHistory][1] * k3 + d[Linear::groundAHistory][1] * k1) +
                             (d[Linear::groundBHistory][1] * k2 + d[Linear::filterHistory][1] * k4) +
                             d[Linear::input][1] * vin;

        LaneVector x = 2.0 * p - q;
        double xO = 2.0 * pO - qO;
        double xC = 2.0 * pC - qC;
        bool solved = false;
        for (int iteration = 0; iteration < maxIterations; ++iteration)
        {
            xC = std::clamp(xC, -nodeLimit, nodeLimit);
            x = x < lower ? lower : x;
            x = upper < x ? upper : x;
            double iU, dU, iL, dL;
            DiodeTerms::quadratic(rail, xO - upperRail, iU, dU);
            DiodeTerms::quadratic(rail, lowerRail - xO, iL, dL);
            // The pair's sinh and cosh from two exponentials that run side by
            // side, rather than one and then its reciprocal.
            const double ePlus = std::exp(pairK * xC);
            const double eMinus = std::exp(-pairK * xC);
            const double iP = pairIs2 * ((ePlus - eMinus) * 0.5) + pairG2 * xC;
            const double dP = pairSlope2 * ((ePlus + eMinus) * 0.5) + pairG2;

            // The diode currents into o and c, linearised as w + slope x. The
            // lower limit's voltage runs from o to its rail: its slope by o is -dL.
            const double slopeO = -dL - dU;
            const double slopeC = -dP;
            const double wO = (iL - iU) - slopeO * xO;
            const double wC = -iP - slopeC * xC;
            const double a00 = 1.0 - Poo * slopeO;
            const double a01 = -Poc * slopeC;
            const double a10 = -Pco * slopeO;
            const double a11 = 1.0 - Pcc * slopeC;
            const double det = a00 * a11 - a01 * a10;
            if (!(det != 0.0) || !std::isfinite(det))
                break;
            const double bO = baseO + (Poo * wO + Poc * wC);
            const double bC = baseC + (Pco * wO + Pcc * wC);
            const double nextO = (bO * a11 - a01 * bC) / det;
            const double nextC = (a00 * bC - a10 * bO) / det;
            const double currentO = wO + slopeO * nextO;
            const double currentC = wC + slopeC * nextC;
            const LaneVector next = base + (fromRails * currentO + fromPair * currentC);

            const LaneVector delta = x - next;
            const double deltaO = xO - nextO;
            const double deltaC = xC - nextC;
            x = next;
            xO = nextO;
            xC = nextC;
            if (allWithin(delta, deltaO, deltaC))
            {
                solved = allFinite(x, xO, xC);
                break;
            }
            if (anyNaN(delta, deltaO, deltaC))
                break;
        }

        if (!solved)
        {
            p = q = h = splatLanes(0.0);
            pO = pC = qO = qC = 0.0;
            output[i] = 0.0;
            continue;
        }
        h = capacitors * ((x * towardsN + xO * firstLane) - u) - h;
        q = p;
        p = x;
        qO = pO;
        pO = xO;
        qC = pC;
        pC = xC;
        output[i] = x[3];
    }

    s.previous[n] = p[0];
    s.previous[A] = p[1];
    s.previous[B] = p[2];
    s.previous[f] = p[3];
    s.previous[o] = pO;
    s.previous[c] = pC;
    s.beforePrevious[n] = q[0];
    s.beforePrevious[A] = q[1];
    s.beforePrevious[B] = q[2];
    s.beforePrevious[f] = q[3];
    s.beforePrevious[o] = qO;
    s.beforePrevious[c] = qC;
    s.historyFeedback = h[0];
    s.historyGroundA = h[1];
    s.historyGroundB = h[2];
    s.historyFilter = h[3];
}
} // namespace

RattusDistortionCircuit::RattusDistortionCircuit(double fs) noexcept
    : railDiode(&RattusDistortionDiodes::rail()), diodePair(&RattusDistortionDiodes::clipperPair()), sampleRate(fs)
{
}

void RattusDistortionCircuit::reset() noexcept
{
    for (int k = 0; k < 6; ++k)
        previous[k] = beforePrevious[k] = 0.0;
    historyFeedback = historyGroundA = historyGroundB = historyFilter = 0.0;
}

double RattusDistortionCircuit::process(double x) noexcept
{
    double y;
    processBlock(&x, &y, 1);
    return y;
}

void RattusDistortionCircuit::processBlock(const double* input, double* output, int count) noexcept
{
    const Linear::Values values {feedbackConductance, groundConductanceA, groundConductanceB, outputConductance,
                                 clipConductance,     filterConductance,  groundCapacitanceA, groundCapacitanceB,
                                 feedbackCapacitance, filterCapacitance,  sampleRate};
    if (!linearPart.isDesignedFor(values))
        linearPart.design(values);
    solveBlock(*this, input, output, count);
}
} // namespace Corvane
