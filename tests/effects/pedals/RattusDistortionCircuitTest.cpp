/*
 * Checks the Rattus circuit solver against a slower, independent solution of the same node
 * equations, and checks that a reset brings it back to rest. The reference carries six node
 * voltages and four capacitor currents from sample to sample. A shared helper gives both solvers
 * the same resistors, gain and rate, since a difference there would look like a solver error. The
 * first test feeds one signal to a per-sample circuit, a block-driven circuit and the reference,
 * and changes the settings halfway without clearing any state.
 */
#include "effects/pedals/rattus/RattusDistortionCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace Corvane
{
namespace
{
// The circuit solved the plain way: residuals of the six node equations, their
// full Jacobian and Gaussian elimination every iteration, with the same
// prediction, limits on c and f, tolerance, iteration limit and failure rule.
struct FullNewtonReference
{
    double fs, G1, G6, gain;
    // prev holds the last accepted node voltages in the order n, a, b, o, c, f; before holds those
    // of the sample ahead of it. Zeros are the state of rest.
    double prev[6] {}, before[6] {};
    // Capacitor currents at the last accepted sample. The trapezoidal rule needs them beside the
    // voltages, so they must move on together with prev.
    double h3 = 0.0, h1 = 0.0, h2 = 0.0, h4 = 0.0;

    // One-sided square-law conduction and its slope, which Newton's method needs. For u = 1.9, w
    // is 0.1, so i = 800 and di = 16000. Both are zero at the threshold, so the curve has no step
    // or kink there.
    static void rail(double u, double& i, double& di)
    {
        const double w = u - 1.8;
        i = w > 0.0 ? 80000.0 * w * w : 0.0;
        di = w > 0.0 ? 160000.0 * w : 0.0;
    }

    double process(double input)
    {
        const double vin = input * gain;
        const double GA = 1.0 / 560.0, GB = 1.0 / 47.0, Gout = 0.01, G5 = 1.0 / 1000.0;
        // Trapezoidal conductances, 2 C fs. They are formed on each call, so a changed rate acts
        // from the next sample on.
        const double g1 = 2.0 * 4.7e-6 * fs, g2 = 2.0 * 2.2e-6 * fs, g3 = 2.0 * 5e-9 * fs, g4 = 2.0 * 3.3e-9 * fs;
        const double Is = 2.2727884799999996e-8, k = 17.868908465311502, gp = 1.92e-7;
        const double u3 = prev[3] - prev[0], u1 = prev[1], u2 = prev[2], u4 = prev[5];
        double v[6];
        // Predicts along a straight line through the last two solutions: 1.0 followed by 1.2 gives
        // a start at 1.4.
        for (int j = 0; j < 6; ++j)
            v[j] = 2.0 * prev[j] - before[j];
        bool solved = false;
        for (int iteration = 0; iteration < 39 && !solved; ++iteration)
        {
            // With k near 17.9, a limit of 2 V keeps the argument of sinh and cosh below 36, so a
            // wild step cannot overflow them. The limit acts on the start of a step, not on its
            // result.
            v[4] = std::clamp(v[4], -2.0, 2.0);
            v[5] = std::clamp(v[5], -2.0, 2.0);
            const double n = v[0], a = v[1], b = v[2], o = v[3], c = v[4], f = v[5];
            double iU, dU, iL, dL;
            // The upper limit conducts once o exceeds 3.2 and the lower once o falls below -2.8,
            // so at most one of them carries current.
            rail(o - 1.4, iU, dU);
            rail(-1.0 - o, iL, dL);
            const double iP = 2.0 * (Is * std::sinh(k * c) + gp * c);
            const double dP = 2.0 * (Is * k * std::cosh(k * c) + gp);
            const double iC3 = g3 * ((o - n) - u3) - h3;
            // Column 6 carries the residuals beside the 6 by 6 Jacobian, so swaps and eliminations
            // treat both alike.
            double J[6][7] = {};
            J[0][6] = G1 * (o - n) + iC3 - GA * (n - a) - GB * (n - b);
            J[1][6] = GA * (n - a) - (g1 * (a - u1) - h1);
            J[2][6] = GB * (n - b) - (g2 * (b - u2) - h2);
            J[3][6] = Gout * (1e6 * (vin - n) - o) - G1 * (o - n) - iC3 - iU + iL - G5 * (o - c);
            J[4][6] = G5 * (o - c) - iP - G6 * (c - f);
            J[5][6] = G6 * (c - f) - (g4 * (f - u4) - h4);
            J[0][0] = -G1 - g3 - GA - GB, J[0][1] = GA, J[0][2] = GB, J[0][3] = G1 + g3;
            J[1][0] = GA, J[1][1] = -GA - g1;
            J[2][0] = GB, J[2][2] = -GB - g2;
            J[3][0] = -Gout * 1e6 + G1 + g3, J[3][3] = -Gout - G1 - g3 - dU - dL - G5, J[3][4] = G5;
            J[4][3] = G5, J[4][4] = -G5 - dP - G6, J[4][5] = G6;
            J[5][4] = G6, J[5][5] = -G6 - g4;
            for (int col = 0; col < 6; ++col)
            {
                // Row swaps matter here: in column 0 the op-amp row holds about -10000 (0.01 times
                // 1e6) while row 0 holds a value of order one or less, and dividing by that would
                // lose digits.
                int pivot = col;
                for (int r = col + 1; r < 6; ++r)
                    if (std::abs(J[r][col]) > std::abs(J[pivot][col]))
                        pivot = r;
                std::swap(J[pivot], J[col]);
                for (int r = col + 1; r < 6; ++r)
                {
                    const double m = J[r][col] / J[col][col];
                    for (int j = col; j < 7; ++j)
                        J[r][j] -= m * J[col][j];
                }
            }
            double delta[6];
            bool converged = true;
            for (int r = 5; r >= 0; --r)
            {
                double sum = J[r][6];
                for (int j = r + 1; j < 6; ++j)
                    sum -= J[r][j] * delta[j];
                delta[r] = sum / J[r][r];
            }
            for (int j = 0; j < 6; ++j)
            {
                v[j] -= delta[j];
                // A NaN step fails this comparison, so a broken solve cannot count as converged;
                // it uses up its iterations and ends in the failure branch.
                converged = converged && std::abs(delta[j]) < 1e-4;
            }
            solved = converged;
        }
        for (double x : v)
            solved = solved && std::isfinite(x);
        // Rebuilding the object from its four settings puts the voltages and capacitor currents
        // back to zero, so the next sample starts from rest.
        if (!solved)
        {
            *this = FullNewtonReference {fs, G1, G6, gain};
            return 0.0;
        }
        h3 = g3 * ((v[3] - v[0]) - u3) - h3;
        h1 = g1 * (v[1] - u1) - h1;
        h2 = g2 * (v[2] - u2) - h2;
        h4 = g4 * (v[5] - u4) - h4;
        // before has to take the old prev first; in the other order both would hold v and the next
        // prediction would lose its slope.
        std::copy(prev, prev + 6, before);
        std::copy(v, v + 6, prev);
        return v[5];
    }
};

struct Setting
{
    double feedbackOhms, filterOhms, inputGain, fs;
};

void apply(RattusDistortionCircuit& circuit, FullNewtonReference& reference, const Setting& s)
{
    circuit.feedbackConductance = 1.0 / s.feedbackOhms;
    circuit.filterConductance = 1.0 / s.filterOhms;
    circuit.inputGain = s.inputGain;
    circuit.sampleRate = s.fs;
    reference.G1 = 1.0 / s.feedbackOhms;
    reference.G6 = 1.0 / s.filterOhms;
    reference.gain = s.inputGain;
    reference.fs = s.fs;
}

// Both solvers take the same Newton steps, so they differ by rounding only
// (amplified by the op-amp's 1e6 gain) unless one of them stops an iteration
// earlier near the 1e-4 V tolerance, which quadratic convergence keeps far below
// 1e-6 V. A wrong slope or a linear part not redesigned after a change moves the
// output by millivolts or more.
TEST(RattusDistortionCircuit, FollowsAFullNewtonSolveOfTheNodeEquations)
{
    struct Case
    {
        const char* name;
        double amplitude, hz;
        Setting first, second; // second takes over halfway through
    };
    const Case cases[] = {
        {"clean", 0.01, 440.0, {10001.0, 11500.0, 1.0, 192000.0}, {10001.0, 11500.0, 1.0, 192000.0}},
        {"pair clipping", 0.3, 110.0, {64001.0, 11500.0, 1.6, 192000.0}, {64001.0, 11500.0, 1.6, 192000.0}},
        {"swing limits", 2.0, 220.0, {100001.0, 101500.0, 2.0, 176400.0}, {100001.0, 101500.0, 2.0, 176400.0}},
        {"knobs turned", 0.3, 330.0, {1.0, 1500.0, 1.0, 192000.0}, {55001.0, 60000.0, 1.5, 192000.0}},
        {"rate changed", 0.5, 110.0, {30001.0, 20000.0, 1.0, 44100.0}, {30001.0, 20000.0, 1.0, 192000.0}},
    };
    for (const Case& k : cases)
    {
        RattusDistortionCircuit perSample(k.first.fs), blockwise(k.first.fs);
        FullNewtonReference reference {};
        // Lets apply set up the block-driven circuit as well; it processes no samples.
        FullNewtonReference unused {};
        apply(perSample, reference, k.first);
        apply(blockwise, unused, k.first);
        const int length = 6000;
        std::vector<double> x(length), block(length);
        for (int i = 0; i < length; ++i)
            x[static_cast<std::size_t>(i)] =
                k.amplitude * std::sin(2.0 * std::numbers::pi * k.hz * i / k.first.fs) * (1.0 + 0.5 * std::sin(0.003 * i));
        double worst = 0.0;
        // Blocks of uneven sizes must give what one sample at a time gives.
        auto runSpan = [&](int from, int to) {
            // The cycle of sizes restarts with each span: 3000 samples take two cycles of 1264,
            // then blocks of 1, 7 and 256 and a last one cut to 208.
            const int chunks[] = {1, 7, 256, 1000};
            for (int i = from, j = 0; i < to; j = (j + 1) % 4)
            {
                const int chunk = std::min(chunks[j], to - i);
                blockwise.processBlock(x.data() + i, block.data() + i, chunk);
                for (const int end = i + chunk; i < end; ++i)
                {
                    const double in = x[static_cast<std::size_t>(i)];
                    const double y = perSample.process(in);
                    worst = std::max(worst, std::abs(y - reference.process(in)));
                    // Exact equality, so both entry points must do the same arithmetic. A failure
                    // leaves the lambda, not the whole test.
                    ASSERT_EQ(block[static_cast<std::size_t>(i)], y) << k.name << " " << i;
                }
            }
        };
        runSpan(0, length / 2);
        apply(perSample, reference, k.second);
        apply(blockwise, unused, k.second);
        runSpan(length / 2, length);
        EXPECT_LT(worst, 1e-6) << k.name;
    }
}
// A reset must leave nothing of what was played before: afterwards the circuit
// gives exactly what a new one gives, whether a block or a single sample comes
// first.
TEST(RattusDistortionCircuit, ResetLeavesNothingOfWhatCameBefore)
{
    const double fs = 192000.0;
    std::vector<double> loud(3000), x(3000);
    for (std::size_t i = 0; i < loud.size(); ++i)
    {
        loud[i] = 1.5 * std::sin(0.02 * static_cast<double>(i));
        x[i] = 0.2 * std::sin(0.013 * static_cast<double>(i));
    }
    for (bool blockFirst : {true, false})
    {
        RattusDistortionCircuit used(fs), fresh(fs);
        // The gain is set before the reset and not again, so the comparison also relies on reset
        // keeping it.
        used.inputGain = fresh.inputGain = 1.8;
        std::vector<double> y(loud.size()), expected(x.size()), after(x.size());
        used.processBlock(loud.data(), y.data(), static_cast<int>(loud.size()));
        used.reset();
        fresh.processBlock(x.data(), expected.data(), static_cast<int>(x.size()));
        if (blockFirst)
            used.processBlock(x.data(), after.data(), static_cast<int>(x.size()));
        else
            for (std::size_t i = 0; i < x.size(); ++i)
                after[i] = used.process(x[i]);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(after[i], expected[i]) << blockFirst << " " << i;
    }
}
} // namespace
} // namespace Corvane
