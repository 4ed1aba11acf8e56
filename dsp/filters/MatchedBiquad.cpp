/*
 * Computes the coefficients of a second-order section from its type, frequency, gain and q, and
 * writes them back into the same object. Two shelf types go to designShelf, whose precision
 * follows the template argument; the others are worked out in double. For those the denominator
 * comes first, because most numerators are then solved from its squared magnitude, expressed in
 * phi0, phi1 and phi2. Known types finish by scaling the numerator with the output gain.
 */
#include "dsp/filters/MatchedBiquad.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// Cookbook shelf, computed in the owner's precision and widened when stored.
template <typename P>
void designShelf(MatchedBiquad& s, bool high) noexcept
{
    // The frequency is capped by both a fixed ceiling and a fraction of the rate. Since a NaN
    // fails the comparison below, it becomes the limit too.
    const float limit = std::min(MatchedBiquad::maximumShelfFrequency,
                                 MatchedBiquad::maximumNormalisedFrequency * s.sampleRate);
    const float f = s.frequency <= limit ? s.frequency : limit;
    // A is the square root of the gain, reached through decibels: gain 4 is about 12.04 dB, and
    // 10^(12.04 / 40) = 2.
    const P A = static_cast<P>(std::pow(10.0, static_cast<double>(20.0f * std::log10(s.gain) / 40.0f)));
    const P twoPiP = sizeof(P) == sizeof(float) ? static_cast<P>(6.2831855f) : static_cast<P>(twoPi);
    const P w = twoPiP * static_cast<P>(f) / static_cast<P>(s.sampleRate);
    const P alpha = std::sin(w) / (P(2) * static_cast<P>(s.q));
    const P c = std::cos(w);
    const P rootA = std::sqrt(A);
    const P one = P(1);
    const P two = P(2);
    if (high)
    {
        // D is a0 before scaling; dividing the other coefficients by it is what allows a0 = 1 at
        // the end.
        const P D = (A + one) - (A - one) * c + two * rootA * alpha;
        s.a1 = two * ((A - one) - (A + one) * c) / D;
        s.a2 = ((A + one) - (A - one) * c - two * rootA * alpha) / D;
        s.b0 = A * ((A + one) + (A - one) * c + two * rootA * alpha) / D;
        s.b1 = -two * A * ((A - one) + (A + one) * c) / D;
        s.b2 = A * ((A + one) + (A - one) * c - two * rootA * alpha) / D;
    }
    else
    {
        const P D = (A + one) + (A - one) * c + two * rootA * alpha;
        s.a1 = -two * ((A - one) + (A + one) * c) / D;
        s.a2 = ((A + one) + (A - one) * c - two * rootA * alpha) / D;
        s.b0 = A * ((A + one) - (A - one) * c + two * rootA * alpha) / D;
        s.b1 = two * A * ((A - one) - (A + one) * c) / D;
        s.b2 = A * ((A + one) - (A - one) * c - two * rootA * alpha) / D;
    }
    s.a0 = 1.0;
}

// With r = sqrt(1 + 2 * alpha) the result equals (1 - r) / (1 + r), which lies between -1 and 1
// for finite x >= 0. For x = 0, alpha is -0.297, r is 0.637 and the result 0.222.
double matchedOnePole(double x) noexcept
{
    constexpr double c2 = 0.20264236728467555;
    const double alpha = (1.0 + x) * c2 - 0.5;
    return -alpha / (1.0 + alpha + std::sqrt(1.0 + 2.0 * alpha));
}
} // namespace

