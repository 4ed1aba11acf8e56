#include "effects/eq/SkewedBiquadCascade.h"

namespace Corvane
{
namespace
{
using Pair = double __attribute__((vector_size(16)));

// Ten lanes, five pairs; lane 9 is a pass-through that nothing reads.
constexpr int numPairs = 5;
constexpr int lastSection = SkewedBiquadCascade::numSections - 1;

// The histories live in two slots each: slot `one` holds x[n-1] and y[n-1], the
// other x[n-2] and y[n-2]. A full step writes its new values over the older slot
// and the slots trade roles, so nothing is copied from one to the other.
struct Lanes
{
    Pair a1[numPairs], a2[numPairs], b0[numPairs], b1[numPairs], b2[numPairs];
    Pair x[2][numPairs], y[2][numPairs];
    int one = 0;
};

// One section on one sample, in place; only the b0 term waits for the section before.
inline double sectionStep(Lanes& l, int k, double in) noexcept
{
    const int j = k / 2, i = k % 2, one = l.one, two = 1 - l.one;
    const double y = l.b0[j][i] * in + ((l.b1[j][i] * l.x[one][j][i] + l.b2[j][i] * l.x[two][j][i]) -
                                        (l.a1[j][i] * l.y[one][j][i] + l.a2[j][i] * l.y[two][j][i]));
    l.x[two][j][i] = l.x[one][j][i];
    l.x[one][j][i] = in;
    l.y[two][j][i] = l.y[one][j][i];
    l.y[one][j][i] = y;
    return y;
}

// The filling or draining edge of the wavefront: sections first..last, one by one.
// Going from the last down, each reads its predecessor's output of the step before.
inline void edgeStep(Lanes& l, int first, int last, double in, double* output, int t, double level) noexcept
{
    for (int k = last; k >= first; --k)
    {
        const double y = sectionStep(l, k, k == 0 ? in : l.y[l.one][(k - 1) / 2][(k - 1) % 2]);
        if (k == lastSection)
            output[t - lastSection] = y * level;
    }
}

// Every section busy: each pair takes its inputs from the outputs of the step before.
template <int one>
inline double fullStep(Lanes& l, double in0) noexcept
{
    constexpr int two = 1 - one;
    for (int j = 0; j < numPairs; ++j)
    {
        const Pair in = j == 0 ? Pair {in0, l.y[one][0][0]} : Pair {l.y[one][j - 1][1], l.y[one][j][0]};
        l.y[two][j] = l.b0[j] * in + ((l.b1[j] * l.x[one][j] + l.b2[j] * l.x[two][j]) -
                                      (l.a1[j] * l.y[one][j] + l.a2[j] * l.y[two][j]));
        l.x[two][j] = in;
    }
    return l.y[two][lastSection / 2][lastSection % 2];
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
        l.x[0][j][i] = h.x1;
        l.x[1][j][i] = h.x2;
        l.y[0][j][i] = h.y1;
        l.y[1][j][i] = h.y2;
    }

    // Step t feeds sample t to section 0 and takes sample t - 8 out of section 8.
    const int steps = frames + lastSection;
    int t = 0;
    for (; t < steps && t < lastSection; ++t)
        edgeStep(l, t < frames ? 0 : t - frames + 1, t, t < frames ? input[t] : 0.0, output, t, level);
    for (; t + 1 < frames; t += 2)
    {
        output[t - lastSection] = fullStep<0>(l, input[t]) * level;
        output[t + 1 - lastSection] = fullStep<1>(l, input[t + 1]) * level;
    }
    if (t < frames)
    {
        output[t - lastSection] = fullStep<0>(l, input[t]) * level;
        l.one = 1;
        ++t;
    }
    for (; t < steps; ++t)
        edgeStep(l, t - frames + 1, lastSection, 0.0, output, t, level);

    for (int k = 0; k < numSections; ++k)
    {
        const int j = k / 2, i = k % 2;
        histories[k] = History {l.x[l.one][j][i], l.x[1 - l.one][j][i], l.y[l.one][j][i], l.y[1 - l.one][j][i]};
    }
}
} // namespace Corvane
