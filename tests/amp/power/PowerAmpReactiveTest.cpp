/*
 * Checks the linearised power amplifier filter with its reactive loudspeaker load against closed
 * formulas, tabulated responses and known roots. The filter is built for one of three positions:
 * input to grid drive, grid drive to speaker, or the whole path in one lower-order design. The
 * helpers evaluate the analog polynomials directly, so most tests judge the design before any
 * conversion to digital form. Pair holds the first two positions with equal settings, and the
 * product of their responses is the complete amplifier. Constructed state and amplifier defaults
 * are different settings with tables of their own.
 */
#include "amp/power/BrelanzaTollanOverdrivePowerAmpReactive.h"
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/PolynomialRoots.h"
#include "dsp/filters/RootSearchRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <type_traits>
#include <vector>

using namespace Corvane;

namespace
{
using Filter = BrelanzaTollanOverdrivePowerAmpReactive;

// Evaluates the transfer function at s = j 2 pi f. Coefficients are stored in ascending powers and
// p carries the running power of s; a design of lower order works too, as its upper coefficients
// are zero.
std::complex<double> response(const Filter& f, double hz)
{
    const std::complex<double> s(0.0, 2.0 * M_PI * hz);
    std::complex<double> n = 0.0, d = 0.0, p = 1.0;
    for (int k = 0; k <= 10; ++k, p *= s)
    {
        n += f.getAnalogNumerator()[k] * p;
        d += f.getAnalogDenominator()[k] * p;
    }
    return n / d;
}

double db(std::complex<double> h) { return 20.0 * std::log10(std::abs(h)); }

// The two parts of the amplifier in series. A control enters both parts, so it has to be set
// through set(); changing only one filter would describe two different amplifiers.
struct Pair
{
    std::unique_ptr<Filter> drive = std::make_unique<Filter>(60000.0, Filter::inputToGridDrive, 48000.0f);
    std::unique_ptr<Filter> speaker = std::make_unique<Filter>(60000.0, Filter::gridDriveToSpeaker, 48000.0f);

    void set(int index, float v)
    {
        drive->setParameter(index, v, true);
        speaker->setParameter(index, v, true);
    }
    // Moves both filters from their constructed state to the default loudspeaker with both load
    // mixes fully in. The record and the mixes belong together: the mixes decide how much of the
    // load's reactive branches takes part.
    void amplifierDefaults()
    {
        drive->setLoadRecord(LoadRecord::defaultRecord());
        speaker->setLoadRecord(LoadRecord::defaultRecord());
        set(Filter::loadMixLoParameter, 1.0f);
        set(Filter::loadMixHiParameter, 1.0f);
    }
};

// Finds the roots of a polynomial with up to eleven coefficients. Zero coefficients at the top are
// dropped first by taking the highest non-zero one as the degree, since a vanishing leading
// coefficient would give no finite root. The result holds as many roots as that degree.
std::vector<std::complex<double>> roots(const double* coefficients)
{
    double c[11];
    int degree = 0;
    for (int k = 0; k <= 10; ++k)
        if ((c[k] = coefficients[k]) != 0.0)
            degree = k;
    std::vector<std::complex<double>> r(10);
    RootSearchRandom random;
    findPolynomialRoots<double>(c, degree, r.data(), random);
    r.resize(degree);
    return r;
}

/** Every reference root has its own one of the design's roots within the relative
    tolerance; a root matched once is not matched again. */
void expectRootsPresent(std::vector<std::complex<double>> design, std::initializer_list<std::complex<double>> reference,
                        double tolerance, const char* what)
{
    // Picks the nearest remaining root for each reference and removes it. Without the removal a
    // single design root could satisfy two close references, such as -9.88 and -4.6 under a loose
    // tolerance, and a missing one would go unnoticed.
    for (const auto& want : reference)
    {
        ASSERT_FALSE(design.empty()) << what << " " << want;
        auto best = design.begin();
        for (auto it = design.begin(); it != design.end(); ++it)
            if (std::abs(*it - want) < std::abs(*best - want))
                best = it;
        EXPECT_LT(std::abs(*best - want) / std::abs(want), tolerance) << what << " " << want << " got " << *best;
        design.erase(best);
    }
}

// The reference tables are printed to 0.001 dB (the per-control table to 0.01 dB); the
// design holds them to their rounding.
constexpr double tableTolerance = 0.0015;
// Rounding to 0.01 dB can be off by 0.005 dB; the rest is a small margin.
constexpr double controlTableTolerance = 0.006;
// The eighth-order design keeps its own lumped inverter (it leaves two of the inverter's
// capacitors out), which holds its column to this.
constexpr double wholeAmplifierTolerance = 0.008;

/** Rows of hz, then the drive, speaker and series responses in dB. */
template <std::size_t Rows>
void expectResponses(const Pair& p, const double (&table)[Rows][4])
{
    // The third column checks the product of the two responses, which in dB is their sum: at 20 Hz
    // the constructed state has 3.091 - 9.868 = -6.777.
    for (const auto& row : table)
    {
        const auto h0 = response(*p.drive, row[0]);
        const auto h2 = response(*p.speaker, row[0]);
        EXPECT_NEAR(db(h0), row[1], tableTolerance) << row[0];
        EXPECT_NEAR(db(h2), row[2], tableTolerance) << row[0];
        EXPECT_NEAR(db(h0 * h2), row[3], tableTolerance) << row[0];
    }
}
} // namespace

