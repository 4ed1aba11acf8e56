/*
 * Checks the tonestack's analogue transfer function, a ratio of two fifth-order polynomials in s,
 * before any conversion to a digital filter. setKnobs moves the four controls, the stack
 * recomputes its coefficients, and magnitudeDb evaluates them at a frequency for comparison with a
 * table. Other tests look at the coefficients directly: their normalised defaults, the terms that
 * must vanish and the effect of the source resistance. The last one pins the knob tapers.
 */
#include "amp/tonestack/BrelanzaTollanOverdriveTonestack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace Corvane;

namespace
{
double magnitudeDb(const BrelanzaTollanOverdriveTonestack& t, double f)
{
    // Putting s = j * 2 * pi * f into the polynomials gives the steady response to a sine of f
    // hertz.
    const std::complex<double> s(0.0, 2.0 * M_PI * f);
    std::complex<double> n = 0.0, d = 0.0, p = 1.0;
    // Coefficients are stored by rising power, so p starts at 1 and is multiplied by s once per
    // step to hold s to the power k.
    for (int k = 0; k <= 5; ++k, p *= s)
    {
        n += t.getAnalogNumerator()[k] * p;
        d += t.getAnalogDenominator()[k] * p;
    }
    return 20.0 * std::log10(std::abs(n / d));
}

void setKnobs(BrelanzaTollanOverdriveTonestack& t, float bass, float middle, float treble, float volume)
{
    t.setParameter(0, bass, true);
    t.setParameter(1, middle, true);
    t.setParameter(2, treble, true);
    t.setParameter(3, volume, true);
}

// One knob setting with its expected levels; db[i] belongs to frequencies[i], so both arrays must
// keep the same order.
struct MagnitudeRow
{
    float bass, middle, treble, volume;
    double db[9];
};

const double frequencies[9] = { 50, 100, 300, 500, 1000, 2000, 4000, 8000, 16000 };

// The reference circuit's response (dB) at the listed frequencies.
const MagnitudeRow rows[] = {
    { 0.5f, 0.5f, 0.5f, 0.2f, { -41.3, -40.5, -43.6, -45.3, -43.8, -41.0, -39.6, -39.2, -39.1 } },
    { 0.5f, 0.5f, 0.5f, 1.0f, { -13.4, -12.6, -15.7, -17.5, -16.0, -13.2, -11.9, -11.5, -11.4 } },
    { 0.0f, 0.0f, 0.0f, 1.0f, { -23.2, -20.4, -19.7, -20.5, -23.0, -26.9, -32.0, -37.7, -43.7 } },
    { 1.0f, 0.0f, 0.0f, 1.0f, { -7.9, -8.4, -13.0, -16.5, -21.4, -26.4, -31.9, -37.7, -43.7 } },
    { 0.0f, 1.0f, 0.0f, 1.0f, { -18.3, -16.2, -15.4, -15.3, -15.1, -14.8, -14.6, -14.6, -14.6 } },
    { 0.0f, 0.0f, 1.0f, 1.0f, { -25.0, -22.2, -20.7, -19.3, -14.3, -9.7, -7.3, -6.4, -6.2 } },
    { 1.0f, 1.0f, 1.0f, 1.0f, { -11.2, -12.5, -16.8, -16.4, -12.7, -9.0, -7.0, -6.3, -6.1 } },
};
} // namespace

TEST(Tonestack, MagnitudesMatchTheReferenceCircuitWithinATenthOfADecibel)
{
    BrelanzaTollanOverdriveTonestack t(500.0, 48000.0f);
    // One object goes through the rows in turn, so a coefficient left over from the previous
    // setting would show up as an error.
    for (const MagnitudeRow& row : rows)
    {
        setKnobs(t, row.bass, row.middle, row.treble, row.volume);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(magnitudeDb(t, frequencies[i]), row.db[i], 0.1)
                << row.bass << " " << row.middle << " " << row.treble << " " << row.volume << " at " << frequencies[i];
    }
}

