#pragma once

#include "core/Result.h"

namespace Corvane
{
// One-shot sample-rate conversion of short material (impulse responses,
// clicks, takes): linear phase, very high quality, passband up to 98 % of the
// lower Nyquist frequency. Exactly outputLength samples are written, aligned
// with the input (the filter's delay is removed); input past its end counts
// as silence. Equal rates copy. Bad arguments give a failure and silence.
Result resample(const float* input, int inputLength, float* output, int outputLength, float sourceRate, float targetRate);

// The same, writing double samples.
Result resampleToNewBuffer(const float* input, int inputLength, double* output, int outputLength, float sourceRate,
                           float targetRate);
} // namespace Corvane