TEST(PowerAmpReactive, ConstructedStateMatchesTheReferenceResponse)
{
    // No record or control is set here, so the table belongs to the state the constructor leaves,
    // not to the amplifier defaults.
    Pair p;
    const double table[][4] = {
        { 20, 3.091, -9.868, -6.777 },      { 50, 2.104, -4.526, -2.422 },    { 100, -0.235, 1.321, 1.086 },
        { 200, -0.062, 0.249, 0.188 },      { 500, -0.326, 0.548, 0.223 },    { 1000, -2.642, 2.116, -0.526 },
        { 2000, -6.705, 4.739, -1.966 },    { 5000, -11.889, 8.831, -3.058 }, { 10000, -13.835, 10.545, -3.291 },
        { 20000, -14.533, 11.148, -3.384 },
    };
    expectResponses(p, table);
}

TEST(PowerAmpReactive, DcGainsFollowTheirClosedForms)
{
    Pair p;
    const double h0 = p.drive->getAnalogNumerator()[0] / p.drive->getAnalogDenominator()[0];
    // The 1.06e6 is 1 Mohm plus the 60 kohm series resistance given to the constructor. The gain
    // comes to about 0.163.
    EXPECT_NEAR(h0, 1.911523 * 98611.23 / (98611.23 + 1.06e6), 1e-9);
    const double h2 = p.speaker->getAnalogNumerator()[0] / p.speaker->getAnalogDenominator()[0];
    // The same as 25 x 0.0105 times 0.9425 in parallel with 14382 / 625. The second resistance is
    // 23.01, the pair gives 0.9054 and the gain is about 0.2377.
    EXPECT_NEAR(h2, 25 * 0.0105 * 0.9425 * 14382 / (625 * 0.9425 + 14382), 1e-12);

    // Neither the load nor the feedback controls move the inverter's DC gain.
    p.amplifierDefaults();
    p.set(Filter::feedbackParameter, 0.9f);
    EXPECT_NEAR(p.drive->getAnalogNumerator()[0] / p.drive->getAnalogDenominator()[0], h0, 1e-12);
}

