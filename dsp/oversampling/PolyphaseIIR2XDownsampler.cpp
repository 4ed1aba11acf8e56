/*
 * Halves the sample rate by running the even input samples through chain A and the odd ones
 * through chain B, then averaging the two results. Coefficients and filter states live in the base
 * class, and each call leaves the states ready for the next block, so blocks of one signal must
 * arrive in order. Stereo blocks use a four-lane kernel if the stage enabled it at construction
 * and a kernel exists for its section count; otherwise two two-lane cascades run side by side.
 */
#include "dsp/oversampling/PolyphaseIIR2XDownsampler.h"

#include "dsp/oversampling/AllPassPairCascade.h"
#include "dsp/oversampling/StereoAllPassCascade.h"

namespace Corvane
{

void PolyphaseIIR2XDownsampler<double, 1>::process(const double* in, double* out, int32 n, Channel channel) noexcept
{
    const States states = statesOf(channel);
    withAllPassPairCascade(coefficients, states.input, states.output, sections, [&](auto& cascade) {
        // Chain B's output for the odd sample just before this block.
        double previousB = _mm_cvtsd_f64(_mm_unpackhi_pd(cascade.lastOutput(), cascade.lastOutput()));
        for (int32 k = 0; k < n; ++k)
        {
            const __m128d y = cascade.step(_mm_loadu_pd(in + 2 * k));
            // B's lag of one high-rate sample pairs A's result for in[2k] with B's for in[2k - 1],
            // so previousB may only be replaced after this line. Constant input 1 settles at 0.5 +
            // 0.5 = 1, while 1, -1, 1, -1 settles at 0.5 - 0.5 = 0.
            out[k] = 0.5 * _mm_cvtsd_f64(y) + 0.5 * previousB;
            previousB = _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
        }
    });
}

void PolyphaseIIR2XDownsampler<double, 1>::processStereo(const double* inL, const double* inR, double* outL,
                                                        double* outR, int32 n) noexcept
{
    if (useWideVectors)
    {
        // The kernels take the section count as a template argument, so the run-time count is
        // mapped here. Other counts, such as 6, leave the switch for the two-lane path.
        switch (sections)
        {
            case 1: StereoAllPassCascade::downsample<1>(coefficients, leftInput, leftOutput, rightInput, rightOutput, inL, inR, outL, outR, n); return;
            case 2: StereoAllPassCascade::downsample<2>(coefficients, leftInput, leftOutput, rightInput, rightOutput, inL, inR, outL, outR, n); return;
            case 4: StereoAllPassCascade::downsample<4>(coefficients, leftInput, leftOutput, rightInput, rightOutput, inL, inR, outL, outR, n); return;
            case 8: StereoAllPassCascade::downsample<8>(coefficients, leftInput, leftOutput, rightInput, rightOutput, inL, inR, outL, outR, n); return;
            default: break;
        }
    }
    withAllPassPairCascades(coefficients, leftInput, leftOutput, rightInput, rightOutput, sections,
                            [&](auto& left, auto& right) {
                                // Must be read before the first step, which overwrites the last
                                // section's output. After a reset both values are 0.
                                double previousL = _mm_cvtsd_f64(_mm_unpackhi_pd(left.lastOutput(), left.lastOutput()));
                                double previousR = _mm_cvtsd_f64(_mm_unpackhi_pd(right.lastOutput(), right.lastOutput()));
                                for (int32 k = 0; k < n; ++k)
                                {
                                    const __m128d yL = left.step(_mm_loadu_pd(inL + 2 * k));
                                    const __m128d yR = right.step(_mm_loadu_pd(inR + 2 * k));
                                    outL[k] = 0.5 * _mm_cvtsd_f64(yL) + 0.5 * previousL;
                                    outR[k] = 0.5 * _mm_cvtsd_f64(yR) + 0.5 * previousR;
                                    previousL = _mm_cvtsd_f64(_mm_unpackhi_pd(yL, yL));
                                    previousR = _mm_cvtsd_f64(_mm_unpackhi_pd(yR, yR));
                                }
                            });
}

} // namespace Corvane
