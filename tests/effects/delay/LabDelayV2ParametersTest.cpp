/*
 * Pins down the control surface of LabDelayV2: names, order, defaults and the mapping from 0..1 to
 * real units, then the internal state that stepped controls select. Setting a parameter only marks
 * a change, so the tests call applyPendingChanges before they look at filters, oscillators or
 * reverse lines. A sample rate change is checked without that call.
 */
#include "effects/delay/LabDelayV2.h"

#include <gtest/gtest.h>

namespace Corvane
{
namespace
{
TEST(LabDelayV2Parameters, NamesDefaultsAndRealValues)
{
    struct Entry
    {
        const char* name;
        float normalised;
        float real;
    };
    // Row order is the parameter index, so moving a row or inserting a parameter in the middle
    // shifts every later check.
    const Entry table[] = {
        {"Status", 1, 1},
        {"Delay Time", 0.5f, 1002.5f},
        {"Delay Tempo", 0.5f, 0.5f},
        {"BPM Sync", 1, 1},
        {"Feedback", 0.5f, 0.5f},
        {"Dry Level", 1, 1},
        {"Wet Level", 0.5f, 0.5f},
        {"Tail Spillover", 0, 0},
        {"HPF Frequency", 0, 1},
        {"LPF Frequency", 1, 24000},
        {"HPF Mode", 0, 0},
        {"LPF Mode", 0, 0},
        {"Peak1 Gain", 0.5f, 0},
        {"Peak1 Frequency", 1, 24000},
        {"Peak1 Q", 1, 20},
        {"Peak2 Gain", 0.5f, 0},
        {"Peak2 Frequency", 1, 24000},
        {"Peak2 Q", 1, 20},
        {"Delay Time Right", 0.5f, 1002.5f},
        {"Delay Tempo Right", 0.5f, 0.5f},
        {"Feedback Right", 0.5f, 0.5f},
        {"Wet Level Right", 0.5f, 0.5f},
        {"Cross Feedback Left to Right", 0, 0},
        {"Cross Feedback Right to Left", 0, 0},
        {"Mono to Stereo Ping Pong Mode", 0, 0},
        {"Pitch Modulation Waveform", 0, 0},
        {"Pitch Modulation Rate", 0.25f, 2.575f},
        {"Pitch Modulation Depth", 0.25f, 0.25f},
        {"Pitch Modulation Smoothing", 1, 1000},
        {"Amplitude Modulation Waveform", 0, 0},
        {"Amplitude Modulation Rate", 0.25f, 2.575f},
        {"Amplitude Modulation Depth", 0.25f, 0.25f},
        {"Amplitude Modulation Smoothing", 1, 1000},
        {"Flutter Smoothing", 0.25f, 125.075f},
        {"Flutter Depth", 0.25f, 0.25f},
        {"Flutter S&H Time", 0, 0},
        {"Spread", 0.5f, 0.5f},
        {"Clipper Drive", 0.5f, 10.05f},
        {"Clipper Knee", 0.75f, 0.75f},
        {"Ducking Factor", 0.1f, 0.1f},
        {"Ducking Attack", 0.1f, 200.09f},
        {"Ducking Release", 0.1f, 350.09f},
        {"Ducking Sidechain HPF", 0, 1},
        {"Reverse Mode", 0, 0},
        {"Reverse Fading Mode", 0.5f, 16},
        {"Stereo Delay Time Deviation", 0, 0},
        {"Pan Left", 0, 0},
        {"Pan Right", 1, 1},
    };
    LabDelayV2 e(String("Lab Delay"), 5.0, 2000.0, 44100.0f);
    // Stops the test on a wrong count, since the loop below relies on one table row for each of
    // the 48 indices.
    ASSERT_EQ(e.getNumParameters(), 48);
    for (int i = 0; i < 48; ++i)
    {
        const auto& t = table[i];
        EXPECT_EQ(e.getParameterName(i), String(t.name)) << i;
        EXPECT_FLOAT_EQ(e.getParameterDefaultValue(i), t.normalised) << t.name;
        // The tolerance is 0.001 for real values up to 1 and relative above that: 24000 may be off
        // by 24, 1002.5 by about 1.
        EXPECT_NEAR(e.getParameterRange(i).normalisedToReal(t.normalised), t.real, 1e-3f * std::max(1.0f, t.real))
            << t.name;
    }
    // The sync default is on for new programs, while the engine starts unsynced.
    EXPECT_EQ(e.getParameterValue(LabDelayV2::bpmSyncParameter), 0.0f);
    EXPECT_FALSE(e.isBpmSync());
}

TEST(LabDelayV2Parameters, ModesAndCountsFollowTheirControls)
{
    LabDelayV2 e(String("Lab Delay"), 5.0, 2000.0, 44100.0f);
    // Half way selects the other position of the high-pass: its mix moves from the write side of
    // the line to the read side. The low-pass has a mode of its own and stays on the write side.
    e.setParameterValue(LabDelayV2::hpfModeParameter, 0.5f);
    e.applyPendingChanges();
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(e.getWriteHighPass(c).mix, 0.0f);
        EXPECT_EQ(e.getReadHighPass(c).mix, 1.0f);
        EXPECT_EQ(e.getWriteLowPass(c).mix, 1.0f);
    }
    struct Fade
    {
        float real;
        int exponent;
    };
    // Odd settings go up to the next even exponent, 1 to 2 and 31 to 32, while 0 and even values
    // stay as they are.
    for (const Fade f : {Fade {0, 0}, Fade {1, 2}, Fade {2, 2}, Fade {31, 32}, Fade {32, 32}})
    {
        e.setParameterRealValue(LabDelayV2::reverseFadingParameter, f.real);
        e.applyPendingChanges();
        EXPECT_EQ(e.getReverseLine(0).getFadeExponent(), f.exponent) << f.real;
        EXPECT_EQ(e.getReverseLine(1).getFadeExponent(), f.exponent);
    }
    struct Wave
    {
        float v;
        int waveform;
    };
    // The first five inputs sit in the middle of five equal steps. Full scale must stay on the
    // last waveform, 4, and not run on to a sixth.
    for (const Wave w : {Wave {0.1f, 0}, Wave {0.3f, 1}, Wave {0.5f, 2}, Wave {0.7f, 3}, Wave {0.9f, 4}, Wave {1.0f, 4}})
    {
        e.setParameterValue(LabDelayV2::pitchWaveformParameter, w.v);
        e.applyPendingChanges();
        EXPECT_EQ(e.getPitchLfo(0).getWaveform(), w.waveform);
        // The right tap keeps its half period.
        EXPECT_DOUBLE_EQ(e.getPitchLfo(1).getPhaseOffset(), 0.5);
    }
    e.setParameterRealValue(LabDelayV2::flutterDepthParameter, 1.0f);
    e.setParameterRealValue(LabDelayV2::flutterHoldTimeParameter, 10.0f);
    e.applyPendingChanges();
    // Full depth spans 1 ms in whole samples. At 44.1 kHz that is 44.1, rounded up to 45, and the
    // amplitude is half of it, 22.5.
    EXPECT_DOUBLE_EQ(e.getFlutter(0).getAmplitude(), 22.5);
    EXPECT_EQ(e.getFlutter(1).getHoldSamples(), 441);
    // The new rate must rescale flutter depth and hold time inside this call: 96 / 2 = 48, and 10
    // ms becomes 960 samples.
    e.setSampleRate(96000.0f);
    EXPECT_DOUBLE_EQ(e.getFlutter(0).getAmplitude(), 48.0);
    EXPECT_EQ(e.getFlutter(1).getHoldSamples(), 960);
}
} // namespace
} // namespace Corvane