TEST(PowerAmpReactive, AmplifierDefaultsMatchTheReferenceResponse)
{
    Pair p;
    p.amplifierDefaults();
    const double table[][4] = {
        { 20, -0.562, -0.010, -0.571 },     { 50, -2.100, 3.917, 1.817 },     { 100, -9.333, 13.991, 4.659 },
        { 200, -1.285, 3.168, 1.884 },      { 1000, -1.608, -0.765, -2.374 }, { 5000, -6.380, 2.217, -4.164 },
        { 20000, -13.739, 10.040, -3.699 },
    };
    expectResponses(p, table);
}

TEST(PowerAmpReactive, EachControlMovesTheSeriesResponseAsTheReference)
{
    struct Row
    {
        int parameter;
        float value;
        double db[5];
    };
    // Each row moves one control away from the amplifier defaults and lists the series response at
    // the five frequencies below, in the same order.
    const Row rows[] = {
        { Filter::presenceParameter, 0.0f, { -0.53, 4.52, -3.11, -5.06, -4.81 } },
        { Filter::presenceParameter, 1.0f, { -0.61, 3.95, 1.54, 6.55, 10.40 } },
        { Filter::depthParameter, 0.0f, { -6.55, -4.17, -5.52, -4.63, -4.00 } },
        { Filter::depthParameter, 1.0f, { 3.36, 11.42, -2.49, -4.27, -3.89 } },
        { Filter::feedbackParameter, 0.0f, { -1.09, 3.75, -3.25, -7.19, -7.44 } },
        { Filter::feedbackParameter, 1.0f, { 1.55, 8.84, 1.06, 2.55, 4.09 } },
        { Filter::loadMixLoParameter, 0.0f, { -1.19, -0.66, -2.09, -4.11, -3.85 } },
        { Filter::loadMixHiParameter, 0.0f, { -0.58, 4.66, -2.46, -5.32, -5.61 } },
    };
    const double hz[5] = { 20, 100, 1000, 5000, 10000 };
    for (const Row& row : rows)
    {
        // A new pair per row, so the control moved by one row is back at its default in the next.
        Pair p;
        p.amplifierDefaults();
        p.set(row.parameter, row.value);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(db(response(*p.drive, hz[i]) * response(*p.speaker, hz[i])), row.db[i], controlTableTolerance)
                << row.parameter << "=" << row.value << " at " << hz[i];
    }
}

TEST(PowerAmpReactive, DesignedThroughThePowerAmpFilterBase)
{
    using Base = PowerAmpFilter<double, 10, 18, TDFII, 0>;
    // Checked at compile time: code that only knows the base types must be able to hold this
    // filter.
    static_assert(std::is_base_of_v<Base, Filter>);
    static_assert(std::is_base_of_v<ParametricIIRFilter<double, 10, 18, TDFII, 0>, Base>);

    // The parameter push reaches the design through the base's slots.
    Filter direct(60000.0, Filter::inputToGridDrive, 48000.0f);
    Filter viaBase(60000.0, Filter::inputToGridDrive, 48000.0f);
    direct.setParameter(Filter::presenceParameter, 0.9f, true);
    // The same push as above, made through a reference to the base. All coefficients must be
    // identical, which shows that the base call reaches the same design routine, digital
    // conversion included.
    static_cast<Base&>(viaBase).setParameter(Filter::presenceParameter, 0.9f, true);
    for (int k = 0; k <= 10; ++k)
    {
        EXPECT_EQ(viaBase.getAnalogNumerator()[k], direct.getAnalogNumerator()[k]);
        EXPECT_EQ(viaBase.getAnalogDenominator()[k], direct.getAnalogDenominator()[k]);
        EXPECT_EQ(viaBase.getDigitalNumerator()[k], direct.getDigitalNumerator()[k]);
    }
    // Guards the loop above: if neither push had any effect, the two filters would agree for the
    // wrong reason. Presence moves the denominator from the first power of s upwards, so a1 is the
    // first place to look.
    EXPECT_NE(direct.getAnalogDenominator()[1],
              Filter(60000.0, Filter::inputToGridDrive, 48000.0f).getAnalogDenominator()[1]);
}

