/*
 * Doubles the sample rate by giving every input sample to both all-pass chains and writing their
 * two results next to each other. The filter states stay in the base class between calls, so a
 * signal can be split into consecutive blocks. Stereo blocks go to a four-lane kernel where one is
 * enabled and fits the section count, and otherwise to a pair of two-lane cascades.
 */
#include "dsp/oversampling/PolyphaseIIR2XUpsampler.h"

#include "dsp/oversampling/AllPassPairCascade.h"
#include "dsp/oversampling/StereoAllPassCascade.h"

namespace Corvane
{

void PolyphaseIIR2XUpsampler<double, 1>::process(const double* in, double* out, int32 n, Channel channel) noexcept
{
    const States states = statesOf(channel);
    withAllPassPairCascade(coefficients, states.input, states.output, sections, [&](auto& cascade) {
        // in[3] yields out[6] and out[7]. Output runs ahead of input, so the buffers must not
        // overlap: out[1] is written before in[1] is read. No gain correction is needed, since
        // each section passes a constant input unchanged once settled.
        for (int32 k = 0; k < n; ++k)
            _mm_storeu_pd(out + 2 * k, cascade.step(_mm_set1_pd(in[k])));
    });
}

void PolyphaseIIR2XUpsampler<double, 1>::processStereo(const double* inL, const double* inR, double* outL,
                                                      double* outR, int32 n) noexcept
{
    if (useWideVectors)
    {
        // Section counts without a four-lane kernel fall through to the cascades below, which
        // accept any count from 1 up.
        switch (sections)
        {
            case 1: StereoAllPassCascade::upsample<1>(coefficients, leftInput, leftOutput, rightInput, rightOutput, inL, inR, outL, outR, n); return;
            case 2: StereoAllPassCascade::upsample<2>(coefficients, leftInput, leftOutput, rightInput, rightOutput, inL, inR, outL, outR, n); return;
            case 4: StereoAllPassCascade::upsample<4>(coefficients, leftInput, leftOutput, rightInput, rightOutput, inL, inR, outL, outR, n); return;
            case 8: StereoAllPassCascade::upsample<8>(coefficients, leftInput, leftOutput, rightInput, rightOutput, inL, inR, outL, outR, n); return;
            default: break;
        }
    }
    withAllPassPairCascades(coefficients, leftInput, leftOutput, rightInput, rightOutput, sections,
                            [&](auto& left, auto& right) {
                                for (int32 k = 0; k < n; ++k)
                                {
                                    _mm_storeu_pd(outL + 2 * k, left.step(_mm_set1_pd(inL[k])));
                                    _mm_storeu_pd(outR + 2 * k, right.step(_mm_set1_pd(inR[k])));
                                }
                            });
}

} // namespace Corvane
