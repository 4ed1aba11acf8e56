#pragma once

namespace Corvane
{
/** Nine biquad sections in series, run as a wavefront: at each step section k
    works on sample t - k, so all nine recursions advance together, two sections
    to a vector register, instead of each sample waiting for the section before
    it. Every section computes exactly what it would run on its own, in the same
    order of operations, so the result is the plain cascade's bit for bit. The
    pipeline fills and drains within each block: there is no added latency. */
class SkewedBiquadCascade
{
public:
    static constexpr int numSections = 9;

    struct Section
    {
        double a1, a2, b0, b1, b2;
    };

    struct History
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    /** Runs frames samples through the sections, scaling the last one's output by
        level; histories are read at the start and written back at the end. */
    static void process(const Section (&sections)[numSections], History (&histories)[numSections],
                        const double* input, double* output, int frames, double level) noexcept;
};
} // namespace Corvane