TEST(PowerAmpReactive, ElementValuesAndTapers)
{
    // Exact comparison is intended: at a knot the taper must return the stored value itself, not
    // an interpolated one with a rounding error.
    EXPECT_EQ(Filter::depthTaper(0.2f), 0.055f);
    EXPECT_EQ(Filter::depthTaper(0.5f), 0.173f);
    EXPECT_EQ(Filter::depthTaper(0.8f), 0.483f);
    EXPECT_EQ(Filter::feedbackTaper(0.2f), 0.04f);
    EXPECT_EQ(Filter::feedbackTaper(0.5f), 0.12f);
    EXPECT_EQ(Filter::feedbackTaper(0.8f), 0.672f);
    EXPECT_EQ(Filter::feedbackTaper(0.0f), 0.0f);
    EXPECT_EQ(Filter::feedbackTaper(1.0f), 1.0f);
}

TEST(PowerAmpReactive, EachElementEntersTheCoefficientsItBelongsTo)
{
    // A change of one element value either leaves a coefficient bit-identical or moves it.
    // Columns: the first numerator and denominator coefficient that must move (or -1:
    // none may move); every coefficient below it must stay.
    struct Case
    {
        const char* what;
        int position;
        // Differs from the 60 kohm of the comparison filter only in the row that tests the input
        // resistance.
        double series;
        int parameter; // -1: the change is in the load record
        float value;
        // Index of the record value to scale, or -1 to leave the loudspeaker as constructed.
        int recordIndex;
        double recordScale;
        int firstNumerator;
        int firstDenominator;
    };
    // Read the first row as: scaling RX by 1.2 in position 0 leaves all numerator coefficients and
    // a0 alone and moves a1 to a10. Feedback and depth spare the constant terms in position 0 but
    // move them in position 1, where the loop is closed down to DC.
    const Case cases[] = {
        { "RX", 0, 60000.0, -1, 0.0f, LoadRecord::RX, 1.2, -1, 1 },
        { "Rin", 0, 200000.0, -1, 0.0f, -1, 1.0, -1, 0 },
        { "Presence", 0, 60000.0, Filter::presenceParameter, 0.8f, -1, 1.0, 1, 1 },
        { "Depth", 0, 60000.0, Filter::depthParameter, 0.8f, -1, 1.0, 1, 1 },
        { "Feedback", 0, 60000.0, Filter::feedbackParameter, 0.8f, -1, 1.0, 1, 1 },
        { "C1", 0, 60000.0, -1, 0.0f, LoadRecord::C1, 1.2, 2, 2 },
        { "L1", 0, 60000.0, -1, 0.0f, LoadRecord::L1, 1.2, 1, 1 },
        { "L2", 0, 60000.0, -1, 0.0f, LoadRecord::L2, 1.2, 1, 1 },
        { "L3", 0, 60000.0, -1, 0.0f, LoadRecord::L3, 1.2, 1, 1 },
        { "RX", 2, 60000.0, -1, 0.0f, LoadRecord::RX, 1.2, 0, -1 },
        { "Feedback", 1, 60000.0, Filter::feedbackParameter, 0.8f, -1, 1.0, 0, 0 },
        { "Depth", 1, 60000.0, Filter::depthParameter, 0.8f, -1, 1.0, 0, 0 },
        { "Presence", 1, 60000.0, Filter::presenceParameter, 0.8f, -1, 1.0, 1, 1 },
    };
    for (const Case& c : cases)
    {
        Filter before(60000.0, c.position, 48000.0f);
        Filter after(c.series, c.position, 48000.0f);
        if (c.parameter >= 0)
            after.setParameter(c.parameter, c.value, true);
        if (c.recordIndex >= 0)
        {
            // Starts from the record the constructor uses, so that the scaled value is the only
            // difference. The default record would change several elements at once.
            LoadRecord r = Filter::initialRecord();
            r.values[c.recordIndex] *= c.recordScale;
            after.setLoadRecord(r);
        }
        // The whole-amplifier position is of order 8. Its coefficients 9 and 10 are zero before
        // and after, so asking for a change there would fail.
        const int top = c.position == Filter::inputToSpeaker ? 8 : 10;
        auto check = [&](const double* b, const double* a, int first, const char* which)
        {
            for (int k = 0; k <= top; ++k)
            {
                // From the first listed coefficient upwards every one must move, not just the
                // first; below it they must match bit for bit.
                if (first < 0 || k < first)
                    EXPECT_EQ(a[k], b[k]) << c.what << " position " << c.position << " " << which << k;
                else
                    EXPECT_NE(a[k], b[k]) << c.what << " position " << c.position << " " << which << k;
            }
        };
        check(before.getAnalogNumerator(), after.getAnalogNumerator(), c.firstNumerator, "b");
        check(before.getAnalogDenominator(), after.getAnalogDenominator(), c.firstDenominator, "a");
    }

    // Without a plate resistance the loudspeaker node is shorted.
    for (int position : { 1, 2 })
    {
        Filter f(60000.0, position, 48000.0f);
        LoadRecord r = Filter::initialRecord();
        r.values[LoadRecord::RP] = 0.0;
        f.setLoadRecord(r);
        // A numerator of zeros means no output at any frequency, whichever denominator remains.
        for (int k = 0; k <= 10; ++k)
            EXPECT_EQ(f.getAnalogNumerator()[k], 0.0) << position << " b" << k;
    }
}

