#include "effects/pedals/scream/RU7InputBuffer.h"
#include "effects/pedals/scream/RU7OutputBuffer.h"

#include "effects/PedalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Corvane
{
namespace
{
// Each buffer's emitter must sit on the root of its emitter current balance,
// whatever start its Newton solve takes. The root is found here by bisection on
// the balance written from the circuit; Newton stops at steps of 1e-6 V, and as
// it converges quadratically, what is left is far below the 1e-9 V allowed.
constexpr double emitterTolerance = 1e-9;

template <typename Balance>
double bisect(Balance&& f, double lo, double hi)
{
    // The balance falls with the emitter voltage: positive below the root. The
    // bracket reaches above the base, where the junction is cut off.
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (f(mid) > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct Signal
{
    const char* name;
    double fs;
    std::vector<double> x;
};

std::vector<Signal> signals()
{
    std::vector<double> steps(400, 0.0);
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i] = (i / 50) % 2 ? 3.0 : -3.0;
    return {{"guitar 192 kHz", 192000.0, test::sine(1.0, 110.0, 192000.0, 4000)},
            {"loud 44.1 kHz", 44100.0, test::sine(3.0, 3000.0, 44100.0, 2000)},
            {"steps 44.1 kHz", 44100.0, steps}};
}

TEST(RU7Buffers, InputBufferEmitterSitsOnTheRoot)
{
    for (const Signal& s : signals())
    {
        RU7InputBuffer buffer(s.fs);
        buffer.reset();
        for (const double x : s.x)
        {
            const RU7InputBuffer before = buffer;
            const double out = buffer.process(x);
            // The base of the sample solved: its junction voltage plus its emitter.
            const double b = buffer.baseEmitter + buffer.e;
            // The output capacitor's current Kout (e - o) - history flows through Ro.
            auto outputOf = [&](double e) {
                return (before.Kout * e - before.outputHistory + before.Gout * before.Vbias) /
                       (before.Kout + before.Gout);
            };
            auto balance = [&](double e) {
                return before.Is * (std::exp(before.k * (b - e)) - 1.0) - before.Ge * e -
                       before.Gout * (outputOf(e) - before.Vbias);
            };
            const double root = bisect(balance, b - 1.0, b + 10.0);
            ASSERT_NEAR(buffer.e, root, emitterTolerance) << s.name;
            ASSERT_NEAR(out, outputOf(root), emitterTolerance) << s.name;
        }
    }
}

TEST(RU7Buffers, OutputBufferEmitterSitsOnTheRoot)
{
    for (const Signal& s : signals())
    {
        RU7OutputBuffer buffer(s.fs);
        buffer.reset();
        for (const double x : s.x)
        {
            const double u = 4.5 + x;
            const RU7OutputBuffer before = buffer;
            const double out = buffer.process(u);
            // The capacitor's current Kc (p - r) - history flows through R6 and RL.
            auto outputOf = [&](double a) {
                return before.G6 * (before.Kc * a - before.history) / before.loadDenominator;
            };
            auto balance = [&](double a) {
                return before.Is * (std::exp(before.k * (u - a)) - 1.0) - a / before.Re2 - before.GL * outputOf(a);
            };
            const double root = bisect(balance, u - 1.0, u + 10.0);
            ASSERT_NEAR(out, outputOf(root), emitterTolerance) << s.name;
        }
    }
}
} // namespace
} // namespace Corvane
