#pragma once

#include "dsp/oversampling/PolyphaseIIR2XResampler.h"

namespace Corvane
{

template <typename T, int Variant>
class PolyphaseIIR2XDownsampler;

/** The decimating 2x stage: chain A filters the even and chain B the odd
    input samples; each output is the mean of A's newest output and B's
    output one high-rate sample earlier. */
template <>
class PolyphaseIIR2XDownsampler<double, 1> : public PolyphaseIIR2XResampler<double, 1>
{
public:
    using PolyphaseIIR2XResampler<double, 1>::PolyphaseIIR2XResampler;

    /** 2n input samples into n output samples, with the channel's states. */
    void process(const double* in, double* out, int32 n, Channel channel) noexcept;

    /** Both channels at once, left states for left and right for right: the
        same result as one channel after the other. */
    void processStereo(const double* inL, const double* inR, double* outL, double* outR, int32 n) noexcept;
};

} // namespace Corvane
