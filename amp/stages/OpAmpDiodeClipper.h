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
        double V = startValue();
        solve(s, V);
        return finishSample(s, V);
    }

    /** Newton iteration on the output voltage V for the new node-C voltage vC. */
    void solve(double vCNew, double x, double& V) const noexcept { solve(sampleFor(x, vCNew), V); }

    // The sample's solve in pieces, so that a pedal can interleave it with the
    // solves of its other stages: beginSample, then from startValue newtonStep
    // until converged or maxEvaluations, then finishSample.
    Sample beginSample(double x) const noexcept { return sampleFor(x, (x * invR2 + g1 * vC + i1) * kC); }

    /** Linear prediction from the two previous outputs. */
    double startValue() const noexcept { return 2.0 * Vout1 - Vout2; }

    /** The Newton step at V: the next iterate is V minus it. */
    double newtonStep(const Sample& s, double V) const noexcept
    {
        const double u = V - s.x;
        double Id, dId;
        if (inlineShockleyPair)
        {
            DiodeTerms::shockleyPairByTwoExps(diodeParameters, u, Id, dId);
        }
        else
        {
            double dV1;
            diodes.evaluateSymmetric(s.x, V, Id, dV1, dId);
        }
        const double F = s.fixedCurrent + linearConductance * u + Id;
        return F / (linearConductance + dId);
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
        i2 = g2 * ((V - s.x) - (Vout1 - Vin1)) - i2;
        i1 = g1 * (s.vCNew - vC) - i1;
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
        return { x, vCNew, (vCNew - x) * invR2 - g2 * (Vout1 - Vin1) - i2 };
    }

    void solve(const Sample& s, double& V) const noexcept
    {
        for (int evaluation = 0; evaluation < maxEvaluations; ++evaluation)
        {
            const double step = newtonStep(s, V);
            V -= step;
            if (converged(step))
                break;
        }
    }

    const AntiparallelDiodesCurrentModel& diodes;
    double R1, invR1;
    double R2, invR2;
    double C1, C2;
    double fs;
    double vC = 0.0, Vin1 = 0.0, Vout1 = 0.0, i2 = 0.0, i1 = 0.0, Vout2 = 0.0;
    double g1 = 0.0, g2 = 0.0, kC = 0.0;
    // 1/R1 + g2: the conductance the output sees apart from the diodes.
    double linearConductance = 0.0;
    // The Shockley pair is evaluated inline from its parameters, saving a
    // virtual call per evaluation; any other pair through its model.
    const double* diodeParameters;
    bool inlineShockleyPair;
};
} // namespace Corvane