TEST(Tonestack, DefaultCoefficientsNormalisedByA0MatchTheReference)
{
    BrelanzaTollanOverdriveTonestack t(500.0, 48000.0f);
    const double* a = t.getAnalogDenominator();
    const double* b = t.getAnalogNumerator();
    // Dividing by a[0] removes any common factor of the two polynomials, which has no effect on
    // the response.
    const double ra[6] = { 1, 5.378895e-3, 5.616073e-6, 1.783727e-9, 1.322898e-13, 6.203936e-21 };
    const double rb[6] = { 0, 4.592022e-5, 3.747423e-8, 1.130362e-11, 1.473237e-15, 0 };
    for (int k = 0; k <= 5; ++k)
    {
        EXPECT_NEAR(a[k] / a[0], ra[k], 1e-6 * ra[k]) << k;
        // The tolerance is relative, so where rb is 0, at k = 0 and k = 5, it is zero too and the
        // coefficient must vanish exactly.
        EXPECT_NEAR(b[k] / a[0], rb[k], 1e-6 * rb[k]) << k;
    }
}

TEST(Tonestack, NoDcAndTheSourceResistanceOnlyLoadsTheDenominator)
{
    // The two stacks differ in nothing but the source resistance, 500 against 5000 ohms, which
    // gives the 4500 used below.
    BrelanzaTollanOverdriveTonestack a(500.0, 48000.0f);
    BrelanzaTollanOverdriveTonestack b(5000.0, 48000.0f);
    const float settings[][4] = { { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 0.3f, 0.7f, 0.1f, 0.6f }, { 0.5f, 0.5f, 0.5f, 0.2f } };
    for (const auto& k : settings)
    {
        setKnobs(a, k[0], k[1], k[2], k[3]);
        setKnobs(b, k[0], k[1], k[2], k[3]);
        EXPECT_EQ(a.getAnalogNumerator()[0], 0.0);
        EXPECT_EQ(a.getAnalogNumerator()[5], 0.0);
        // These tolerances scale with the coefficient itself, so a negative one would make the
        // tolerance negative and fail the check.
        EXPECT_NEAR(a.getAnalogDenominator()[0], b.getAnalogDenominator()[0], 1e-12 * a.getAnalogDenominator()[0]);
        for (int i = 1; i <= 4; ++i)
            EXPECT_NEAR(a.getAnalogNumerator()[i], b.getAnalogNumerator()[i], 1e-12 * a.getAnalogNumerator()[i]);
        // The source's share of a1 is Rs x 44.47 nF x a0.
        const double share = b.getAnalogDenominator()[1] - a.getAnalogDenominator()[1];
        // 4500 * 44.47e-9 is about 2.001e-4, so the difference between the two a1 terms must be
        // that fraction of a0.
        EXPECT_NEAR(share, 4500.0 * 44.47e-9 * a.getAnalogDenominator()[0], 1e-6 * share);
        for (int i = 0; i <= 5; ++i)
            EXPECT_TRUE(std::isfinite(a.getAnalogDenominator()[i]));
    }
}

TEST(Tonestack, VolumeAtZeroStillPassesAFaintSignal)
{
    BrelanzaTollanOverdriveTonestack t(500.0, 48000.0f);
    // The other knobs stay at their defaults. A complete mute would give minus infinity decibels
    // and fail the lower bound.
    t.setParameter(3, 0.0f, true);
    for (double f : frequencies)
    {
        const double db = magnitudeDb(t, f);
        EXPECT_LT(db, -124.0) << f;
        EXPECT_GT(db, -132.0) << f;
    }
}

TEST(Tonestack, TapersHitTheirBreakpoints)
{
    EXPECT_EQ(BrelanzaTollanOverdriveTonestack::bassTaper(0.2f), 0.043f);
    EXPECT_EQ(BrelanzaTollanOverdriveTonestack::bassTaper(0.5f), 0.113f);
    EXPECT_EQ(BrelanzaTollanOverdriveTonestack::bassTaper(0.8f), 0.524f);
    // 0.35 lies midway between the breakpoints 0.2 and 0.5, so a straight segment must give the
    // mean of their values, 0.078.
    EXPECT_NEAR(BrelanzaTollanOverdriveTonestack::bassTaper(0.35f), (0.043f + 0.113f) / 2, 1e-6);
    // Half a turn of the volume gives a tenth of the full value, which is 20 dB down.
    EXPECT_FLOAT_EQ(BrelanzaTollanOverdriveTonestack::volumeTaper(0.5f), 0.1f);
    EXPECT_FLOAT_EQ(BrelanzaTollanOverdriveTonestack::volumeTaper(1.0f), 1.0f);
}
