/*
 * Exercises the circuit solvers of two preamp channels through their outputs, node voltages and
 * component tables. A test configures a solver, applies its switches or pots, then feeds it
 * samples, either with processSample() or with step() followed by handOver(). The checks are
 * mostly relative, comparing one setting with another or one node with its neighbour, while the
 * component table is compared with exact values. Solvers keep state between samples, so runs that
 * are compared with each other each start from a new one.
 */
#include "amp/preamp/BrelanzaTollanOverdrivePreampA.h"
#include "amp/preamp/BrelanzaTollanOverdrivePreampB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Corvane;

namespace
{
constexpr float kRate = 192000.f;
// The quiescent voltages are documented to about a nanovolt; the stages behind amplify
// that residue a little.
constexpr double kRestOutput = 5e-8;

double sine(double amplitude, double frequency, int i)
{
    // The phase comes from the sample index, so no rounding error accumulates, and sample 0 is
    // exactly 0. The divisor is kRate, whatever rate the solver under test uses.
    return amplitude * std::sin(2.0 * M_PI * frequency * i / kRate);
}

// Peak of the channel output over the second half of a run (after the coupling caps settle).
template <typename Solver, typename Setup>
double outputPeak(Setup setup, double amplitude, double frequency = 1000.0)
{
    // A new solver for each call keeps one setting's capacitor charge out of the next measurement.
    auto s = std::make_unique<Solver>(kRate);
    s->configureCircuit();
    setup(*s);
    double peak = 0.0;
    // A tenth of a second is 19200 samples; the peak is taken from sample 9601 on, which at 1 kHz
    // still covers about 50 cycles.
    const int n = int(kRate / 10);
    for (int i = 0; i < n; ++i)
    {
        s->step(sine(amplitude, frequency, i));
        const double y = s->handOver();
        if (i > n / 2)
            peak = std::max(peak, std::abs(y));
    }
    return peak;
}
} // namespace

TEST(ChannelCircuits, ChannelZeroStaysAtRestWhateverTheSwitchesAndPot)
{
    using Setup = std::function<void(BrelanzaTollanOverdrivePreampA&)>;
    // The lambdas all have different types, so std::function gives them the common type an array
    // needs. The last entry turns everything on together.
    const Setup setups[] = {
        [](auto& s) { s.setBrite(false); },          [](auto& s) { s.setBoost(true); },
        [](auto& s) { s.setExtraBoost(true); },       [](auto& s) { s.setDrive(0.0); },
        [](auto& s) { s.setDrive(1.0), s.setBoost(true), s.setExtraBoost(true), s.setBrite(true); },
    };
    for (const Setup& setup : setups)
    {
        BrelanzaTollanOverdrivePreampA s(kRate);
        s.configureCircuit();
        setup(s);
        for (int i = 0; i < 4000; ++i)
        {
            ASSERT_NEAR(s.processSample(0.0), 0.0, kRestOutput);
            // A solver that already sits at its operating point needs a single iteration to
            // confirm it; more would mean that a switch or the pot had moved the rest state.
            ASSERT_EQ(s.lastIterations(), 1);
        }
    }
}

TEST(ChannelCircuits, ChannelZeroDrivePotFadesStageTwo)
{
    auto drive = [](double t) { return [t](BrelanzaTollanOverdrivePreampA& s) { s.setDrive(t); }; };
    const double silent = outputPeak<BrelanzaTollanOverdrivePreampA>(drive(0.0), 0.01);
    const double low = outputPeak<BrelanzaTollanOverdrivePreampA>(drive(0.03), 0.01);
    const double full = outputPeak<BrelanzaTollanOverdrivePreampA>(drive(1.0), 0.01);
    // At 0 the lower leg of the pot is 1 ohm, at 0.03 it is 0.03 * 500000 + 1 = 15001 ohms, so
    // even a hundredfold drop is a loose bound.
    EXPECT_LT(silent, 0.01 * low);
    EXPECT_GT(full, low);
}

