/*
 * Turns an attenuation and transition width into the all-pass coefficients of a half-band stage,
 * and measures the delay of the finished stage. designChains() picks the section count, derives
 * the elliptic parameters k and q, and deals the coefficients alternately to the two chains.
 * computeStageLatency() goes the other way: it multiplies the sections out into one transfer
 * function and reads the phase at a very low frequency. The functions share no state.
 */
#include "dsp/oversampling/PolyphaseIIRDesign.h"

#include "core/misc/Assert.h"
#include "dsp/oversampling/Polynomial.h"

#include <cmath>
#include <numbers>

namespace Corvane::PolyphaseIIRDesign
{

namespace
{
double integerPower(double base, int64 exponent)
{
    // Squares base once per exponent bit: exponent 6, binary 110, multiplies base^2 by base^4.
    // Exponent 0 returns 1, which the first series term needs.
    double result = 1.0;
    while (exponent > 0)
    {
        if (exponent & 1)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

// Both theta-function series stop once the term just added is negligible.
constexpr double seriesFloor = 1e-100;
} // namespace

TransitionParameters computeTransitionParameters(double transition)
{
    // Both ends are excluded: 0.5 makes k and q zero, which later divisions and logarithms cannot
    // take, and 0 makes k equal 1.
    CORVANE_ASSERT(transition > 0.0 && transition < 0.5);
    const double t = std::tan((1.0 - 2.0 * transition) * std::numbers::pi / 4.0);
    const double k = t * t;
    const double s = std::pow(1.0 - k * k, 0.25);
    const double e = (1.0 - s) * 0.5 / (1.0 + s);
    const double e4 = e * e * e * e;
    // Nested form of q = e + 2e^5 + 15e^9 + 150e^13. A transition of 0.25 gives k of about 0.172
    // and q of about 0.00187.
    return { k, e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4))) };
}

int32 computeSectionsPerChain(double attenuation, double transition)
{
    const double q = computeTransitionParameters(transition).q;
    const double r = std::pow(10.0, -attenuation / 10.0);
    const double a = r / (1.0 - r);
    // For 100 dB and a transition of 0.25 the quotient is about 7.8, so n = 7, half goes from 3 to
    // 4 and count is 2. With n = 21, half is 10 and count goes from 5 to 6.
    const auto n = static_cast<int64>(std::log(a * a / 16.0) / std::log(q));
    // Without the special case, n of 0 or 1 would halve to 0 and end in a stage with no sections.
    int64 half = (n == 0 || n == 1) ? 1 : n / 2;
    if (half % 2 != 0)
        ++half;
    int64 count = half / 2;
    if (count % 2 != 0)
        ++count;
    return static_cast<int32>(count);
}

double computeHalfBandCoefficient(int32 j, double k, double q, int32 order)
{
    const double angle = static_cast<double>(j) * std::numbers::pi / static_cast<double>(order);

    double num = 0.0;
    // The exponent i(i + 1) grows with the square of i and q is below 1, so a few terms usually
    // reach the floor.
    for (int64 i = 0;; ++i)
    {
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        const double term = sign * integerPower(q, i * (i + 1)) * std::sin(static_cast<double>(2 * i + 1) * angle);
        num += term;
        if (std::abs(term) <= seriesFloor)
            break;
    }

    double den = 0.0;
    for (int64 i = 1;; ++i)
    {
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        const double term = sign * integerPower(q, i * i) * std::cos(static_cast<double>(2 * i) * angle);
        den += term;
        if (std::abs(term) <= seriesFloor)
            break;
    }

    // Same as 2 q^(1/4) num / (1 + 2 den), with the common factor 2 cancelled.
    const double ww = std::pow(q, 0.25) * num / (den + 0.5);
    const double w2 = ww * ww;
    const double x = std::sqrt((1.0 - w2 / k) * (1.0 - w2 * k)) / (1.0 + w2);
    return (1.0 - x) / (1.0 + x);
}

