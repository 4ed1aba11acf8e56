/*
 * Checks the recursive filter base classes by running them: frequency response, state handling
 * across redesigns, block processing, parameters, listeners and threading. Two small filters serve
 * as subjects. One has fourth-order dynamics with a known analog prototype, the other cancels to a
 * plain gain so that a wrong coefficient set shows in the output. In both, a constructor or update
 * fills the analog coefficients and then calls updateDigitalCoefficients, which derives the
 * digital set that processSample uses.
 */
#include "dsp/filters/FilterReference.h"
#include "dsp/filters/ParametricIIRFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace Corvane;
using FilterReference::Complex;
using FilterReference::pi;

namespace
{
// Fourth-order circuit stand-in: a resonant high-pass pair times a resonant low-pass pair.
class FourthOrderFilter : public IIRFilter<double, 4, TDFII, 0>
{
public:
    explicit FourthOrderFilter(float fs) : IIRFilter(fs)
    {
        const double wl = 2.0 * pi * 90.0;
        const double wh = 2.0 * pi * 3000.0;
        const double hp[3] = { 1.0, 1.0 / (0.8 * wl), 1.0 / (wl * wl) };
        const double lp[3] = { 1.0, 1.0 / (2.0 * wh), 1.0 / (wh * wh) };
        // Multiplies the two quadratics: the factor of s^(i+j) collects hp[i]·lp[j]. The sums are
        // added onto the array, so it has to be zero when the constructor body starts.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                analogDenominator[i + j] += hp[i] * lp[j];
        // The high-pass contributes s²/wl² and the low-pass a constant 1, so only the s² term of
        // the numerator is set. The digital update comes last because it reads both finished
        // polynomials.
        analogNumerator[2] = 1.0 / (wl * wl);
        updateDigitalCoefficients();
    }
};

// Gain g with a pole-zero pair at -1/tau that cancels: H(s) = g·(1 + tau·s)/(1 + tau·s).
// Every whole digital set passes x·g with a zero state; a torn set does not.
class CancellingFilter : public ParametricIIRFilter<double, 1, 2, TDFII, 0>
{
public:
    explicit CancellingFilter(float fs) : ParametricIIRFilter(fs)
    {
        // The parameters must hold values before the update reads them. A virtual call made in
        // this constructor runs the override of this class.
        parameters[0] = 1.0f;
        parameters[1] = 1e-4f;
        updateCoefficients();
    }

    void updateCoefficients() override
    {
        analogDenominator[0] = 1.0;
        analogDenominator[1] = parameters[1];
        analogNumerator[0] = parameters[0];
        // The product is formed in double, where two float factors multiply without rounding, so
        // the numerator is exactly g times the denominator.
        analogNumerator[1] = static_cast<double>(parameters[0]) * parameters[1];
        updateDigitalCoefficients();
    }

    // Records the stored value next to the incoming one, which lets a test prove that the hook
    // runs before the store. The -1 defaults mean that it has not run yet.
    void onParameterChanging(int32 index, float value, bool update) override
    {
        seenBeforeStore = parameters[index];
        seenValue = value;
    }

    float seenBeforeStore = -1.0f;
    float seenValue = -1.0f;
};

// Several listeners can write to one log, which makes their relative order visible. The log is
// held by reference and must outlive them.
struct RecordingListener : BaseIIRFilter<double>::CoefficentsChangeListener
{
    struct Call
    {
        int id;
        BaseIIRFilter<double>* filter;
        std::vector<double> digitalNumerator;
        int order;
    };
    RecordingListener(int listenerId, std::vector<Call>& log) : id(listenerId), calls(log) {}
    void onCoefficientsChanged(BaseIIRFilter<double>* filter, const double*, const double*, const double*,
                               const double* digitalNumerator, int32 order) override
    {
        // The numerator has order + 1 values. They are copied so that a later redesign cannot
        // change what was recorded.
        calls.push_back({ id, filter, std::vector<double>(digitalNumerator, digitalNumerator + order + 1), order });
    }
    int id;
    std::vector<Call>& calls;
};

// Starts from a cleared state but leaves the filter ringing, so callers that continue with the
// same filter reset it first.
std::vector<double> impulseBySamples(BaseIIRFilter<double>& f, int length)
{
    f.reset();
    std::vector<double> out;
    for (int n = 0; n < length; ++n)
        out.push_back(f.processSample(n == 0 ? 1.0 : 0.0));
    return out;
}
} // namespace

