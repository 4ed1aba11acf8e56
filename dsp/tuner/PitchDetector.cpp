#include "dsp/tuner/PitchDetector.h"

#include "core/memory/AlignedMemory.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace Corvane
{
namespace
{
// The overlap weight's coefficients are single-precision constants.
constexpr double weightA = static_cast<double>(0.4624f);
constexpr double weightB = static_cast<double>(0.0152f);
constexpr double weightC = static_cast<double>(0.5528f);
constexpr double earlyStopDepth = static_cast<double>(0.1f);
// Below this mean difference per unit of energy the window is flat.
constexpr double flatDifference = 1e-9;
} // namespace

PitchDetector<double>::PitchDetector(int windowSize, float sampleRate)
    : transform(static_cast<std::uint64_t>(windowSize)), sampleRate(sampleRate), windowLength(windowSize),
      work(allocateAligned<double>(static_cast<std::size_t>(4 * windowSize))),
      firstPartEnergies(windowSize > 1 ? allocateAligned<double>(static_cast<std::size_t>(windowSize / 2)) : nullptr),
      lastPartEnergies(windowSize > 1 ? allocateAligned<double>(static_cast<std::size_t>(windowSize / 2)) : nullptr)
{
    assert(windowSize >= 4 && (windowSize & (windowSize - 1)) == 0);
}

PitchDetector<double>::~PitchDetector()
{
    freeAligned(work);
    freeAligned(firstPartEnergies);
    freeAligned(lastPartEnergies);
}

const double* PitchDetector<double>::autocorrelate(const double* x)
{
    // The lags below W/2 only ever pair samples within a half or from the
    // first half into the second, so three transforms of W points replace
    // two of the 2W-point zero-padded window:
    // r = IFFT(|A|^2 + |B|^2 + (-1)^k conj(A) B), A and B the halves padded to W.
    const int W = windowLength;
    const int half = W / 2;
    double* a = work;
    double* b = work + W + 2;
    std::memcpy(a, x, sizeof(double) * static_cast<std::size_t>(half));
    std::memset(a + half, 0, sizeof(double) * static_cast<std::size_t>(half + 2));
    std::memcpy(b, x + half, sizeof(double) * static_cast<std::size_t>(half));
    std::memset(b + half, 0, sizeof(double) * static_cast<std::size_t>(half + 2));
    transform.performRealForwardTransformInPlace(a);
    transform.performRealForwardTransformInPlace(b);
    // Bins are stored as {Re, -Im}.
    for (int k = 0; k <= half; ++k)
    {
        const double ra = a[2 * k];
        const double sa = a[2 * k + 1];
        const double rb = b[2 * k];
        const double sb = b[2 * k + 1];
        const double sign = (k & 1) != 0 ? -1.0 : 1.0;
        a[2 * k] = ra * ra + sa * sa + rb * rb + sb * sb + sign * (ra * rb + sa * sb);
        a[2 * k + 1] = sign * (ra * sb - sa * rb);
    }
    transform.performRealInverseTransformInPlace(a);
    return work;
}

void PitchDetector<double>::detect(const double* x, double& result)
{
    const int W = windowLength;
    const int N = W / 2;
    double* e1 = firstPartEnergies;
    double* e2 = lastPartEnergies;

    autocorrelate(x);

    // Four running sums keep the additions from waiting on each other.
    double partial[4] = { 0.0, 0.0, 0.0, 0.0 };
    for (int j = 0; j < W; j += 4)
        for (int lane = 0; lane < 4; ++lane)
            partial[lane] += x[j + lane] * x[j + lane];
    const double energy = (partial[0] + partial[1]) + (partial[2] + partial[3]);
    double tailSum = 0.0;
    double headSum = 0.0;
    for (int t = 0; t < N; ++t)
    {
        e1[t] = energy - tailSum;
        e2[t] = energy - headSum;
        tailSum += x[W - 1 - t] * x[W - 1 - t];
        headSum += x[t] * x[t];
    }

    // Difference function, weighted against the overlap shrinking with the lag.
    const double step = 1.0 / N;
    double s = 0.0;
    for (int t = 1; t < N; ++t)
    {
        s += step;
        const double weight = ((weightA * s - weightB) * s + weightC) * s + 1.0;
        work[t] = (e1[t] + e2[t] - 2.0 * work[t]) * weight;
    }

    // Cumulative-mean normalisation, written over the first-part energies.
    double* D = e1;
    D[0] = 1.0;
    double runningSum = 0.0;
    for (int t = 1; t < N; ++t)
    {
        runningSum += work[t];
        D[t] = work[t] * t / runningSum;
    }

    // A window whose difference function vanishes at every lag (silence, a
    // constant value) has no period; rounding would otherwise make dips in it.
    if (!(runningSum > flatDifference * energy * (N - 1)))
    {
        result = 0.0;
        return;
    }

    double best = 1.0;
    int period = 1;
    int limit = N - 1;
    int k = 1;
    while (k < limit)
    {
        if (D[k - 1] > D[k] && D[k + 1] >= D[k])
        {
            const double slope = (D[k + 1] - D[k - 1]) / 4.0;
            const double v = D[k] - slope * slope / ((D[k - 1] + D[k + 1]) / 2.0 - D[k]);
            if (v < best)
            {
                best = v;
                period = k;
                if (v < earlyStopDepth)
                {
                    const int stop = k + 1 + k / 5;
                    limit = stop < limit ? stop : limit;
                }
            }
            k += 2;
        }
        else
        {
            ++k;
        }
    }

    // No dip, or none deep enough to be a period: no pitch rather than a
    // frequency near the sample rate.
    if (period == 1 || !(best < aperiodicityLimit))
    {
        result = 0.0;
        return;
    }

    const double a = work[period - 1];
    const double b = work[period];
    const double c = work[period + 1];
    const double h = (c - a) / 4.0;
    const double g = (a + c) / 2.0 - b;
    const double offset = std::abs(h) < std::abs(g) ? -h / g : 0.0;
    result = 1.0 / (period + offset);
}
} // namespace Corvane
