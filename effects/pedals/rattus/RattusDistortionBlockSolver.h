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
    step forms it, for the convergence test. The solution without diode currents
    (the input and the capacitors' known parts through the linear part) is
    carried from each sample to the next, so that a sample waits only for the
    previous sample's diode currents, not for its capacitor updates. */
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
          fromRailsOnNext(lanes(s.linearPart, Linear::swingLimitsOnNext)),
          fromPairOnNext(lanes(s.linearPart, Linear::clippingPairOnNext)),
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
        if (s.carriedBaseValid)
        {
            carried = LaneVector {s.carriedBase[n], s.carriedBase[A], s.carriedBase[B], s.carriedBase[f]};
            carriedO = s.carriedBase[o];
            carriedC = s.carriedBase[c];
        }
        else
            follow(capacitors * (p * towardsN + pO * firstLane) + h, carried, carriedO, carriedC);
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
        s.carriedBase[n] = carried[0];
        s.carriedBase[A] = carried[1];
        s.carriedBase[B] = carried[2];
        s.carriedBase[f] = carried[3];
        s.carriedBase[o] = carriedO;
        s.carriedBase[c] = carriedC;
        s.carriedBaseValid = true;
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
        // The solution without diode currents.
        const LaneVector base = carried + fromIn * vin;
        const double baseO = carriedO + d[Linear::input][0] * vin;
        const double baseC = carriedC + d[Linear::input][1] * vin;
        // The next sample's known parts are 2 gC u - known with this sample's
        // voltages u; everything of them but the diode currents' share is known
        // already, and is formed while the Newton steps run.
        LaneVector nextBase;
        double nextBaseO, nextBaseC;
        follow((2.0 * capacitors) * (base * towardsN + baseO * firstLane) - known, nextBase, nextBaseO, nextBaseC);
        const double Poo = d[Linear::swingLimits][0], Pco = d[Linear::swingLimits][1];
        const double Poc = d[Linear::clippingPair][0], Pcc = d[Linear::clippingPair][1];

        // Lanes n, A, B, f; o and c apart.
        LaneVector x = 2.0 * p - q;
        double xO = 2.0 * pO - qO;
        double xC = 2.0 * pC - qC;
        bool solved = false;
        double currentO = 0.0, currentC = 0.0;
        for (int iteration = 0; iteration < maxIterations; ++iteration)
        {
            xC = std::clamp(xC, -nodeLimit, nodeLimit);
            x = x < lower ? lower : x;
            x = upper < x ? upper : x;
            double iU, dU, iL, dL, iP, dP;
            DiodeTerms::quadratic(rail, xO - upperRail, iU, dU);
            DiodeTerms::quadratic(rail, lowerRail - xO, iL, dL);
            // The pair law 2 (Is sinh(k c) + g c) with Is e^kc and Is e^-kc
            // from one range reduction.
            double plus, minus;
            junctionExpPair(pair[1] * xC, pair[0], plus, minus);
            iP = (plus - minus) + (2.0 * pair[2]) * xC;
            dP = pair[1] * (plus + minus) + 2.0 * pair[2];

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
            currentO = wO + slopeO * nextO;
            currentC = wC + slopeC * nextC;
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
            // From rest the carried part is exactly 0.
            p = q = h = carried = splatLanes(0.0);
            pO = pC = qO = qC = carriedO = carriedC = 0.0;
            return 0.0;
        }
        h = capacitors * ((x * towardsN + xO * firstLane) - u) - h;
        carried = nextBase + (fromRailsOnNext * currentO + fromPairOnNext * currentC);
        const double(&railsOnNext)[2] = d[Linear::swingLimitsOnNext];
        const double(&pairOnNext)[2] = d[Linear::clippingPairOnNext];
        carriedO = nextBaseO + (railsOnNext[0] * currentO + pairOnNext[0] * currentC);
        carriedC = nextBaseC + (railsOnNext[1] * currentO + pairOnNext[1] * currentC);
        q = p;
        p = x;
        qO = pO;
        pO = xO;
        qC = pC;
        pC = xC;
        return x[3];
    }

private:
    /** The node voltages that the capacitors' known parts k give. */
    __attribute__((always_inline)) void follow(const LaneVector& k, LaneVector& passive, double& vo,
                                               double& vc) const noexcept
    {
        const double k3 = k[0], k1 = k[1], k2 = k[2], k4 = k[3];
        passive = (fromH3 * k3 + fromH1 * k1) + (fromH2 * k2 + fromH4 * k4);
        vo = (d[Linear::feedbackHistory][0] * k3 + d[Linear::groundAHistory][0] * k1) +
             (d[Linear::groundBHistory][0] * k2 + d[Linear::filterHistory][0] * k4);
        vc = (d[Linear::feedbackHistory][1] * k3 + d[Linear::groundAHistory][1] * k1) +
             (d[Linear::groundBHistory][1] * k2 + d[Linear::filterHistory][1] * k4);
    }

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
    const LaneVector fromH3, fromH1, fromH2, fromH4, fromIn, fromRails, fromPair, fromRailsOnNext, fromPairOnNext;
    const double (*d)[2];
    const LaneVector capacitors;
    LaneVector p, q, h;
    double pO, pC, qO, qC;
    LaneVector carried;
    double carriedO, carriedC;
};
} // namespace Corvane
