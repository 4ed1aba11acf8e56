/*
 * Solves one op-amp circuit per sample: a non-inverting amplifier with a resistor and capacitor in
 * its feedback, an RC leg to ground and two clamps at its output. process() turns each capacitor
 * into a conductance plus a remembered current, then runs Newton's method from an extrapolated
 * guess. circuit() describes the same network to the block solver and laneState() lends it the
 * same state, so either way of running continues where the other stopped. A change to the network
 * has to be made in both process() and circuit().
 */
#include "effects/pedals/zuza/ZuzaOverdriveGainStage.h"

#include "amp/devices/DiodeTerms.h"
#include "effects/pedals/common/NewtonSolve.h"
#include "effects/pedals/zuza/ZuzaOverdriveDiodes.h"

namespace Corvane
{
namespace
{
constexpr double openLoopGain = 1e6;
constexpr double clampReference = 2.0;
constexpr NewtonSettings settings {1e-4, true, 199};
// These indices order the solver's vector, both sample arrays and the node numbers in circuit(),
// so they must agree everywhere.
enum { n, o, A, B };
} // namespace

ZuzaOverdriveGainStage::ZuzaOverdriveGainStage(double fs) noexcept
    : clampDiode(&ZuzaOverdriveDiodes::clamp()), sampleRate(fs)
{
}

void ZuzaOverdriveGainStage::reset() noexcept
{
    for (int k = 0; k < 4; ++k)
        previous[k] = beforePrevious[k] = 0.0;
    historyFeedback = historySeries = historyGround = 0.0;
}

double ZuzaOverdriveGainStage::process(double vin) noexcept
{
    const double G1 = feedbackConductance;
    const double G2 = groundConductanceB;
    const double G3 = groundConductanceA;
    const double Gout = outputConductance;
    // By the trapezoidal rule a capacitor acts as a conductance of 2 C fs: 1e-10 F at 48000 Hz
    // gives 9.6e-6 S.
    const double gC3 = 2.0 * feedbackCapacitance * sampleRate;
    const double gC2 = 2.0 * seriesCapacitance * sampleRate;
    const double gC1 = 2.0 * groundCapacitance * sampleRate;
    const double u3 = previous[o] - previous[n];
    const double u2 = previous[A] - previous[B];
    const double u1 = previous[B];
    const double* clamp = clampDiode->getParameters();

    // The guess lies on the straight line through the last two samples: 0.1 V then 0.3 V gives 0.5
    // V.
    double x[4];
    for (int k = 0; k < 4; ++k)
        x[k] = 2.0 * previous[k] - beforePrevious[k];

    // Constant parts of the Jacobian; the clamps add to the output's diagonal.
    const double nn = -G1 - gC3 - G2 - G3;
    const double no = G1 + gC3;
    const double on = -Gout * openLoopGain + G1 + gC3;
    const double AA = -G3 - gC2;
    const double BB = -G2 - gC2 - gC1;
    // The determinant stays above zero while the conductances are positive, since AA and BB each
    // exceed gC2 in size.
    const double invDetAB = 1.0 / (AA * BB - gC2 * gC2);
    // A and B follow n: A = alpha + beta n.
    const double betaA = (-BB * G3 + gC2 * G2) * invDetAB;
    const double betaB = (-AA * G2 + gC2 * G3) * invDetAB;
    const double nCore = nn + G3 * betaA + G2 * betaB;

    const bool solved = newtonSolve(x, settings, [&](const double (&v)[4], double (&d)[4]) {
        // The clamps sit between the output and +-2 V; at most one of them conducts.
        double iU, dUq, iL, dLp;
        // At an output of 2.5 V the upper diode sees 0.5 V and the lower one -4.5 V.
        DiodeTerms::reverseBiasedShockley(clamp, v[o] - clampReference, iU, dUq);
        DiodeTerms::reverseBiasedShockley(clamp, -clampReference - v[o], iL, dLp);
        // The lower diode's voltage falls as the output rises, so its slope by v[o] changes sign.
        dLp = -dLp;
        const double iC3 = gC3 * ((v[o] - v[n]) - u3) - historyFeedback;
        const double iC2 = gC2 * ((v[A] - v[B]) - u2) - historySeries;
        const double iC1 = gC1 * (v[B] - u1) - historyGround;
        const double Fn = G1 * (v[o] - v[n]) + iC3 - G2 * (v[n] - v[B]) - G3 * (v[n] - v[A]);
        const double Fo = Gout * (openLoopGain * (vin - v[n]) - v[o]) - G1 * (v[o] - v[n]) - iC3 - iU + iL;
        const double FA = G3 * (v[n] - v[A]) - iC2;
        const double FB = G2 * (v[n] - v[B]) + iC2 - iC1;
        const double oo = -Gout - G1 - gC3 - dUq + dLp;

        const double alphaA = (BB * FA - gC2 * FB) * invDetAB;
        const double alphaB = (AA * FB - gC2 * FA) * invDetAB;
        if (!solve2x2(nCore, no, on, oo, Fn - G3 * alphaA - G2 * alphaB, Fo, d[n], d[o]))
            return false;
        d[A] = alphaA + betaA * d[n];
        d[B] = alphaB + betaB * d[n];
        return true;
    });

    if (!solved)
    {
        // A failed solve leaves no usable voltages, so the stage restarts from rest rather than
        // carry them into the next guess.
        reset();
        return 0.0;
    }
    // Each history becomes its capacitor's current at the accepted voltages, which the next
    // sample's trapezoidal step subtracts.
    historyFeedback = gC3 * ((x[o] - x[n]) - u3) - historyFeedback;
    historySeries = gC2 * ((x[A] - x[B]) - u2) - historySeries;
    historyGround = gC1 * (x[B] - u1) - historyGround;
    for (int k = 0; k < 4; ++k)
    {
        beforePrevious[k] = previous[k];
        previous[k] = x[k];
    }
    return x[o];
}
} // namespace Corvane

namespace Corvane
{
OneDiodeCircuit ZuzaOverdriveGainStage::circuit() const noexcept
{
    OneDiodeCircuit net(4);
    net.opAmp(OneDiodeCircuit::input, n, o, openLoopGain, outputConductance);
    net.conductance(o, n, feedbackConductance);
    net.addCapacitor(o, n, 2.0 * feedbackCapacitance * sampleRate);
    net.conductance(n, B, groundConductanceB);
    net.conductance(n, A, groundConductanceA);
    net.addCapacitor(A, B, 2.0 * seriesCapacitance * sampleRate);
    net.addCapacitor(B, OneDiodeCircuit::ground, 2.0 * groundCapacitance * sampleRate);
    net.clamps(clampDiode->getParameters(), o, clampReference);
    net.outputNode = o;
    return net;
}

const OneDiodeDesign& ZuzaOverdriveGainStage::blockDesign() noexcept
{
    return design.of(circuit());
}

OneDiodeStageState ZuzaOverdriveGainStage::laneState() noexcept
{
    // The histories are listed in the order in which circuit() adds its capacitors. These are
    // pointers into this object, which must outlive their use.
    return {previous, beforePrevious, {&historyFeedback, &historySeries, &historyGround}, nullptr};
}
} // namespace Corvane