template <typename SampleType>
void MatchedBiquad::computeCoefficients(MatchedBiquad& s) noexcept
{
    const float G = s.gain;
    const float q = s.q;
    const std::int32_t type = s.type;

    if (type == Type::highShelf || type == Type::lowShelf)
    {
        designShelf<SampleType>(s, type == Type::highShelf);
    }
    else
    {
        float r = s.frequency / s.sampleRate;
        // Written as a negation so that a NaN ratio also becomes the maximum.
        if (!(r <= maximumNormalisedFrequency))
            r = maximumNormalisedFrequency;
        const double w0 = twoPi * static_cast<double>(r);

        float qe = q;
        // Combined with the sqrt(G) factor below, a boost ends with d = 2 * q and a cut with d = 2
        // * q * G. For q = 1, G = 4 gives zeta 0.5 and G = 0.25 gives zeta 2.
        if (type == Type::peakConstantQ)
        {
            const float g = std::sqrt(G);
            qe = G >= 1.0f ? q / g : q * g;
        }
        double d = 2.0 * static_cast<double>(qe);
        if (type == Type::peak || type == Type::peakConstantQ)
            d *= static_cast<double>(std::sqrt(G));
        const double zeta = 1.0 / d;

        // Above zeta = 1 the poles are real and the first square root would be NaN, so cosh
        // replaces cos; both give 1 at zeta = 1.
        const double c = zeta <= 1.0 ? std::cos(std::sqrt(1.0 - zeta * zeta) * w0)
                                     : std::cosh(std::sqrt(zeta * zeta - 1.0) * w0);
        s.a1 = -2.0 * std::exp(-zeta * w0) * c;
        s.a2 = std::exp(-2.0 * zeta * w0);
        const double a1 = s.a1;
        const double a2 = s.a2;

        const double sh = std::sin(w0 / 2.0);
        const double phi1 = sh * sh;
        const double phi0 = 1.0 - phi1;
        const double phi2 = 4.0 * phi0 * phi1;
        // A0 and A1 are the squared denominator at DC and Nyquist. R1 is its value at w0 and R2
        // its derivative there with respect to phi1.
        const double A0 = (1.0 + a1 + a2) * (1.0 + a1 + a2);
        const double A1 = (1.0 - a1 + a2) * (1.0 - a1 + a2);
        const double A2 = -4.0 * a2;
        double R1 = A0 * phi0 + A1 * phi1 + A2 * phi2;
        double R2 = (A1 - A0) + 4.0 * (phi0 - phi1) * A2;
        const double qd = static_cast<double>(q);
        const double analogResonance = std::sqrt((1.0 - w0 * w0) * (1.0 - w0 * w0) + w0 * w0 / (zeta * zeta));

        switch (type)
        {
            case Type::lowPass:
            {
                double r0, r1;
                if (!s.flag)
                {
                    // Asks for a gain of q at w0. A negative B1 is clamped below so that its root
                    // stays real.
                    const double B1 = (R1 * qd * qd - A0 * phi0) / phi1;
                    r0 = std::sqrt(std::max(A0, 0.0));
                    r1 = std::sqrt(std::max(B1, 0.0));
                }
                else
                {
                    r0 = 1.0 + a1 + a2;
                    r1 = (1.0 - a1 + a2) * w0 * w0 / analogResonance;
                }
                // Makes b0 + b1 = r0 at DC and b0 - b1 = r1 at Nyquist: 0.5 and 0.1 give b0 = 0.3
                // and b1 = 0.2.
                s.b0 = (r0 + r1) / 2.0;
                s.b1 = r0 - s.b0;
                s.b2 = 0.0;
                break;
            }
            case Type::highPass:
                s.b0 = !s.flag ? std::sqrt(R1) * qd / (4.0 * phi1) : (1.0 - a1 + a2) / (4.0 * analogResonance);
                // The 1, -2, 1 pattern puts a double zero at DC.
                s.b1 = -2.0 * s.b0;
                s.b2 = s.b0;
                break;
            case Type::bandPass:
                if (!s.flag)
                {
                    // Matching both R1 and R2 gives unity gain at w0 with zero slope.
                    const double B2 = (R1 - R2 * phi1) / (4.0 * phi1 * phi1);
                    const double B1 = R2 + 4.0 * (phi1 - phi0) * B2;
                    s.b1 = -std::sqrt(B1) / 2.0;
                    s.b0 = (std::sqrt(s.b1 * s.b1 + B2) - s.b1) / 2.0;
                }
                else
                {
                    s.b1 = -(1.0 - a1 + a2) * (w0 / qd) / (2.0 * std::sqrt((1.0 - w0 * w0) * (1.0 - w0 * w0) + w0 * w0 / (qd * qd)));
                    s.b0 = ((1.0 + a1 + a2) / (pi * w0 * qd) - s.b1) / 2.0;
                }
                // Makes the numerator sum to zero, which blocks DC.
                s.b2 = -s.b0 - s.b1;
                break;
            case Type::peak:
            case Type::peakConstantQ:
            {
                const double G2 = static_cast<double>(G) * static_cast<double>(G);
                // Scaling value and slope alike puts the extremum at w0 with gain G, while B0 = A0
                // keeps DC at one. For G = 1 the numerator equals the denominator.
                R1 *= G2;
                R2 *= G2;
                const double B0 = A0;
                const double B2 = (R1 - R2 * phi1 - B0) / (4.0 * phi1 * phi1);
                const double B1 = R2 + B0 + 4.0 * (phi1 - phi0) * B2;
                const double W = (std::sqrt(B0) + std::sqrt(B1)) / 2.0;
                s.b0 = (W + std::sqrt(W * W + B2)) / 2.0;
                s.b1 = (std::sqrt(B0) - std::sqrt(B1)) / 2.0;
                s.b2 = -B2 / (4.0 * s.b0);
                break;
            }
            case Type::highShelfFirstOrder:
            case Type::lowShelfFirstOrder:
            {
                const double Gd = static_cast<double>(G);
                const bool high = type == Type::highShelfFirstOrder;
                const double xp = high ? 1.0 / (w0 * w0 * Gd) : Gd / (w0 * w0);
                const double xz = high ? Gd / (w0 * w0) : 1.0 / (w0 * w0 * Gd);
                // K is the gain at DC, since b0 + b1 = K * (1 + p): one for the high shelf, G for
                // the low shelf.
                const double K = high ? 1.0 : Gd;
                const double p = matchedOnePole(xp);
                const double z = matchedOnePole(xz);
                s.a1 = p;
                s.a2 = 0.0;
                s.b0 = K * (1.0 + p) / (1.0 + z);
                s.b1 = z * s.b0;
                s.b2 = 0.0;
                break;
            }
            // Returning also skips the output gain; otherwise repeated calls would multiply the
            // old numerator again and again.
            default:
                // Unknown types keep the numerator they have.
                return;
        }
    }

    const double og = static_cast<double>(s.outputGain);
    s.b0 *= og;
    s.b1 *= og;
    s.b2 *= og;
}

// The template body lives in this source file, so other sources can link only against these two
// instantiations.
template void MatchedBiquad::computeCoefficients<float>(MatchedBiquad&) noexcept;
template void MatchedBiquad::computeCoefficients<double>(MatchedBiquad&) noexcept;

} // namespace Corvane
