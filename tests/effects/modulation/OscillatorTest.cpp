/*
 * Compares Oscillator output with formulas written out independently, then checks the LFO's
 * starting phase, the random generator and phase wrapping. Output is the waveform times amplitude
 * plus offset, and the phase is counted in periods, so 1 stands for a full turn.
 */
#include "effects/modulation/LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Corvane
{
namespace
{
TEST(Oscillator, WaveformsFollowTheirFormulasOverAPeriod)
{
    // 8 samples per period: phases 0, 1/8, ..., 7/8.
    struct Case
    {
        int waveform;
        double (*expected)(double);
    };
    const Case cases[] = {
        {Oscillator<double>::Sine, [](double p) { return std::sin(2.0 * std::numbers::pi * p); }},
        {Oscillator<double>::Square, [](double p) { return p < 0.5 ? 1.0 : -1.0; }},
        {Oscillator<double>::RampUp, [](double p) { return 2.0 * p - 1.0; }},
        {Oscillator<double>::RampDown, [](double p) { return 1.0 - 2.0 * p; }},
        {Oscillator<double>::Triangle, [](double p) { return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p; }},
    };
    for (const auto& c : cases)
    {
        // An increment of 1/8 is exact in binary, so the square flips precisely at sample 4. A
        // triangle at sample 3 gives 4 x 0.375 - 1 = 0.5, then 2 x 0.5 + 0.5 = 1.5.
        Oscillator<double> osc(c.waveform, 1000.0, 8000.0f, 2.0, 0.5);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(osc.getNextValue(), 2.0 * c.expected((k % 8) / 8.0) + 0.5, 1e-12)
                << "waveform " << c.waveform << " sample " << k;
    }
}

TEST(Oscillator, SineLfoStartsAtItsLowestPoint)
{
    LFO<double> lfo(Oscillator<double>::Sine, 1.0, 44100.0f, 0.5, 0.5);
    // The sine LFO starts at phase 0.75, where the sine is -1: 0.5 - 0.5 = 0. The square still
    // starts on its high half.
    EXPECT_NEAR(lfo.getNextValue(), 0.0, 1e-12);
    EXPECT_NEAR(lfo.getNextValue(), 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * (0.75 + 1.0 / 44100.0)), 1e-12);
    LFO<double> square(Oscillator<double>::Square, 1.0, 44100.0f, 1.0, 0.0);
    EXPECT_EQ(square.getNextValue(), 1.0);
}

TEST(Oscillator, RandomSequenceIsUniformReproducibleAndRestartsOnReset)
{
    Oscillator<double> osc(Oscillator<double>::Random, 1.0, 44100.0f, 1.0, 0.0);
    std::vector<double> first;
    uint32 state = 1;
    for (int i = 0; i < 1000; ++i)
    {
        first.push_back(osc.getNextValue());
        // Relies on unsigned overflow wrapping modulo 2^32, which is defined for this type.
        state *= 663608941u;
        // Independent decoding: the top 23 bits as a fraction of [0, 1), mapped to [-1, 1).
        const double expected = 2.0 * static_cast<double>(state >> 9) / 8388608.0 - 1.0;
        ASSERT_NEAR(first.back(), expected, 1e-6);
        ASSERT_GE(first.back(), -1.0);
        ASSERT_LT(first.back(), 1.0);
    }
    osc.reset();
    // Exact equality: reset has to restore the generator's starting state as well as the phase.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(osc.getNextValue(), first[static_cast<std::size_t>(i)]);
}

TEST(Oscillator, PhaseWrapsBothWaysAndOffsetMovesOnce)
{
    EXPECT_DOUBLE_EQ(Oscillator<double>::wrap(1.25), 0.25);
    EXPECT_DOUBLE_EQ(Oscillator<double>::wrap(-0.25), 0.75);
    // A negative whole number wraps to 1, not 0, so the upper end of the range can occur.
    EXPECT_DOUBLE_EQ(Oscillator<double>::wrap(-1.0), 1.0);

    Oscillator<double> osc(Oscillator<double>::RampUp, 0.0, 44100.0f, 1.0, 0.0);
    osc.setPhaseOffset(0.25);
    osc.setPhaseOffset(0.25);
    // Setting the same offset twice leaves 0.25 rather than 0.5: a new offset replaces the old one
    // instead of adding to it.
    EXPECT_DOUBLE_EQ(osc.getPhase(), 0.25);
    // 0 Hz stands still.
    EXPECT_DOUBLE_EQ(osc.getNextValue(), osc.getNextValue());
}
} // namespace
} // namespace Corvane