// The running filter, not only its coefficients, reproduces the analog prototype on the
// warped axis: the transform of its impulse response against H(j·2fs·tan(w/2)).
TEST(IIRFilter, ImpulseResponseTransformMatchesTheAnalogPrototype)
{
    for (float fs : { 44100.0f, 96000.0f })
    {
        FourthOrderFilter f(fs);
        // 65536 samples are long enough to ignore the cut-off tail. The high-pass pair decays at
        // wl/(2·0.8) = 353 per second, and at 96 kHz the 0.68 s covered bring it down to about
        // e^-241.
        const auto h = impulseBySamples(f, 1 << 16);
        for (double w : { 0.02, 0.1, 0.5, 1.5, 3.0 })
        {
            Complex measured = 0.0;
            for (size_t n = 0; n < h.size(); ++n)
                measured += h[n] * std::polar(1.0, -w * static_cast<double>(n));
            const Complex analog = FilterReference::analogResponse(f.getAnalogDenominator(), f.getAnalogNumerator(), 4,
                                                                   FilterReference::warpedAnalogFrequency(w, fs));
            EXPECT_NEAR(std::abs(measured - analog), 0.0, 1e-7 * std::max(1.0, std::abs(analog))) << fs << " " << w;
        }
    }
}

TEST(IIRFilter, ImpulseResponseAtOwnRateEqualsProcessingAndOtherRateLeavesFilterAlone)
{
    FourthOrderFilter f(48000.0f);
    std::vector<double> own(300), other(300), again(300);
    f.getImpulseResponse(own.data(), 300, 48000.0f);
    EXPECT_EQ(impulseBySamples(f, 300), own);

    std::vector<double> digitalBefore(f.getDigitalNumerator(), f.getDigitalNumerator() + 5);
    // Clears the ringing left by impulseBySamples, so f and the new twin start from the same zero
    // state.
    f.reset();
    for (int n = 0; n < 20; ++n)
        f.processSample(std::sin(0.3 * n));
    // The twin never computes an impulse response. Any trace that the call at 96 kHz left in f's
    // state or coefficients would make the two outputs differ.
    FourthOrderFilter twin(48000.0f);
    for (int n = 0; n < 20; ++n)
        twin.processSample(std::sin(0.3 * n));

    f.getImpulseResponse(other.data(), 300, 96000.0f);
    EXPECT_NE(other, own);
    EXPECT_EQ(std::vector<double>(f.getDigitalNumerator(), f.getDigitalNumerator() + 5), digitalBefore);
    for (int n = 0; n < 50; ++n)
        ASSERT_EQ(f.processSample(0.1 * n), twin.processSample(0.1 * n));
    // The filter now has a running state, yet the result must equal the first one: the impulse
    // response starts from zero state whatever the filter was doing.
    f.getImpulseResponse(again.data(), 300, 48000.0f);
    EXPECT_EQ(again, own);
}

TEST(IIRFilter, NewSampleRateKeepsTheRunningState)
{
    FourthOrderFilter f(44100.0f);
    FourthOrderFilter reference(44100.0f);
    for (int n = 0; n < 40; ++n)
        ASSERT_EQ(f.processSample(std::cos(0.2 * n)), reference.processSample(std::cos(0.2 * n)));

    std::vector<RecordingListener::Call> calls;
    RecordingListener listener(1, calls);
    f.addListener(&listener);
    // Setting the rate that is already in use must not notify anyone; the real change below
    // notifies exactly once.
    f.setSampleRate(44100.0f);
    EXPECT_TRUE(calls.empty());

    f.setSampleRate(96000.0f);
    ASSERT_EQ(calls.size(), 1u);
    // The next output is the new coefficients applied to the old state, which the test
    // rebuilds by running the recurrence of the old coefficients on the same input.
    FourthOrderFilter fresh(96000.0f);
    const double* b = fresh.getDigitalNumerator();
    std::vector<double> oldCoeffB(reference.getDigitalNumerator(), reference.getDigitalNumerator() + 5);
    std::vector<double> oldCoeffA(reference.getDigitalDenominator(), reference.getDigitalDenominator() + 5);
    // Transposed direct form II state, rebuilt by hand. Each s[j] needs the previous s[j + 1], so
    // the loop runs upwards and s[3] is written last. The denominator is taken as normalised, with
    // a leading 1.
    double s[4] = {};
    for (int n = 0; n < 40; ++n)
    {
        const double x = std::cos(0.2 * n);
        const double y = oldCoeffB[0] * x + s[0];
        for (int j = 0; j < 3; ++j)
            s[j] = (oldCoeffB[static_cast<size_t>(j) + 1] * x + s[j + 1]) - oldCoeffA[static_cast<size_t>(j) + 1] * y;
        s[3] = oldCoeffB[4] * x - oldCoeffA[4] * y;
    }
    const double x = 0.7;
    // Had the rate change cleared the state, the output would be b[0]·0.7 alone.
    EXPECT_NEAR(f.processSample(x), b[0] * x + s[0], 1e-12);
}

