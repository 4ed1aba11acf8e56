/*
 * Checks the parameter layer around the gate core: how normalised and real parameter values become
 * threshold, attack and release times, and how the status parameter switches between processing
 * and bypass. Setters push their values into the core, which the tests inspect through getGate().
 * Construction alone does not, so until a parameter is set the core runs on its own initial
 * values. Blocks of samples then confirm that the settings reach the audio.
 */
#include "dsp/gate/NoiseGate.h"

#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Corvane
{
namespace
{
// How the application sets up each input gate right after construction.
void setUpLikeTheInputPath(NoiseGate& gate)
{
    // The range has to come first, because setParameterValue takes a position from 0 to 1 within
    // it: 0 becomes -90 dB. setParameterRealValue takes the value in its own unit instead.
    gate.setParameterRange(NoiseGate::thresholdParameter, ParameterRange(-90.0f, 0.0f));
    gate.setParameterValue(NoiseGate::thresholdParameter, 0.0f);
    gate.setParameterRange(NoiseGate::attackParameter, ParameterRange(0.01f, 50.0f));
    gate.setParameterRealValue(NoiseGate::attackParameter, 5.0f);
    gate.setParameterRange(NoiseGate::decayParameter, ParameterRange(1.0f, 200.0f));
    gate.setParameterRealValue(NoiseGate::decayParameter, 10.0f);
    // Comes last, so that the stored defaults are the three values just set.
    gate.storeCurrentAsDefault();
}

// The host's "Noise Gate Threshold" control.
void setHostThreshold(NoiseGate& gate, float v)
{
    gate.setParameterValue(NoiseGate::thresholdParameter, v);
    // Zero is both the lowest threshold and the off position, so the status has to be written
    // along with the threshold.
    gate.setParameterValue(NoiseGate::statusParameter, v > 0.0f ? 1.0f : 0.0f);
}

std::vector<double> process(NoiseGate& gate, const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    // The whole input is processed as one block, so the announced size must match its length.
    gate.setBlockSize(static_cast<int>(in.size()));
    gate.processMono(in.data(), out.data(), static_cast<int>(in.size()));
    return out;
}

TEST(NoiseGate, DeclaresItsParametersWithoutApplyingThem)
{
    NoiseGate gate("Noise Gate", 44100.0f);
    EXPECT_EQ(gate.getParameterName(1), String("Threshold"));
    // The declared defaults differ from the core's values below, which shows that the constructor
    // only declares them.
    EXPECT_NEAR(gate.getParameterRealValue(NoiseGate::thresholdParameter), -54.0f, 1e-4);
    EXPECT_NEAR(gate.getParameterRealValue(NoiseGate::attackParameter), 5.009f, 1e-4);
    EXPECT_NEAR(gate.getParameterRealValue(NoiseGate::decayParameter), 50.75f, 1e-4);
    // The core still has its own initial values.
    EXPECT_EQ(gate.getGate().getThreshold(), 0.0);
    EXPECT_EQ(gate.getGate().getAttackTime(), 10.0);
    EXPECT_EQ(gate.getGate().getReleaseTime(), 100.0);
}

TEST(NoiseGate, InputPathSetUpReachesTheCore)
{
    NoiseGate gate("Noise Gate", 44100.0f);
    setUpLikeTheInputPath(gate);
    EXPECT_NEAR(gate.getGate().getThreshold(), -90.0, 1e-9);
    EXPECT_NEAR(gate.getGate().getAttackTime(), 5.0, 1e-5);
    EXPECT_NEAR(gate.getGate().getReleaseTime(), 10.0, 1e-5);
    // The tolerance is looser than in the core's tests because the 5 ms arrives as a float
    // parameter.
    EXPECT_NEAR(gate.getGate().getAttackDetector().getCoefficient(), 1.0 - std::exp(-1000.0 / (44100.0 * 5.0)),
                1e-8);
}

TEST(NoiseGate, HostThresholdZeroBypassesAndAnyOtherValueGates)
{
    NoiseGate gate("Noise Gate", 44100.0f);
    setUpLikeTheInputPath(gate);
    // A magnitude of 1e-3 is -60 dB, which lies between the two thresholds tried below.
    std::vector<double> quiet(256, 1e-3);
    for (std::size_t i = 1; i < quiet.size(); i += 2)
        quiet[i] = -1e-3;

    setHostThreshold(gate, 0.0f);
    EXPECT_EQ(gate.getProcessingMode(), ProcessingMode::Bypass);
    EXPECT_EQ(process(gate, quiet), quiet);

    // -90 + 90 * 0.5 = -45 dB, above the -60 dB signal: the gate stays shut.
    setHostThreshold(gate, 0.5f);
    EXPECT_EQ(gate.getProcessingMode(), ProcessingMode::Process);
    EXPECT_NEAR(gate.getGate().getThreshold(), -45.0, 1e-4);
    for (double y : process(gate, quiet))
        EXPECT_EQ(y, 0.0);

    // -90 + 90 * 0.2 = -72 dB: the same signal opens it with the 5 ms attack.
    setHostThreshold(gate, 0.2f);
    // The run before left the gain at zero, so the attack starts from there: after 256 samples the
    // gain is about 0.687.
    const auto out = process(gate, quiet);
    const double c = 1.0 - std::exp(-1000.0 / (44100.0 * 5.0));
    EXPECT_NEAR(out.back() / quiet.back(), 1.0 - std::pow(1.0 - c, 256), 1e-6);
}

TEST(NoiseGate, ResetAndRateChangeReachTheCore)
{
    NoiseGate gate("Noise Gate", 44100.0f);
    // The input path set-up is left out on purpose of this check: attack and decay are never set,
    // so the core keeps its initial times.
    setHostThreshold(gate, 0.5f);
    process(gate, std::vector<double>(512, 0.5));
    EXPECT_GT(gate.getGate().getGain(), 0.0);
    gate.reset();
    EXPECT_EQ(gate.getGate().getGain(), 0.0);
    gate.setSampleRate(96000.0f);
    // The 100 ms is the core's initial release time, not the 50.75 ms that the decay parameter
    // declares.
    EXPECT_NEAR(gate.getGate().getReleaseDetector().getCoefficient(), 1.0 - std::exp(-1000.0 / (96000.0 * 100.0)),
                1e-15);
}
} // namespace
} // namespace Corvane