TEST(ChannelCircuits, ChannelZeroBoostShortsTheFirstDivider)
{
    BrelanzaTollanOverdrivePreampA s(kRate);
    s.configureCircuit();
    s.setBoost(true);
    s.setBrite(true);
    double worst = 0.0, swing = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        s.processSample(sine(0.2, 500.0, i));
        // Boost sets R9 to a conductance of 1 and R11 to 0, so node 3 should follow node 2 almost
        // exactly.
        worst = std::max(worst, std::abs(s.nodeValues[3][0] - s.nodeValues[2][0]));
        swing = std::max(swing, std::abs(s.nodeValues[2][0]));
    }
    // The next bound is relative to the swing, so the swing must first be shown to be large: at 50
    // it would allow a difference of 5e-4.
    EXPECT_GT(swing, 1.0);
    EXPECT_LT(worst, 1e-5 * swing);

    // Boost raises the level reaching stage 2.
    const double off = outputPeak<BrelanzaTollanOverdrivePreampA>([](auto& a) { a.setBoost(false); }, 0.005);
    const double on = outputPeak<BrelanzaTollanOverdrivePreampA>([](auto& a) { a.setBoost(true); }, 0.005);
    EXPECT_GT(on, off);
}

TEST(ChannelCircuits, ChannelOneStaysAtRestAndIgnoresBleedOutsideSubCircuitTwo)
{
    // Returns the sum of the squared outputs, a single number that changes if the output samples
    // change in size. A bleedColumn of -1 leaves the bleed inputs alone.
    auto run = [](int bleedColumn, double bleed, double amplitude) {
        BrelanzaTollanOverdrivePreampB s(kRate);
        s.configureCircuit();
        double sum = 0.0;
        for (int i = 0; i < 3000; ++i)
        {
            // The bleed value is written before step(), so that it is in place when the sample is
            // solved.
            if (bleedColumn >= 0)
                s.bleedStaging[bleedColumn] = bleed * std::sin(i * 0.01);
            s.step(sine(amplitude, 300.0, i));
            const double y = s.handOver();
            sum += y * y;
            if (amplitude == 0.0 && bleedColumn != 2)
            {
                EXPECT_NEAR(y, 0.0, kRestOutput);
            }
        }
        return sum;
    };
    const double plain = run(-1, 0.0, 0.01);
    for (int column : { 0, 1, 3 })
    {
        // Exact equality is intended: a column that has no influence leaves the arithmetic, and so
        // the sum, identical to the last bit.
        EXPECT_EQ(run(column, 1.0, 0.01), plain) << column;
        // Only the check inside run() matters here. With zero amplitude it requires the output to
        // stay at rest despite the bleed, and the returned sum is dropped.
        run(column, 1.0, 0.0);
    }
    // Column 2 is the one that must get through; without this check, a bleed input that was
    // ignored altogether would pass.
    EXPECT_NE(run(2, 1.0, 0.01), plain);
}

TEST(ChannelCircuits, ChannelOneOverdrivePotFadesStageTwo)
{
    auto pot = [](double t) { return [t](BrelanzaTollanOverdrivePreampB& s) { s.setOverdrive(t); }; };
    const double silent = outputPeak<BrelanzaTollanOverdrivePreampB>(pot(0.0), 1e-4);
    const double low = outputPeak<BrelanzaTollanOverdrivePreampB>(pot(0.02), 1e-4);
    EXPECT_LT(silent, 0.05 * low);

    BrelanzaTollanOverdrivePreampB s(kRate);
    s.configureCircuit();
    s.setOverdrive(0.0);
    double wiper = 0.0, top = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        s.step(sine(0.05, 500.0, i));
        s.handOver();
        // Node 4 is compared with node 3 inside the circuit, so the pot's own attenuation is
        // tested apart from the gain of later stages.
        wiper = std::max(wiper, std::abs(s.nodeValues[4][0]));
        top = std::max(top, std::abs(s.nodeValues[3][0]));
    }
    // With 1 ohm in the lower leg against a track of about 500000, the unloaded ratio is near
    // 2e-6, well under the bound. The strict comparison also fails if both nodes stay at 0.
    EXPECT_LT(wiper, 1e-4 * top);
}

