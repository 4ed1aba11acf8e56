/*
 * Runs the complete amplifier at 192 kHz and checks its start state, its parameter thresholds, its
 * level and distortion, and how it behaves under parameter pushes, resets, rate changes and
 * unusable load data. Most audio tests build a fresh instance, set parameters, feed it a plucked
 * string or a sine through run(), and judge the result by RMS, harmonic content, mean or peak. The
 * start of a signal is usually left out of the measurement, because the filters and stages need
 * time to settle.
 */
#include "PluckedString.h"

#include "amp/model/BrelanzaTollanOverdrive.h"
#include "framework/processors/ProcessingMode.h"
#include "support/BlockRunner.h"
#include "support/SignalMeasurements.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Corvane;

namespace
{
using Amp = BrelanzaTollanOverdrive;

using AmpTest::pluck;

// Feeds the signal through one instance in consecutive blocks, so the amplifier's state carries
// over from block to block and from one call of run() to the next.
std::vector<double> run(Amp& amp, const std::vector<double>& in, int block = 256)
{
    return test::processInBlocks(in, block, [&](const double* x, double* y, int n) { amp.processMono(x, y, n); });
}

/** Total harmonic distortion of a steady tone by direct correlation with its harmonics. */
double thd(const std::vector<double>& y, double hz, double fs, int from)
{
    // Squared length of the correlation with a cosine and a sine, which makes it independent of
    // the tone's phase. It is not normalised; the common factor cancels when the harmonics are
    // divided by the fundamental.
    auto power = [&](double f) {
        double c = 0, s = 0;
        for (size_t i = from; i < y.size(); ++i)
        {
            c += y[i] * std::cos(2.0 * M_PI * f * i / fs);
            s += y[i] * std::sin(2.0 * M_PI * f * i / fs);
        }
        return c * c + s * s;
    };
    double harmonics = 0.0;
    // Harmonics two to ten are summed as powers, so the square root of the ratio is an amplitude
    // ratio. The fundamental must be present in the signal, or the division has no meaning.
    for (int k = 2; k <= 10; ++k)
        harmonics += power(k * hz);
    return std::sqrt(harmonics / power(hz));
}

bool allFinite(const std::vector<double>& y)
{
    for (double v : y)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Four times 48 kHz, the rate of an amplifier running inside fourfold oversampling.
constexpr double fs = 48000.0 * 4;
} // namespace

TEST(Amplifier, StartsInChannelOneFullModeWithTheModeGains)
{
    auto amp = std::make_unique<Amp>("Amp", float(fs));
    // The object must start on a 32-byte boundary even when it is allocated on the heap.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(amp.get()) % 32, 0u);
    EXPECT_EQ(amp->getChannel(), 1);
    EXPECT_EQ(amp->getMode(), 0);
    EXPECT_DOUBLE_EQ(amp->getModeGain(0), 3e-4);
    EXPECT_DOUBLE_EQ(amp->getModeGain(1), 0.25);
    EXPECT_DOUBLE_EQ(amp->getModeGain(2), 5e-4);
    // The bias knob's start value gives -36, while its lower end gives -60, as the mapping test
    // checks.
    EXPECT_NEAR(amp->getPentodeStages().getBias(), -36.0, 1e-6);
    EXPECT_NEAR(amp->getBleedDelay(), 2.0, 1e-6);
}

TEST(Amplifier, ParameterMappings)
{
    auto amp = std::make_unique<Amp>("Amp", float(fs));
    struct Case
    {
        int parameter;
        float value;
        int channel, mode;
    };
    // The rows run in order on one instance, so the channel set to 0 by the second row is still 0
    // in the circuit rows. The circuit value is split into thirds: 0.33 is still mode 0, just
    // above 1/3 is mode 1, 0.66 stays there and 0.67 is mode 2.
    const Case cases[] = {
        { Amp::channelParameter, 0.5f, 1, 0 },     { Amp::channelParameter, 0.4999f, 0, 0 },
        { Amp::circuitParameter, 0.33f, 0, 0 },    { Amp::circuitParameter, 1.0f / 3.0f + 1e-6f, 0, 1 },
        { Amp::circuitParameter, 0.66f, 0, 1 },    { Amp::circuitParameter, 0.67f, 0, 2 },
        { Amp::circuitParameter, 1.0f, 0, 2 },
    };
    for (const Case& c : cases)
    {
        amp->setParameterValue(c.parameter, c.value);
        EXPECT_EQ(amp->getChannel(), c.channel) << c.parameter << "=" << c.value;
        EXPECT_EQ(amp->getMode(), c.mode) << c.parameter << "=" << c.value;
    }
    amp->setParameterValue(Amp::bleedLevelParameter, 0.0f);
    EXPECT_DOUBLE_EQ(amp->getBleedLevel(), -1.0);
    amp->setParameterValue(Amp::biasParameter, 0.0f);
    EXPECT_DOUBLE_EQ(amp->getPentodeStages().getBias(), -60.0);
}

TEST(Amplifier, EveryModeAndChannelGivesFiniteOutputOfItsGainStaging)
{
    // A plucked 0.1 V string: the mode gains bring the full amplifier to the level of the
    // preamplifier alone, both well below clipping of a line input.
    auto level = [](float circuit, float channel) {
        // A new instance for each measurement keeps the state and settings of one combination out
        // of the next.
        auto amp = std::make_unique<Amp>("Amp", float(fs));
        amp->setParameterValue(Amp::circuitParameter, circuit);
        amp->setParameterValue(Amp::channelParameter, channel);
        const auto y = run(*amp, pluck(110.0, 0.1, fs, int(fs)));
        EXPECT_TRUE(allFinite(y)) << circuit << " " << channel;
        // The first tenth of a second, 19200 samples, is skipped so that the settling at the start
        // does not count.
        return test::rms(y, int(fs / 10));
    };
    for (float channel : { 0.0f, 1.0f })
    {
        const double full = level(0.0f, channel);
        const double pre = level(0.5f, channel);
        EXPECT_GT(full, 0.01) << channel;
        EXPECT_LT(full, 1.0) << channel;
        EXPECT_GT(full / pre, 0.5) << channel;
        EXPECT_LT(full / pre, 2.0) << channel;
    }
    const double power = level(1.0f, 0.0f);
    EXPECT_GT(power, 1e-4);
    EXPECT_LT(power, 1.0);
}

TEST(Amplifier, CleanSettingDistortsLittleAndHighDriveMuch)
{
    auto clean = std::make_unique<Amp>("Amp", float(fs));
    clean->setParameterValue(Amp::channelParameter, 0.0f);
    clean->setParameterValue(Amp::driveParameter, 0.1f);
    clean->setParameterValue(Amp::boostParameter, 0.0f);
    clean->setParameterValue(Amp::volume1Parameter, 0.1f);
    // The distortion is measured from a quarter to half a second, 48000 samples or exactly 55
    // periods of 220 Hz. With whole periods the fundamental does not leak into the correlations
    // with its harmonics.
    const auto yc = run(*clean, test::sine(220.0, fs, int(fs / 2), 0.01));
    const double cleanThd = thd(yc, 220.0, fs, int(fs / 4));

    auto hot = std::make_unique<Amp>("Amp", float(fs));
    hot->setParameterValue(Amp::channelParameter, 1.0f);
    hot->setParameterValue(Amp::overdriveParameter, 1.0f);
    hot->setParameterValue(Amp::volume2Parameter, 1.0f);
    const auto yh = run(*hot, test::sine(220.0, fs, int(fs / 2), 0.5));
    const double hotThd = thd(yh, 220.0, fs, int(fs / 4));

    EXPECT_LT(cleanThd, 0.01);
    EXPECT_GT(hotThd, 0.15);
}

TEST(Amplifier, NoDcBuildUpAfterManyParameterPushes)
{
    auto amp = std::make_unique<Amp>("Amp", float(fs));
    const auto x = pluck(82.4, 0.2, fs, int(fs));
    std::vector<double> y(x.size());
    const int block = 512;
    // The knobs cycle with periods of 7, 5 and 3 blocks, so the combinations only repeat after 105
    // blocks. One second is 375 blocks of 512 with no remainder, so every sample of y is written.
    for (size_t i = 0, k = 0; i + block <= x.size(); i += block, ++k)
    {
        amp->setParameterValue(Amp::bassParameter, float(k % 7) / 6.0f);
        amp->setParameterValue(Amp::presenceParameter, float(k % 5) / 4.0f);
        amp->setParameterValue(Amp::depthParameter, float(k % 3) / 2.0f);
        amp->setParameterValue(Amp::biasParameter, 0.7f + 0.1f * float(k % 3));
        amp->processMono(x.data() + i, y.data() + i, block);
    }
    ASSERT_TRUE(allFinite(y));
    // Then silence: whatever DC the pushes left must die away.
    std::vector<double> silence(int(fs / 2), 0.0), tail(silence.size());
    amp->processMono(silence.data(), tail.data(), int(silence.size()));
    double mean = 0.0;
    // Only the second half of the silence is averaged, which leaves the decay a quarter of a
    // second to finish.
    for (size_t i = tail.size() / 2; i < tail.size(); ++i)
        mean += tail[i];
    mean /= double(tail.size() / 2);
    EXPECT_LT(std::abs(mean), 1e-3);
}

TEST(Amplifier, ResetAfterABiasChangeDoesNotThump)
{
    auto amp = std::make_unique<Amp>("Amp", float(fs));
    amp->setParameterValue(Amp::biasParameter, 0.4f);
    // The reset comes after the bias change, so it has to settle the stages at the new bias. If it
    // restored the old operating point, the move to the new one would be heard as a pulse in the
    // silence.
    amp->reset();
    std::vector<double> silence(2048, 0.0), y(2048);
    amp->processMono(silence.data(), y.data(), 2048);
    for (double v : y)
        EXPECT_LT(std::abs(v), 1e-3);
}

TEST(Amplifier, UnusableLoadRecordKeepsTheDefaultLoudspeaker)
{
    auto reference = std::make_unique<Amp>("Amp", float(fs));
    auto amp = std::make_unique<Amp>("Amp", float(fs));
    // One record holds a NaN and the other a negative resistance, and each is otherwise the
    // default. Both must be refused, leaving the filter's denominator exactly equal to that of an
    // instance that never received a record.
    LoadRecord bad = LoadRecord::defaultRecord();
    bad.values[LoadRecord::L2] = std::nan("");
    amp->setLoadRecord(bad);
    bad = LoadRecord::defaultRecord();
    bad.values[LoadRecord::RP] = -5.0;
    amp->setLoadRecord(bad);
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(amp->getPowerAmpFilter(1).getFilter().getAnalogDenominator()[k],
                  reference->getPowerAmpFilter(1).getFilter().getAnalogDenominator()[k]);
}

TEST(Amplifier, EmptyBlockProcessesNothing)
{
    auto amp = std::make_unique<Amp>("Amp", float(fs));
    double x = 0.3, y = 9.0;
    amp->processMono(&x, &y, 0);
    EXPECT_EQ(y, 9.0);
}

TEST(Amplifier, StatusSwitchesBetweenProcessAndBypassAtHalfway)
{
    auto amp = std::make_unique<Amp>("Amp", float(fs));
    // Exactly 0.5 belongs to Process; the first value tried below it gives Bypass.
    amp->setParameterValue(Amp::statusParameter, 0.5f);
    EXPECT_EQ(amp->getProcessingMode(), ProcessingMode::Process);
    amp->setParameterValue(Amp::statusParameter, 0.4999f);
    EXPECT_EQ(amp->getProcessingMode(), ProcessingMode::Bypass);
}

TEST(Amplifier, RateChangesKeepTheSoundFiniteAndAtItsLevel)
{
    auto amp = std::make_unique<Amp>("Amp", float(fs));
    const auto before = test::rms(run(*amp, pluck(110.0, 0.1, fs, int(fs / 2))), int(fs / 10));
    // Setting the rate the amplifier already has must do no harm either; the loop then moves to
    // two lower rates.
    amp->setSampleRate(float(fs));
    for (float rate : { 176400.0f, 96000.0f })
    {
        amp->setSampleRate(rate);
        amp->reset();
        // The string is made anew for each rate, so its pitch and length in seconds stay the same
        // and its level can be compared with the one at 192 kHz.
        const auto y = run(*amp, pluck(110.0, 0.1, rate, int(rate / 2)));
        ASSERT_TRUE(allFinite(y)) << rate;
        const double r = test::rms(y, int(rate / 10));
        EXPECT_GT(r / before, 0.7) << rate;
        EXPECT_LT(r / before, 1.4) << rate;
    }
}

TEST(Amplifier, LoudSinesStayFiniteAndBoundedInEveryModeAndChannel)
{
    for (float circuit : { 0.0f, 0.5f, 1.0f })
        for (float channel : { 0.0f, 1.0f })
            for (double hz : { 82.4, 1000.0, 8000.0 })
            {
                auto amp = std::make_unique<Amp>("Amp", float(fs));
                amp->setParameterValue(Amp::circuitParameter, circuit);
                amp->setParameterValue(Amp::channelParameter, channel);
                // Both gain controls are turned up whichever channel is chosen, so each channel is
                // driven to its full gain.
                amp->setParameterValue(Amp::driveParameter, 1.0f);
                amp->setParameterValue(Amp::overdriveParameter, 1.0f);
                const auto y = run(*amp, test::sine(hz, fs, int(fs / 4), 2.0));
                ASSERT_TRUE(allFinite(y)) << circuit << " " << channel << " " << hz;
                double peak = 0.0;
                for (double v : y)
                    peak = std::max(peak, std::abs(v));
                EXPECT_LT(peak, 20.0) << circuit << " " << channel << " " << hz;
            }
}
