/*
 * Solves the stage's four node voltages for each sample by Newton iteration, with its two
 * capacitors replaced by trapezoidal conductances and histories. A solved sample moves the
 * voltages and capacitor currents into the state that the next one starts from; a failed solve
 * clears that state and gives 0. For the block solver, circuit() describes the same network,
 * blockDesign() derives its design from that, and laneState() lends out the same state, so a
 * change to the equations in process must also be made in circuit().
 */
#include "effects/pedals/zuza/ZuzaOverdriveClippingStage.h"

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
// The node order of x, previous and beforePrevious, and of the nodes in circuit(): inverting
// input, output, coupling node, branch node.
enum { n, o, c, b };
} // namespace

ZuzaOverdriveClippingStage::ZuzaOverdriveClippingStage(double fs) noexcept
    : diodePair(&ZuzaOverdriveDiodes::nullPair()), clampDiode(&ZuzaOverdriveDiodes::clamp()), sampleRate(fs)
{
}

void ZuzaOverdriveClippingStage::reset() noexcept
{
    previousInput = 0.0;
    for (int k = 0; k < 4; ++k)
        previous[k] = beforePrevious[k] = 0.0;
    historyInput = historyBranch = 0.0;
}

double ZuzaOverdriveClippingStage::process(double vin) noexcept
{
    const double Ga = feedbackConductance;
    const double Gb = branchConductance;
    const double Gc = inputConductance;
    const double Gout = outputConductance;
    // The trapezoidal rule makes a capacitor a conductance of 2 C fs: at 48 kHz the input
    // capacitor's is 0.0096 S.
    const double gC4 = 2.0 * inputCapacitance * sampleRate;
    const double gC5 = 2.0 * branchCapacitance * sampleRate;
    // The voltages across the two capacitors at the last sample. The new current is g times the
    // change in voltage minus the last current, which the histories hold.
    const double u4 = previousInput - previous[c];
    const double u5 = previous[b] - previous[o];
    // Each pointer is read once, so that the null test and the parameters below belong to the same
    // model.
    const ShockleyAntiparallelDiodesCurrentModel* pairModel = diodePair;
    const ShockleyDiodeCurrentModel* clampModel = clampDiode;
    // A switched-out element carries no current; it need not be evaluated.
    const bool pairIn = pairModel != &ZuzaOverdriveDiodes::nullPair();
    const bool clampsIn = clampModel != &ZuzaOverdriveDiodes::nullDiode();
    const double* pair = pairModel->getParameters();
    const double* clamp = clampModel->getParameters();

    double x[4];
    // A straight line through the last two samples: 0.8 followed by 1.0 starts at 1.2.
    for (int k = 0; k < 4; ++k)
        x[k] = 2.0 * previous[k] - beforePrevious[k];

    // These matrix entries do not depend on the iterate, so they are worked out once per sample
    // outside the iteration.
    const double nn = -Gc - Ga - Gb;
    const double invCC = 1.0 / (-gC4 - Gc);
    const double kc = Gc * invCC;

    // F holds the sum of currents into each node, and d solves J d = F, so the next iterate is v
    // minus d.
    const bool solved = newtonSolve(x, settings, [&](const double (&v)[4], double (&d)[4]) {
        double iP = 0.0, dPo = 0.0, dPb = 0.0, iU = 0.0, dUq = 0.0, iL = 0.0, dLp = 0.0;
        if (pairIn)
        {
            DiodeTerms::shockleyPair(pair, v[b] - v[o], iP, dPb);
            // The pair sees b minus o, so its slope with respect to o is the negative of that for
            // b.
            dPo = -dPb;
        }
        if (clampsIn)
        {
            // The clamps conduct beyond +2 V and -2 V: with o at 2.5 V the upper one sees 0.5 V
            // and the lower one -4.5 V. iU leaves the output node and iL enters it.
            DiodeTerms::reverseBiasedShockley(clamp, v[o] - clampReference, iU, dUq);
            DiodeTerms::reverseBiasedShockley(clamp, -clampReference - v[o], iL, dLp);
            // The lower clamp's voltage falls as o rises, so its slope with respect to o changes
            // sign.
            dLp = -dLp;
        }
        const double iC4 = gC4 * ((vin - v[c]) - u4) - historyInput;
        const double iC5 = gC5 * ((v[b] - v[o]) - u5) - historyBranch;
        const double Fn = Gc * (v[c] - v[n]) - Ga * (v[n] - v[o]) - Gb * (v[n] - v[b]);
        const double Fo = Ga * (v[n] - v[o]) + iC5 + iP - Gout * (openLoopGain * v[n] + v[o]) + iL - iU;
        const double Fc = iC4 - Gc * (v[c] - v[n]);
        const double Fb = Gb * (v[n] - v[b]) - iP - iC5;

        const double on = Ga - Gout * openLoopGain;
        const double oo = -Ga - gC5 + dPo - Gout + dLp - dUq;
        const double ob = gC5 + dPb;
        const double bo = -dPo + gC5;
        const double bb = -Gb - dPb - gC5;
        // c follows n alone (kc), b follows n and o.
        const double kb = 1.0 / bb;
        // With c and b eliminated only n and o remain to be solved together; the other two steps
        // follow by back substitution.
        if (!solve2x2(nn - Gc * kc - Gb * Gb * kb, Ga - Gb * bo * kb, on - ob * Gb * kb, oo - ob * bo * kb,
                      Fn - kc * Fc - Gb * Fb * kb, Fo - ob * Fb * kb, d[n], d[o]))
            return false;
        d[c] = (Fc - Gc * d[n]) * invCC;
        d[b] = (Fb - Gb * d[n] - bo * d[o]) * kb;
        return true;
    });

    if (!solved)
    {
        reset();
        return 0.0;
    }
    // Each history becomes the capacitor's current at this sample, by the same formula the solve
    // used but at the solution.
    historyInput = gC4 * ((vin - x[c]) - u4) - historyInput;
    historyBranch = gC5 * ((x[b] - x[o]) - u5) - historyBranch;
    previousInput = vin;
    for (int k = 0; k < 4; ++k)
    {
        // The older sample must be saved first, before previous is overwritten.
        beforePrevious[k] = previous[k];
        previous[k] = x[k];
    }
    return x[o];
}
} // namespace Corvane

