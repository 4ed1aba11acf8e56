#include "dsp/oversampling/PolyphaseIIR2XUpsampler.h"

#include "dsp/oversampling/AllPassPairCascade.h"

namespace Corvane
{

void PolyphaseIIR2XUpsampler<double, 1>::process(const double* in, double* out, int32 n, Channel channel) noexcept
{
    const States states = statesOf(channel);
    withAllPassPairCascade(coefficients, states.input, states.output, sections, [&](auto& cascade) {
        for (int32 k = 0; k < n; ++k)
            _mm_storeu_pd(out + 2 * k, cascade.step(_mm_set1_pd(in[k])));
    });
}

} // namespace Corvane
