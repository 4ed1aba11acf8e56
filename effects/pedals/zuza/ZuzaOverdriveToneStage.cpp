/*
 * Solves a passive resistor and capacitor ladder per sample, with an optional diode pair from its
 * first node to ground. process() eliminates the ladder by hand inside Newton's method, and as
 * only the pair is nonlinear, all other pivots are computed once before the iterations. circuit()
 * gives the block solver the same network, and laneState() points it at the same voltages and
 * capacitor currents. Both must describe one circuit, or the two ways of running would drift
 * apart.
 */
#include "effects/pedals/zuza/ZuzaOverdriveToneStage.h"

#include "amp/devices/DiodeTerms.h"
#include "effects/pedals/common/NewtonSolve.h"
#include "effects/pedals/zuza/ZuzaOverdriveDiodes.h"

#include <cmath>

namespace Corvane
{
namespace
{
constexpr NewtonSettings settings {1e-4, true, 199};
// The node order is shared by the solver's vector, the two sample arrays and circuit().
enum { A, B, C, D, E };
} // namespace

// The stage starts with the pair switched out. That state is recognised by the address of
// nullPair(), so another model with equal parameters would still be evaluated.
ZuzaOverdriveToneStage::ZuzaOverdriveToneStage(double fs) noexcept
    : diodePair(&ZuzaOverdriveDiodes::nullPair()), sampleRate(fs)
{
}

void ZuzaOverdriveToneStage::reset() noexcept
{
    for (int k = 0; k < 5; ++k)
        previous[k] = beforePrevious[k] = 0.0;
    historyTone = historyPresence = 0.0;
}

double ZuzaOverdriveToneStage::process(double vin) noexcept
{
    const double Ga = seriesConductance;
    const double Gb = toneUpperConductance;
    const double Gc = toneLowerConductance;
    const double Gd = wiperConductance;
    const double Ge = presenceConductance;
    const double Gf = loadConductance;
    // The trapezoidal conductance 2 C fs: 1e-8 F at 48000 Hz gives 9.6e-4 S.
    const double gCa = 2.0 * toneCapacitance * sampleRate;
    const double gCb = 2.0 * presenceCapacitance * sampleRate;
    const double uA = previous[C];
    const double uB = previous[E];
    // Read once, so that the test for the null pair and the parameters used below belong to the
    // same pair.
    const ShockleyAntiparallelDiodesCurrentModel* pairModel = diodePair;
    // A switched-out pair carries no current; it need not be evaluated.
    const bool pairIn = pairModel != &ZuzaOverdriveDiodes::nullPair();
    const double* pair = pairModel->getParameters();

    double x[5];
    for (int k = 0; k < 5; ++k)
        x[k] = 2.0 * previous[k] - beforePrevious[k];

    // A ladder: every diagonal outweighs its row, so it eliminates without pivoting.
    const double BB = -Gb - Gc - Gd;
    const double invCC = 1.0 / (-Gc - gCa);
    const double invEE = 1.0 / (-Ge - gCb);
    // E is folded into D first, so D's pivot already holds the presence branch when D is folded
    // into B.
    const double invDDe = 1.0 / ((-Gd - Ge - Gf) - Ge * Ge * invEE);
    const double linearCore = BB - Gc * Gc * invCC - Gd * Gd * invDDe;
    // Without the pair the input node's pivot is fixed too.
    const double linearInvAA = 1.0 / (-Ga - 0.0 - Gb);
    const double linearFullCore = linearCore - Gb * Gb * linearInvAA;

    const bool solved = newtonSolve(x, settings, [&](const double (&v)[5], double (&d)[5]) {
        double iS = 0.0, dSa = 0.0;
        if (pairIn)
            DiodeTerms::shockleyPair(pair, v[A], iS, dSa);
        const double iCa = gCa * (v[C] - uA) - historyTone;
        const double iCb = gCb * (v[E] - uB) - historyPresence;
        // Each F is the net current into its node and reaches zero at the solution.
        const double FA = Ga * (vin - v[A]) - iS - Gb * (v[A] - v[B]);
        const double FB = Gb * (v[A] - v[B]) - Gc * (v[B] - v[C]) - Gd * (v[B] - v[D]);
        const double FC = Gc * (v[B] - v[C]) - iCa;
        const double FD = Gd * (v[B] - v[D]) - Ge * (v[D] - v[E]) - Gf * v[D];
        const double FE = Ge * (v[D] - v[E]) - iCb;

        const double invAA = pairIn ? 1.0 / (-Ga - dSa - Gb) : linearInvAA;
        const double FDe = FD - Ge * FE * invEE;
        const double core = pairIn ? linearCore - Gb * Gb * invAA : linearFullCore;
        // The first test catches a zero pivot; a NaN passes it and is caught by isfinite.
        if (!(core != 0.0) || !std::isfinite(core) || !std::isfinite(invAA))
            return false;
        // B comes first because A, C and D are each found from it; E then needs D.
        d[B] = (FB - Gb * FA * invAA - Gc * FC * invCC - Gd * FDe * invDDe) / core;
        d[A] = (FA - Gb * d[B]) * invAA;
        d[C] = (FC - Gc * d[B]) * invCC;
        d[D] = (FDe - Gd * d[B]) * invDDe;
        d[E] = (FE - Ge * d[D]) * invEE;
        return true;
    });

    if (!solved)
    {
        // After a failed solve the sample is silent and the next one starts from rest.
        reset();
        return 0.0;
    }
    // The new capacitor currents use the old voltages uA and uB, which were copied before the
    // solve.
    historyTone = gCa * (x[C] - uA) - historyTone;
    historyPresence = gCb * (x[E] - uB) - historyPresence;
    for (int k = 0; k < 5; ++k)
    {
        beforePrevious[k] = previous[k];
        previous[k] = x[k];
    }
    // With the default values, no pair and a steady input, the capacitors carry nothing, so D
    // settles at 100000 / 120301, about 0.83 of the input, before the output gain.
    return x[D] * outputGain;
}
} // namespace Corvane

namespace Corvane
{
OneDiodeCircuit ZuzaOverdriveToneStage::circuit() const noexcept
{
    OneDiodeCircuit net(5);
    net.conductance(OneDiodeCircuit::input, A, seriesConductance);
    net.conductance(A, B, toneUpperConductance);
    net.conductance(B, C, toneLowerConductance);
    net.addCapacitor(C, OneDiodeCircuit::ground, 2.0 * toneCapacitance * sampleRate);
    net.conductance(B, D, wiperConductance);
    net.conductance(D, OneDiodeCircuit::ground, loadConductance);
    net.conductance(D, E, presenceConductance);
    net.addCapacitor(E, OneDiodeCircuit::ground, 2.0 * presenceCapacitance * sampleRate);
    // The shunt pair's current leaves A.
    const ShockleyAntiparallelDiodesCurrentModel* pairModel = diodePair;
    // Matches pairIn in process(): a switched-out pair is left out of the network, not added with
    // zero current.
    if (pairModel != &ZuzaOverdriveDiodes::nullPair())
        net.diodePair(pairModel->getParameters(), A, OneDiodeCircuit::ground);
    net.outputNode = D;
    net.outputScale = outputGain;
    return net;
}

const OneDiodeDesign& ZuzaOverdriveToneStage::blockDesign() noexcept
{
    return design.of(circuit());
}

OneDiodeStageState ZuzaOverdriveToneStage::laneState() noexcept
{
    // Tone before presence, as circuit() adds them; the third slot is empty because there are only
    // two capacitors.
    return {previous, beforePrevious, {&historyTone, &historyPresence, nullptr}, nullptr};
}
} // namespace Corvane