namespace Corvane
{
OneDiodeCircuit ZuzaOverdriveClippingStage::circuit() const noexcept
{
    OneDiodeCircuit net(4);
    net.addCapacitor(OneDiodeCircuit::input, c, 2.0 * inputCapacitance * sampleRate);
    net.conductance(c, n, inputConductance);
    net.opAmp(OneDiodeCircuit::ground, n, o, openLoopGain, outputConductance);
    net.conductance(o, n, feedbackConductance);
    net.conductance(n, b, branchConductance);
    net.addCapacitor(b, o, 2.0 * branchCapacitance * sampleRate);
    // "Switch 1" puts in either the pair (current from b to o) or the clamps on o, never both.
    const ShockleyAntiparallelDiodesCurrentModel* pairModel = diodePair;
    const ShockleyDiodeCurrentModel* clampModel = clampDiode;
    if (pairModel != &ZuzaOverdriveDiodes::nullPair())
        net.diodePair(pairModel->getParameters(), b, o);
    else if (clampModel != &ZuzaOverdriveDiodes::nullDiode())
        net.clamps(clampModel->getParameters(), o, clampReference);
    net.outputNode = o;
    return net;
}

const OneDiodeDesign& ZuzaOverdriveClippingStage::blockDesign() noexcept
{
    return design.of(circuit());
}

OneDiodeStageState ZuzaOverdriveClippingStage::laneState() noexcept
{
    // The histories stand in the order in which circuit() adds the capacitors; the third place is
    // empty because there are only two.
    return {previous, beforePrevious, {&historyInput, &historyBranch, nullptr}, &previousInput};
}
} // namespace Corvane