TEST(ChannelCircuits, ControlsWriteTheirComponentsAsConductancesAndCapacitances)
{
    using A = BrelanzaTollanOverdrivePreampA::Circuit;
    using B = BrelanzaTollanOverdrivePreampB::Circuit;
    BrelanzaTollanOverdrivePreampA a(kRate);
    a.configureCircuit();
    BrelanzaTollanOverdrivePreampB b(kRate);
    b.configureCircuit();
    // One control write with one component to read back. Resistors are stored as conductances (1 /
    // ohms) and capacitors in farads. The second index matters as much as the name: C14 in column
    // 0 follows setBrite, in column 1 setExtraBoost.
    struct Entry
    {
        std::function<void()> set;
        std::function<double()> read;
        double expected;
    };
    // Pot legs carry an extra 1 ohm so that the conductance stays finite at the ends of travel.
    // For example, setDrive(0.094) gives R13 = 0.094 * 500000 + 1 = 47001 ohms, about 2.13e-5.
    const Entry entries[] = {
        { [&] { a.setBrite(true); }, [&] { return a.components[A::C14][0]; }, 4.7e-10 },
        { [&] { a.setBrite(false); }, [&] { return a.components[A::C14][0]; }, 0.0 },
        { [&] { a.setBoost(true); }, [&] { return a.components[A::R9][0]; }, 1.0 },
        { [&] { a.setBoost(true); }, [&] { return a.components[A::R11][0]; }, 0.0 },
        { [&] { a.setBoost(false); }, [&] { return a.components[A::R9][0]; }, 1.0 / 500000.0 },
        { [&] { a.setBoost(false); }, [&] { return a.components[A::R11][0]; }, 1.0 / 39000.0 },
        { [&] { a.setDrive(0.0); }, [&] { return a.components[A::R12][0]; }, 1.0 / 500001.0 },
        { [&] { a.setDrive(0.0); }, [&] { return a.components[A::R13][0]; }, 1.0 },
        { [&] { a.setDrive(0.094); }, [&] { return a.components[A::R13][0]; }, 1.0 / (0.094 * 500000.0 + 1.0) },
        { [&] { a.setDrive(1.0); }, [&] { return a.components[A::R12][0]; }, 1.0 },
        { [&] { a.setExtraBoost(true); }, [&] { return a.components[A::C20][0]; }, 2.2e-5 },
        { [&] { a.setExtraBoost(true); }, [&] { return a.components[A::C5][1]; }, 2.2e-5 },
        { [&] { a.setExtraBoost(true); }, [&] { return a.components[A::R23][0]; }, 1.0 / 1.4e6 },
        { [&] { a.setExtraBoost(true); }, [&] { return a.components[A::C14][1]; }, 4.5e-10 },
        { [&] { a.setExtraBoost(true); }, [&] { return a.components[A::R10][1]; }, 1.0 / 1.1e6 },
        { [&] { a.setExtraBoost(false); }, [&] { return a.components[A::C20][0]; }, 1e-9 },
        { [&] { a.setExtraBoost(false); }, [&] { return a.components[A::C5][1]; }, 1e-9 },
        { [&] { a.setExtraBoost(false); }, [&] { return a.components[A::R23][0]; }, 1.0 / 2.5e6 },
        { [&] { a.setExtraBoost(false); }, [&] { return a.components[A::C14][1]; }, 1.2e-10 },
        { [&] { a.setExtraBoost(false); }, [&] { return a.components[A::R10][1]; }, 1.0 / 2.2e6 },
        { [&] { b.setOverdrive(0.0); }, [&] { return b.components[B::R11][0]; }, 1.0 },
        { [&] { b.setOverdrive(1.0); }, [&] { return b.components[B::R10][0]; }, 1.0 },
        { [&] { b.setOverdrive(1.0); }, [&] { return b.components[B::R11][0]; }, 1.0 / 500001.0 },
    };
    for (size_t i = 0; i < std::size(entries); ++i)
    {
        // The solvers are shared by all entries and keep their settings, so each entry makes its
        // own write just before reading.
        entries[i].set();
        EXPECT_DOUBLE_EQ(entries[i].read(), entries[i].expected) << "entry " << i;
    }
}

TEST(ChannelCircuits, RateChangeKeepsTheStateAndOnlyRetunesTheCapacitors)
{
    auto run = [](bool change) {
        BrelanzaTollanOverdrivePreampA s(192000.f);
        s.configureCircuit();
        double y = 0.0, swing = 0.0;
        for (int i = 0; i < 2000; ++i)
        {
            y = s.processSample(sine(0.3, 700.0, i));
            swing = std::max(swing, std::abs(y));
        }
        // The change comes in mid-signal, after 2000 samples, when the capacitors hold charge that
        // a restart would lose.
        if (change)
            s.setSampleRate(176400.f);
        // Both runs get the same input here, since sine() ignores the solver's rate. Sample 2000
        // falls near a crest, at about 0.29, so the outputs are compared under signal and not at a
        // zero crossing.
        return std::pair { s.processSample(sine(0.3, 700.0, 2000)), swing };
    };
    const auto [kept, swing] = run(false);
    const auto [changed, unused] = run(true);
    // The tolerance below is 5 % of the swing, so a nearly silent output would make the comparison
    // meaningless.
    EXPECT_GT(swing, 0.1);
    EXPECT_NEAR(changed, kept, 0.05 * swing); // no restart from rest, no jump
    EXPECT_NE(changed, kept);                 // but the capacitors do see the new rate
}