TEST(PowerAmpReactive, UnusedParametersLeaveTheDesignBitIdentical)
{
    for (int position : { 0, 2 })
    {
        Filter f(60000.0, position, 48000.0f);
        // Numerator in the first eleven places, denominator in the other eleven, copied out before
        // the parameters are pushed.
        double before[22];
        for (int k = 0; k <= 10; ++k)
        {
            before[k] = f.getAnalogNumerator()[k];
            before[11 + k] = f.getAnalogDenominator()[k];
        }
        // These four indices have no part in the design in the two positions tested, so even a
        // value far from the usual ones may not disturb a single bit.
        for (int index : { 0, 6, 11, 17 })
            f.setParameter(index, 0.91f, true);
        for (int k = 0; k <= 10; ++k)
        {
            EXPECT_EQ(f.getAnalogNumerator()[k], before[k]);
            EXPECT_EQ(f.getAnalogDenominator()[k], before[11 + k]);
        }
    }
}

TEST(PowerAmpReactive, ZeroLoadMixesRunAsFiniteCascades)
{
    // Both mixes at 0 short the resonance branch and the voice-coil inductance: the
    // design must not leave a pole and a zero at DC for the cascade to divide.
    for (int position : { 0, 2 })
    {
        // The raw pointer stays in use after the wrapper is built: the controls are set through it
        // and the expected gain is read from it.
        auto* filter = new Filter(60000.0, position, 48000.0f);
        FilterFactorizerWrapper<double, Filter, 10> wrapper(filter, 1, 0, 0, 1, 1000.0);
        filter->setLoadRecord(LoadRecord::defaultRecord());
        filter->setParameter(Filter::loadMixLoParameter, 0.0f, true);
        filter->setParameter(Filter::loadMixHiParameter, 0.0f, true);
        // The three changes above went straight to the filter. This one call hands the finished
        // design to the cascade, so it has to come after the last change and before the block is
        // processed.
        wrapper.publishCoefficients();
        double buffer[4800];
        for (int i = 0; i < 4800; ++i)
            buffer[i] = std::sin(2.0 * M_PI * 440.0 * i / 48000.0);
        wrapper.processBlock(buffer, buffer, 4800);
        double peak = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            ASSERT_TRUE(std::isfinite(buffer[i]));
            // Only the second half counts towards the peak. It starts after 50 ms, when the
            // transient has died down, and spans 22 periods of the tone.
            if (i >= 2400)
                peak = std::max(peak, std::abs(buffer[i]));
        }
        // The input sine has amplitude 1, so the settled peak should equal the analog gain at 440
        // Hz. The 5 % leaves room for the conversion to digital form and for peaks that fall
        // between samples.
        const double expected = std::abs(response(*filter, 440.0));
        EXPECT_NEAR(peak, expected, 0.05 * expected) << position;
    }
}

