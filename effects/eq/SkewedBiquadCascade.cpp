#include "effects/eq/SkewedBiquadCascade.h"

namespace Corvane
{
namespace
{
using Pair = double __attribute__((vector_size(16)));

// Ten lanes, five pairs; lane 9 is a pass-through that nothing reads.
constexpr int numPairs = 5;
constexpr int lastSection = SkewedBiquadCascade::numSections - 1;

struct Lanes
{
    Pair a1[numPairs], a2[numPairs], b0[numPairs], b1[numPairs], b2[numPairs];
    Pair x1[numPairs], x2[numPairs], y1[numPairs], y2[numPairs];
};

// One section on one sample; only the b0 term waits for the section before.
inline double sectionStep(Lanes& l, int k, double in) noexcept
{
    const int j = k / 2, i = k % 2;
    const double y = l.b0[j][i] * in + ((l.b1[j][i] * l.x1[j][i] + l.b2[j][i] * l.x2[j][i]) -
                                        (l.a1[j][i] * l.y1[j][i] + l.a2[j][i] * l.y2[j][i]));
    l.x2[j][i] = l.x1[j][i];
    l.x1[j][i] = in;
    l.y2[j][i] = l.y1[j][i];
    l.y1[j][i] = y;
    return y;
}

// The filling or draining edge of the wavefront: sections first..last, one by one.
// Going from the last down, each reads its predecessor's output of the step before.
inline void edgeStep(Lanes& l, int first, int last, double in, double* output, int t, double level) noexcept
{
    for (int k = last; k >= first; --k)
    {
        const double y = sectionStep(l, k, k == 0 ? in : l.y1[(k - 1) / 2][(k - 1) % 2]);
        if (k == lastSection)
            output[t - lastSection] = y * level;
    }
}
} // namespace

void SkewedBiquadCascade::process(const Section (&sections)[numSections], History (&histories)[numSections],
                                  const double* input, double* output, int frames, double level) noexcept
{
    Lanes l;
    for (int k = 0; k < 2 * numPairs; ++k)
    {
        const Section s = k < numSections ? sections[k] : Section {0.0, 0.0, 1.0, 0.0, 0.0};
        const History h = k < numSections ? histories[k] : History {};
        const int j = k / 2, i = k % 2;
        l.a1[j][i] = s.a1;
        l.a2[j][i] = s.a2;
        l.b0[j][i] = s.b0;
        l.b1[j][i] = s.b1;
        l.b2[j][i] = s.b2;
        l.x1[j][i] = h.x1;
        l.x2[j][i] = h.x2;
        l.y1[j][i] = h.y1;
        l.y2[j][i] = h.y2;
    }

    // Step t feeds sample t to section 0 and takes sample t - 8 out of section 8.
    const int steps = frames + lastSection;
    int t = 0;
    for (; t < steps && t < lastSection; ++t)
        edgeStep(l, t < frames ? 0 : t - frames + 1, t, t < frames ? input[t] : 0.0, output, t, level);
    for (; t < frames; ++t)
    {
        // Every section busy: each pair takes its inputs from the outputs of the step before.
        for (int j = numPairs - 1; j >= 0; --j)
        {
            const Pair in = j == 0 ? Pair {input[t], l.y1[0][0]} : Pair {l.y1[j - 1][1], l.y1[j][0]};
            const Pair y = l.b0[j] * in + ((l.b1[j] * l.x1[j] + l.b2[j] * l.x2[j]) - (l.a1[j] * l.y1[j] + l.a2[j] * l.y2[j]));
            l.x2[j] = l.x1[j];
            l.x1[j] = in;
            l.y2[j] = l.y1[j];
            l.y1[j] = y;
        }
        output[t - lastSection] = l.y1[lastSection / 2][lastSection % 2] * level;
    }
    for (; t < steps; ++t)
        edgeStep(l, t - frames + 1, lastSection, 0.0, output, t, level);

    for (int k = 0; k < numSections; ++k)
    {
        const int j = k / 2, i = k % 2;
        histories[k] = History {l.x1[j][i], l.x2[j][i], l.y1[j][i], l.y2[j][i]};
    }
}
} // namespace Corvane
