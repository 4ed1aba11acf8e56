#pragma once

#include "amp/devices/DiodeTerms.h"
#include "amp/devices/LaneRow.h"
#include "effects/pedals/rattus/RattusDistortionCircuit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Corvane
{
/** The "Rattus" circuit's Newton solve for a run of samples, with the circuit's
    state and coefficients held in locals (registers) and defined inline, so a
    loop that also runs the output stage overlaps the two. Load it from a circuit
    whose linear part is designed, process samples in order, then store it back.

    Only the diodes make the six node equations nonlinear, and they hang on o
    (the two swing limits) and c (the clipping pair). The full Newton step from
    any point is therefore: linearise the diode currents there, and solve the
    linear part with those currents injected. With the linear part inverted
    beforehand that is a 2 x 2 system in (o, c), and every other node follows
    from the two linearised currents. Each node's update is formed as the full
    step forms it, for the convergence test. */
class RattusDistortionBlockSolver
{
    using Linear = RattusDistortionLinearPart;
    static constexpr double upperRail = 1.4;
    static constexpr double lowerRail = -1.0;
    static constexpr double nodeLimit = 2.0;
    static constexpr double tolerance = 1e-4;
    static constexpr int maxIterations = 39;
    static constexpr int n = Linear::n, A = Linear::A, B = Linear::B, o = Linear::o, c = Linear::c, f = Linear::f;

public:
    __attribute__((always_inline)) explicit RattusDistortionBlockSolver(const RattusDistortionCircuit& s) noexcept
        : gain(s.inputGain),
          rail(s.railDiode->getParameters()),
          pair(s.diodePair->getParameters()),
          fromH3(lanes(s.linearPart, Linear::feedbackHistory)),
          fromH1(lanes(s.linearPart, Linear::groundAHistory)),
          fromH2(lanes(s.linearPart, Linear::groundBHistory)),
          fromH4(lanes(s.linearPart, Linear::filterHistory)),
          fromIn(lanes(s.linearPart, Linear::input)),
          fromRails(lanes(s.linearPart, Linear::swingLimits)),
          fromPair(lanes(s.linearPart, Linear::clippingPair)),
          d(s.linearPart.diodeNodes),
          capacitors {s.linearPart.capacitorFeedback, s.linearPart.capacitorA, s.linearPart.capacitorB,
                      s.linearPart.capacitorFilter},
          p {s.previous[n], s.previous[A], s.previous[B], s.previous[f]},
          q {s.beforePrevious[n], s.beforePrevious[A], s.beforePrevious[B], s.beforePrevious[f]},
          h {s.historyFeedback, s.historyGroundA, s.historyGroundB, s.historyFilter},
          pO(s.previous[o]),
          pC(s.previous[c]),
          qO(s.beforePrevious[o]),
          qC(s.beforePrevious[c])
    {
    }

    __attribute__((always_inline)) void store(RattusDistortionCircuit& s) const noexcept
    {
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

    /** One input sample (before the input gain) to the filter node's voltage. */
    __attribute__((always_inline)) double process(double input) noexcept
    {
        const double vin = input * gain;
        // The capacitors' voltages at the previous sample and the currents they
        // are known to carry now; the lanes of u and h are C3 (o - n), C1 (A),
        // C2 (B) and C4 (f).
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
        const double Poo = d[Linear::swingLimits][0], Pco = d[Linear::swingLimits][1];
        const double Poc = d[Linear::clippingPair][0], Pcc = d[Linear::clippingPair][1];

        // Lanes n, A, B, f; o and c apart.
        LaneVector x = 2.0 * p - q;
        double xO = 2.0 * pO - qO;
        double xC = 2.0 * pC - qC;
        bool solved = false;
        for (int iteration = 0; iteration < maxIterations; ++iteration)
        {
            xC = std::clamp(xC, -nodeLimit, nodeLimit);
            x = x < lower ? lower : x;
            x = upper < x ? upper : x;
            double iU, dU, iL, dL, iP, dP;
            DiodeTerms::quadratic(rail, xO - upperRail, iU, dU);
            DiodeTerms::quadratic(rail, lowerRail - xO, iL, dL);
            DiodeTerms::shockleyPairByTwoExps(pair, xC, iP, dP);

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
            return 0.0;
        }
        h = capacitors * ((x * towardsN + xO * firstLane) - u) - h;
        q = p;
        p = x;
        qO = pO;
        pO = xO;
        qC = pC;
        pC = xC;
        return x[3];
    }

private:
    __attribute__((always_inline)) static LaneVector lanes(const Linear& l, int source) noexcept
    {
        LaneVector v;
        std::memcpy(&v, l.passiveNodes[source], sizeof v);
        return v;
    }

    __attribute__((always_inline)) static bool allWithin(const LaneVector& delta, double a, double b) noexcept
    {
        const LaneVector t = splatLanes(tolerance);
        const LaneMask m = (delta < t) & (delta > -t);
        return (m[0] & m[1] & m[2] & m[3]) && std::abs(a) < tolerance && std::abs(b) < tolerance;
    }

    __attribute__((always_inline)) static bool anyNaN(const LaneVector& delta, double a, double b) noexcept
    {
        const LaneMask m = delta != delta;
        return (m[0] | m[1] | m[2] | m[3]) || std::isnan(a) || std::isnan(b);
    }

    __attribute__((always_inline)) static bool allFinite(const LaneVector& x, double a, double b) noexcept
    {
        const LaneMask m = (x - x) == splatLanes(0.0);
        return (m[0] & m[1] & m[2] & m[3]) && std::isfinite(a) && std::isfinite(b);
    }

    static constexpr double inf = std::numeric_limits<double>::infinity();
    static constexpr LaneVector upper {inf, inf, inf, nodeLimit};
    static constexpr LaneVector lower {-inf, -inf, -inf, -nodeLimit};
    static constexpr LaneVector towardsN {-1.0, 1.0, 1.0, 1.0};
    static constexpr LaneVector firstLane {1.0, 0.0, 0.0, 0.0};

    const double gain;
    const double* rail;
    const double* pair;
    const LaneVector fromH3, fromH1, fromH2, fromH4, fromIn, fromRails, fromPair;
    const double (*d)[2];
    const LaneVector capacitors;
    LaneVector p, q, h;
    double pO, pC, qO, qC;
};
} // namespace Corvane