TEST(IIRFilter, FirstOrderGainAndInPlaceBlocks)
{
    // A constant H(s) in a first-order filter. The bilinear transform gives numerator and
    // denominator the same factor 1 + z^-1, which cancels, so no memory of the 3.0 may show in the
    // second output.
    struct Gain : IIRFilter<double, 1>
    {
        explicit Gain(double g) : IIRFilter(48000.0f)
        {
            analogDenominator[0] = 1.0;
            analogNumerator[0] = g;
            updateDigitalCoefficients();
        }
    } gain(-2.5);
    EXPECT_EQ(gain.processSample(3.0), -7.5);
    EXPECT_EQ(gain.processSample(-1.0), 2.5);

    FourthOrderFilter a(48000.0f), b(48000.0f);
    std::vector<double> in(257), out(257);
    for (size_t n = 0; n < in.size(); ++n)
        in[n] = std::sin(0.01 * static_cast<double>(n * n));
    a.processBlock(in.data(), out.data(), 257);
    std::vector<double> inPlace = in;
    b.processBlock(inPlace.data(), inPlace.data(), 257);
    EXPECT_EQ(inPlace, out);
    FourthOrderFilter c(48000.0f);
    for (size_t n = 0; n < in.size(); ++n)
        ASSERT_EQ(c.processSample(in[n]), out[n]);
    // A block of zero samples has to be accepted.
    b.processBlock(inPlace.data(), inPlace.data(), 0);
}

TEST(IIRFilter, ParameterUpdatesAndTheirHook)
{
    CancellingFilter f(48000.0f);
    const std::vector<double> before(f.getDigitalNumerator(), f.getDigitalNumerator() + 2);
    // With update false the value is stored, but the digital coefficients stay and the hook is not
    // called. The stored values take effect at the explicit updateCoefficients below.
    f.setParameter(0, 3.0f, false);
    f.setParameter(1, 2e-3f, false);
    EXPECT_EQ(std::vector<double>(f.getDigitalNumerator(), f.getDigitalNumerator() + 2), before);
    EXPECT_EQ(f.seenValue, -1.0f);
    f.updateCoefficients();
    EXPECT_NEAR(f.processSample(1.0), 3.0, 1e-12);
    // The parameter is a float, and 2e-3 rounded to float is off by up to about 1.2e-10.
    EXPECT_NEAR(f.getAnalogDenominator()[1], 2e-3, 1e-9);

    // With update true the hook sees the old 3, then the value is stored and the redesign is
    // finished before the call returns. The cancelling pair keeps the state at zero, so the next
    // output is exactly the new gain.
    f.setParameter(0, 5.0f, true);
    EXPECT_EQ(f.seenBeforeStore, 3.0f);
    EXPECT_EQ(f.seenValue, 5.0f);
    EXPECT_NEAR(f.processSample(1.0), 5.0, 1e-12);
}

TEST(IIRFilter, ListenersAreToldInRegistrationOrder)
{
    CancellingFilter f(48000.0f);
    std::vector<RecordingListener::Call> calls;
    RecordingListener first(1, calls), second(2, calls);
    f.addListener(&first);
    f.addListener(&second);
    f.setParameter(0, 2.0f, true);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].id, 1);
    EXPECT_EQ(calls[1].id, 2);
    EXPECT_EQ(calls[0].filter, &f);
    EXPECT_EQ(calls[1].order, 1);
    EXPECT_EQ(calls[0].digitalNumerator, std::vector<double>(f.getDigitalNumerator(), f.getDigitalNumerator() + 2));
    f.removeListener(&first);
    f.setSampleRate(44100.0f);
    // The rate change adds one call, not two, because only the second listener is still
    // registered.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].id, 2);
}

// A redesign on another thread reaches the processing as a whole set: with a cancelling
// pole-zero pair every whole set outputs exactly g·x, a torn one would not.
TEST(IIRFilter, RedesignOnAnotherThreadNeverTearsTheCoefficients)
{
    CancellingFilter f(48000.0f);
    std::atomic<bool> stop { false };
    std::thread designer([&]
    {
        int k = 0;
        while (!stop.load())
        {
            // The time constant is stored without an update, so each round makes one redesign
            // holding both new values. The gains alternate between 2 and 1, and the constructor's
            // gain is 1, so these are the only valid outputs.
            f.setParameter(1, k % 2 ? 1e-5f : 3e-3f, false);
            f.setParameter(0, k % 2 ? 1.0f : 2.0f, true);
            ++k;
        }
    });
    int wrong = 0;
    for (int n = 0; n < 200000; ++n)
    {
        // For a whole set the state b1·x - a1·y is zero. Mixing b1 = -1.986 from the gain of 2
        // with a1 = 0.020 from the other design would leave about -2.03 there, and the next output
        // would be far from both gains.
        const double y = f.processSample(1.0);
        if (std::abs(y - 1.0) > 1e-9 && std::abs(y - 2.0) > 1e-9)
            ++wrong;
    }
    // The designer loops until it sees the flag, so the flag must be set before the join.
    stop = true;
    designer.join();
    EXPECT_EQ(wrong, 0);
}
