#pragma once

#include "core/containers/Array.h"
#include "core/misc/IntTypes.h"
#include "dsp/oversampling/PolyphaseIIRPrototype.h"

#include <complex>

namespace Corvane
{

/** Half-band all-pass design of the oversampler's 2x stages. Runs once per
    stage when the oversampler is built, never on the audio path. */
namespace PolyphaseIIRDesign
{
    /** k and q of the elliptic half-band design for a transition width. */
    struct TransitionParameters
    {
        double k = 0.0;
        double q = 0.0;
    };

    TransitionParameters computeTransitionParameters(double transition);

    /** Sections per chain that reach attenuation (dB): always even, at least 2. */
    int32 computeSectionsPerChain(double attenuation, double transition);

    /** The j-th (j >= 1) all-pass coefficient of a half-band design of order N. */
    double computeHalfBandCoefficient(int32 j, double k, double q, int32 order);

    /** Coefficients of both chains, ascending: chain A takes j = 1, 3, 5, ..., chain B j = 2, 4, 6, .... */
    void designChains(const PolyphaseIIRPrototype<double>& prototype, Array<double>& chainA, Array<double>& chainB);

    /** Phase delay near DC of H(z) = A0(z^2) + z^-1 A1(z^2), in samples of the high rate. */
    float computeStageLatency(const double* chainA, const double* chainB, int32 coefficientsPerPath);

    /** sum b[i] w^i / sum a[i] w^i with w = e^(-j 2 pi f/fs), a[0] taken as 1. */
    std::complex<double> evaluateFrequencyResponse(const double* b, const double* a, int32 order, double frequency, double sampleRate);
} // namespace PolyphaseIIRDesign

} // namespace Corvane
