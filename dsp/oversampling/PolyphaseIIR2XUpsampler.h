#pragma once

#include "dsp/oversampling/PolyphaseIIR2XResampler.h"

namespace Corvane
{

template <typename T, int Variant>
class PolyphaseIIR2XUpsampler;

/** The interpolating 2x stage: each input sample goes through both chains,
    chain A giving the even and chain B the odd output sample. */
template <>
class PolyphaseIIR2XUpsampler<double, 1> : public PolyphaseIIR2XResampler<double, 1>
{
public:
    using PolyphaseIIR2XResampler<double, 1>::PolyphaseIIR2XResampler;

    /** n input samples into 2n output samples, with the channel's states. */
    void process(const double* in, double* out, int32 n, Channel channel) noexcept;

    /** Both channels at once, left states for left and right for right: the
        same result as one channel after the other. */
    void processStereo(const double* inL, const double* inR, double* outL, double* outR, int32 n) noexcept;
};

} // namespace Corvane
