#pragma once

#include "amp/devices/AntiparallelDiodesCurrentModel.h"
#include "amp/devices/DiodeTerms.h"

#include <cmath>

namespace Corvane
{
/** Clipping stage of the overdrive pedal: a non-inverting op-amp whose feedback holds a
    resistor, a capacitor and an antiparallel diode pair, with a series RC leg to ground.
    Capacitors by the trapezoidal rule; the output voltage found by Newton's method. */
class OpAmpDiodeClipper
{
public:
    /** What stays fixed while one sample's output voltage is iterated. */
    struct Sample
    {
        double x;
        double vCNew;
        // The node current of the ground leg and the capacitor history: all of
        // it that does not depend on the output voltage.
        double fixedCurrent;
    };

    /** A Newton iterate: the output voltage and, once known, the pair's two
        exponential currents Is e^(k u) and Is e^(-k u) at it. */
    struct Iterate
    {
        double V;
        double forward = 0.0;
        double reverse = 0.0;
        bool exponentialsKnown = false;
    };

    static constexpr int maxEvaluations = 100;

    /** The diode pair is shared and must outlive the clipper. */
    OpAmpDiodeClipper(const AntiparallelDiodesCurrentModel& diodes, double feedbackResistance, double groundResistance,
                      double groundCapacitance, double feedbackCapacitance, double sampleRate) noexcept;

    void setSampleRate(double fs) noexcept;
    void setFeedbackResistance(double R1) noexcept;
    void setGroundResistance(double R2) noexcept;
    void setGroundCapacitance(double C1) noexcept;
    void reset() noexcept;

    /** One input sample in volts; returns the op-amp output voltage. */
    double processSample(double x) noexcept
    {
        const Sample s = beginSample(x);
        Iterate v = startIterate(s);
        solve(s, v);
        return finishSample(s, v.V);
    }

    /** Newton iteration on the output voltage V for the new node-C voltage vC. */
    void solve(double vCNew, double x, double& V) const noexcept
    {
        Iterate v { V };
        solve(sampleFor(x, vCNew), v);
        V = v.V;
    }

    // The sample's solve in pieces, so that a pedal can interleave it with the
    // solves of its other stages: beginSample, then from startIterate
    // newtonStep until converged or maxEvaluations, then finishSample.
    Sample beginSample(double x) const noexcept { return sampleFor(x, (x * invR2 + groundHistory) * kC); }

    /** Linear prediction from the two previous outputs. */
    double startValue() const noexcept { return 2.0 * Vout1 - Vout2; }

    /** The first iterate, at startValue. For the inline pair its exponent
        k (V - x) is taken as 2k Vout1 - k (Vout2 + x), one multiplication
        after the last output rather than three operations, and so is the
        exponential's range reduction; equal up to rounding. */
    Iterate startIterate(const Sample& s) const noexcept
    {
        Iterate v { startValue() };
        if (inlineShockleyPair)
        {
            const double rest = Vout2 + s.x;
            junctionExpPair(twoK * Vout1 - diodeK * rest, twoKSteps * Vout1 - kSteps * rest, diodeIs, v.forward,
                            v.reverse);
            v.exponentialsKnown = true;
        }
        return v;
    }

    /** One Newton step: moves the iterate and returns the step taken. */
    double newtonStep(const Sample& s, Iterate& v) const noexcept
    {
        const double u = v.V - s.x;
        if (!inlineShockleyPair)
        {
            double Id, dV1, dId;
            diodes.evaluateSymmetric(s.x, v.V, Id, dV1, dId);
            const double step = (s.fixedCurrent + linearConductance * u + Id) / (linearConductance + dId);
            v.V -= step;
            return step;
        }
        // The pair's current 2 (Is sinh(k u) + g u) is Is e^(k u) - Is e^(-k u)
        // + 2 g u, its slope k (Is e^(k u) + Is e^(-k u)) + 2 g.
        if (!v.exponentialsKnown)
        {
            junctionExpPair(diodeK * u, diodeIs, v.forward, v.reverse);
        }
        const double F = (s.fixedCurrent + conductanceWithPair * u) + (v.forward - v.reverse);
        const double step = F / (conductanceWithPair + diodeK * (v.forward + v.reverse));
        v.V -= step;
        // Steps after the first are mostly small: the exponentials then follow
        // the iterate by e^(-k step) and e^(k step), which take far fewer
        // dependent operations than two fresh exponentials. A step small
        // enough to end the iteration needs no next evaluation.
        const double z = diodeK * step;
        v.exponentialsKnown = std::abs(z) <= 1.0 / 64.0 && !converged(step);
        if (v.exponentialsKnown)
        {
            double grow, shrink;
            smallExpPair(z, grow, shrink);
            v.forward *= shrink;
            v.reverse *= grow;
        }
        return step;
    }

    /** A step that is not a number also ends the iteration. */
    static bool converged(double step) noexcept { return !(std::abs(step) > 1e-6); }

    /** Advances the state to the solved output V and returns the output; a
        non-finite V clears the state and gives 0. */
    double finishSample(const Sample& s, double V) noexcept
    {
        if (!std::isfinite(V))
        {
            reset();
            return 0.0;
        }
        // Each capacitor's history g v + i becomes 2 g v' - history.
        feedbackHistory = twoG2 * (V - s.x) - feedbackHistory;
        groundHistory = twoG1 * s.vCNew - groundHistory;
        Vout2 = Vout1;
        vC = s.vCNew;
        Vin1 = s.x;
        Vout1 = V;
        return V;
    }

private:
    void updateCoefficients() noexcept;

    Sample sampleFor(double x, double vCNew) const noexcept
    {
        return { x, vCNew, (vCNew - x) * invR2 - feedbackHistory };
    }

    void solve(const Sample& s, Iterate& v) const noexcept
    {
        for (int evaluation = 0; evaluation < maxEvaluations; ++evaluation)
            if (converged(newtonStep(s, v)))
                break;
    }

    const AntiparallelDiodesCurrentModel& diodes;
    double R1, invR1;
    double R2, invR2;
    double C1, C2;
    double fs;
    double vC = 0.0, Vin1 = 0.0, Vout1 = 0.0, Vout2 = 0.0;
    // The trapezoidal histories g v + i of the ground capacitor C1 and the
    // feedback capacitor C2 (across V - x): a capacitor's next current is
    // g v' - history.
    double groundHistory = 0.0, feedbackHistory = 0.0;
    double g1 = 0.0, g2 = 0.0, kC = 0.0, twoG1 = 0.0, twoG2 = 0.0;
    // 1/R1 + g2: the conductance the output sees apart from the diodes.
    double linearConductance = 0.0;
    // The Shockley pair {Is, k, g} is evaluated inline, saving a virtual call
    // per evaluation; any other pair through its model.
    bool inlineShockleyPair;
    double diodeIs = 0.0, diodeK = 0.0, diodeG = 0.0;
    // 2k, and k and 2k times junctionExpSteps, for startIterate.
    double twoK = 0.0, kSteps = 0.0, twoKSteps = 0.0;
    // linearConductance + 2 g: the conductance of R1, C2 and the pair's own parallel part.
    double conductanceWithPair = 0.0;
};
} // namespace Corvane