void designChains(const PolyphaseIIRPrototype<double>& prototype, Array<double>& chainA, Array<double>& chainB)
{
    // A nonzero coefficientsPerPath overrides the count derived from attenuation; transition still
    // shapes the coefficients.
    const int32 sections = prototype.coefficientsPerPath != 0
                             ? prototype.coefficientsPerPath
                             : computeSectionsPerChain(prototype.attenuation, prototype.transition);
    CORVANE_ASSERT(sections > 0);

    const TransitionParameters p = computeTransitionParameters(prototype.transition);
    const int32 order = 4 * sections + 1;
    chainA.clear();
    chainB.clear();
    // Two sections give order 9 and j = 1 to 4: chain A gets j = 1 and 3, chain B 2 and 4. Both
    // chains end up equally long, as the paired storage requires.
    for (int32 j = 1; j <= 2 * sections; ++j)
    {
        const double c = computeHalfBandCoefficient(j, p.k, p.q, order);
        (j % 2 != 0 ? chainA : chainB).add(c);
    }
}

float computeStageLatency(const double* chainA, const double* chainB, int32 coefficientsPerPath)
{
    Polynomial<double> n0 = Polynomial<double>::one();
    Polynomial<double> d0 = Polynomial<double>::one();
    // Chain B starts from z^-1, its one-sample offset against chain A. Each section then
    // contributes (c + z^-2) / (1 + c z^-2).
    const double delay[] = { 0.0, 1.0 };
    Polynomial<double> n1(delay, 1);
    Polynomial<double> d1 = Polynomial<double>::one();
    for (int32 i = 0; i < coefficientsPerPath; ++i)
    {
        const double na[] = { chainA[i], 0.0, 1.0 };
        const double da[] = { 1.0, 0.0, chainA[i] };
        const double nb[] = { chainB[i], 0.0, 1.0 };
        const double db[] = { 1.0, 0.0, chainB[i] };
        n0.multiply(Polynomial<double>(na, 2));
        d0.multiply(Polynomial<double>(da, 2));
        n1.multiply(Polynomial<double>(nb, 2));
        d1.multiply(Polynomial<double>(db, 2));
    }

    // Puts both chains over a common denominator. The averaging factor 0.5 is left out because a
    // positive gain does not change the phase.
    const Polynomial<double> numerator = n0 * d1 + n1 * d0;
    const Polynomial<double> denominator = d0 * d1;

    const int32 order = 4 * coefficientsPerPath + 1;
    Array<double> b, a;
    const double norm = denominator[0];
    for (int32 i = 0; i <= order; ++i)
    {
        // The numerator reaches degree 4n + 1 for n sections but the denominator only 4n, so the
        // shorter one is padded with 0.
        b.add(i <= numerator.getDegree() ? numerator[i] / norm : 0.0);
        a.add(i <= denominator.getDegree() ? denominator[i] / norm : 0.0);
    }

    constexpr double probe = 0.0001;
    const std::complex<double> h = evaluateFrequencyResponse(b.begin(), a.begin(), order, probe, 1.0);
    // Delay is phase divided by -2 pi f. One section per chain with coefficient 0 gives z^-2 +
    // z^-3, a delay of 2.5 samples. atan2 wraps at half a turn, so at this probe the result holds
    // for delays below 5000 samples.
    return static_cast<float>(std::atan2(h.imag(), h.real()) / (-2.0 * std::numbers::pi * probe));
}

std::complex<double> evaluateFrequencyResponse(const double* b, const double* a, int32 order, double frequency, double sampleRate)
{
    const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi * frequency / sampleRate);
    std::complex<double> power = 1.0;
    std::complex<double> num = b[0];
    // a[0] is never read, so callers must pass coefficients already divided by it.
    std::complex<double> den = 1.0;
    for (int32 i = 1; i <= order; ++i)
    {
        power *= w;
        num += b[i] * power;
        den += a[i] * power;
    }
    return num / den;
}

} // namespace Corvane::PolyphaseIIRDesign
