#include "dsp/oversampling/PolyphaseIIR2XDownsampler.h"

#include "dsp/oversampling/AllPassPairCascade.h"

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
            out[k] = 0.5 * _mm_cvtsd_f64(y) + 0.5 * previousB;
            previousB = _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
        }
    });
}

} // namespace Corvane