TEST(PowerAmpReactive, NearlyResistiveLoadIsFlat)
{
    Filter f(60000.0, Filter::gridDriveToSpeaker, 48000.0f);
    LoadRecord r = LoadRecord::defaultRecord();
    // The reactive elements become tiny but not zero, so the design keeps its full order and runs
    // through its ordinary arithmetic while their effect in the audio band all but vanishes.
    r.values[LoadRecord::C1] = r.values[LoadRecord::L1] = r.values[LoadRecord::L2] = r.values[LoadRecord::L3] = 1e-12;
    r.values[LoadRecord::R2] = r.values[LoadRecord::R3] = r.values[LoadRecord::R4] = 0.001;
    f.setLoadRecord(r);
    // The DC formula with 4.1 in place of 0.9425, since this record is the default one: 4.1 in
    // parallel with 23.01 is 3.480, and times 25 x 0.0105 this gives about 0.913.
    const double flat = 25 * 0.0105 * 4.1 * (14382.0 / 625) / (4.1 + 14382.0 / 625);
    for (double hz : { 100.0, 1000.0, 10000.0 })
        EXPECT_NEAR(std::abs(response(f, hz)), flat, 0.01 * flat) << hz;
}

TEST(PowerAmpReactive, WholeLinearisedAmplifierInOneFilter)
{
    Filter f(60000.0, Filter::inputToSpeaker, 48000.0f);
    // Pairs of frequency and gain in dB. The values lie close to the series column of the
    // constructed state but not on it, -6.912 against -6.777 at 20 Hz, because the two designs
    // model the inverter differently.
    const double table[][2] = { { 20, -6.912 },    { 50, -2.522 },   { 100, 1.032 },   { 200, 0.173 },
                                { 500, 0.203 },    { 1000, -0.543 }, { 2000, -1.975 }, { 5000, -3.060 },
                                { 10000, -3.291 }, { 20000, -3.384 } };
    EXPECT_NEAR(db(f.getAnalogNumerator()[0] / f.getAnalogDenominator()[0]), -9.301, 0.002);
    for (const auto& row : table)
        EXPECT_NEAR(db(response(f, row[0])), row[1], wholeAmplifierTolerance) << row[0];
    // The arrays have room for order 10; the two unused places must be exact zeros, or a spurious
    // root would appear at a very high frequency.
    for (int k = 9; k <= 10; ++k)
    {
        EXPECT_EQ(f.getAnalogNumerator()[k], 0.0);
        EXPECT_EQ(f.getAnalogDenominator()[k], 0.0);
    }
    // Feedback and depth act down to DC here.
    const double dc = f.getAnalogNumerator()[0] / f.getAnalogDenominator()[0];
    f.setParameter(Filter::feedbackParameter, 1.0f, true);
    // In the two-part form the same control left the DC gain of the drive position unchanged. Here
    // turning it fully up must raise the gain by more than 5 %.
    EXPECT_GT(f.getAnalogNumerator()[0] / f.getAnalogDenominator()[0], dc * 1.05);
}

TEST(PowerAmpReactive, ConstructedStateHasTheReferenceRoots)
{
    using C = std::complex<double>;
    constexpr double tolerance = 1e-4;
    Filter drive(60000.0, Filter::inputToGridDrive, 48000.0f);
    const auto drivePoles = roots(drive.getAnalogDenominator());
    const auto driveZeros = roots(drive.getAnalogNumerator());
    // Ten roots are required and ten are listed below, so each list accounts for the whole
    // polynomial and an extra or lost root cannot hide.
    EXPECT_EQ(drivePoles.size(), 10u);
    EXPECT_EQ(driveZeros.size(), 10u);
    expectRootsPresent(drivePoles,
                       { C(-6.7317, 2.57233), C(-6.7317, -2.57233), C(-431.53), C(-892.213), C(-441.717, 894.295),
                         C(-441.717, -894.295), C(-6865.26), C(-7685.45), C(-1.27743e6), C(-6.16981e6) },
                       tolerance, "position 0 pole");
    // The last pair has a positive real part. That is allowed for zeros; the poles above all lie
    // in the left half-plane, as stability demands.
    expectRootsPresent(driveZeros,
                       { C(-0.583312), C(-9.88657), C(-588.546), C(-304.064, 862.653), C(-304.064, -862.653),
                         C(-1065.88), C(-10113.5), C(-30424.9), C(972257, 1.00324e7), C(972257, -1.00324e7) },
                       tolerance, "position 0 zero");

    // Order 10: the inverter's three modes with the drive held stay as pole-zero pairs
    // that nearly cancel, next to the loaded loudspeaker node and the load's own zeros.
    Filter speaker(60000.0, Filter::gridDriveToSpeaker, 48000.0f);
    const auto speakerPoles = roots(speaker.getAnalogDenominator());
    const auto speakerZeros = roots(speaker.getAnalogNumerator());
    EXPECT_EQ(speakerPoles.size(), 10u);
    EXPECT_EQ(speakerZeros.size(), 10u);
    // The poles at -304.064 +/- 862.653j and at -1065.88 are also zeros of the drive position. In
    // the product of the two responses they cancel, which is how the loudspeaker's own modes leave
    // the series path.
    expectRootsPresent(speakerPoles,
                       { C(-4.59836), C(-9.88641), C(-607.022), C(-304.064, 862.653), C(-304.064, -862.653),
                         C(-1065.88), C(-10186.7), C(-30424.7), C(-117430), C(-2.0866e7) },
                       tolerance, "position 2 pole");
    // Compare with the poles: -4.59836 and -607.022 stand in both lists, and -117429 faces
    // -117430. These are the near-cancelling pairs, so a small error in either polynomial would
    // separate them and show up here.
    expectRootsPresent(speakerZeros,
                       { C(-4.59836), C(-9.8865), C(-138.649), C(-607.022), C(-514.427, 1069.05), C(-514.427, -1069.05),
                         C(-8919.93), C(-10186.5), C(-117429), C(-2.08658e7) },
                       tolerance, "position 2 zero");
}

TEST(PowerAmpReactive, InverterDcGainFollowsTheInputDivider)
{
    // H0(0) = 1.911523 x 98611.23 / (98611.23 + Rin), Rin = 1 Mohm + the series
    // resistance, with any load and feedback setting.
    for (double series : { 0.0, 60000.0, 470000.0 })
    {
        Pair p;
        // Both filters are replaced before the defaults are applied. In the other order the new
        // ones would keep their constructed load and mixes.
        p.drive = std::make_unique<Filter>(series, Filter::inputToGridDrive, 48000.0f);
        p.speaker = std::make_unique<Filter>(series, Filter::gridDriveToSpeaker, 48000.0f);
        p.amplifierDefaults();
        p.set(Filter::depthParameter, 0.2f);
        // The gain falls as the series resistance grows: about 0.1716 with none and about 0.1202
        // with 470 kohm.
        const double expected = 1.911523 * 98611.23 / (98611.23 + 1e6 + series);
        EXPECT_NEAR(p.drive->getAnalogNumerator()[0] / p.drive->getAnalogDenominator()[0], expected, 1e-12 * expected)
            << series;
    }
}
