/*
 * Plays known signals through the whole processor in its mono, mono-to-stereo and stereo layouts
 * and compares the output with values worked out in the test. The first fixture puts delay paths
 * in place of the cabinets, so the output must equal a weighted sum of the input and the input 10
 * samples earlier, and call counts tell which paths ran. The second keeps the cabinets it gets
 * from the folder, measures latency from the phase of a tone, and checks that one long call equals
 * several short ones.
 */
#include "app/support/TopFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace AppTest
{
namespace
{
using Param = PraxelAudioProcessor::Parameter;
using Model = Praxel::Model;

// Two sines with periods of about 203 and 13 samples. The fast one turns by 4.7 radians over the
// 10-sample delay, so a wrong delay or weight changes the sum clearly. Its phase of 1.0 makes the
// first sample 0.3 * sin(1), about 0.25, so an error at the very start shows too.
std::vector<double> testSignal(int frames)
{
    std::vector<double> x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<std::size_t>(i)] = 0.6 * std::sin(0.031 * i) + 0.3 * std::sin(0.47 * i + 1.0);
    return x;
}

double peakOf(const std::vector<double>& x)
{
    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// Factor 1 (192 kHz), the equaliser off: what the chain does is the cabinet
// section's blend alone. Cabinet 1 passes, cabinet 2 is 10 samples late.
class PraxelChainTest : public ::testing::Test
{
protected:
    PraxelChainTest()
    {
        top = makeTop(*cabinets.manager, 192000.0f, 512);
        top->setParameterValue(Param::geqStatus, 0.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Each channel has its own path objects, so the two chains share neither history nor
            // call counts.
            top->getCabinetSection().setPathOverride(0, ch, &passes[ch]);
            top->getCabinetSection().setPathOverride(1, ch, &delays[ch]);
        }
    }

    // Expected: a * x[n] + b * x[n - 10].
    static void expectBlend(const std::vector<double>& x, const std::vector<double>& y, double a, double b)
    {
        // Relative to the input's peak, which leaves room for single-precision rounding in the
        // cabinet section but not for a wrong weight.
        const double tolerance = 1e-6 * peakOf(x);
        double worst = 0.0;
        for (std::size_t n = 0; n < x.size(); ++n)
        {
            // Input before the first sample counts as silence, so the delays must start with empty
            // history. With a 0.75 and b 0.25, sample 12 is 0.75 * x[12] + 0.25 * x[2], while
            // sample 5 is 0.75 * x[5] alone.
            const double reference = a * x[n] + b * (n >= 10 ? x[n - 10] : 0.0);
            worst = std::max(worst, std::abs(y[n] - reference));
        }
        EXPECT_LE(worst, tolerance) << "a " << a << " b " << b;
    }

    // Members are destroyed in reverse order: declared ahead of the processor, the JUCE
    // initialiser, the modules and the cabinet folder outlive it.
    juce::ScopedJuceInitialiser_GUI juce;
    ModuleHolder modules;
    PraxelModule::Instance* hold(std::unique_ptr<PraxelModule::Instance> instance) { return modules.hold(std::move(instance)); }
    CabinetFolder cabinets;
    std::unique_ptr<PraxelAudioProcessor> top;
    DelayPath passes[2] { DelayPath(0), DelayPath(0) };
    DelayPath delays[2] { DelayPath(10), DelayPath(10) };
};

TEST_F(PraxelChainTest, MixModeBlendsTheCabinetsByBalance)
{
    // The weights are 1 - balance and balance. At either end one cabinet has no weight and must
    // not run at all, hence its expected count of 0.
    const struct
    {
        float balance;
        double a, b;
        int cabinet1Calls, cabinet2Calls;
    } rows[] = { { 0.25f, 0.75, 0.25, 1, 1 }, { 0.0f, 1.0, 0.0, 1, 0 }, { 1.0f, 0.0, 1.0, 0, 1 } };
    for (const auto& row : rows)
    {
        passes[0].calls = 0;
        delays[0].calls = 0;
        top->setParameterValue(Param::cabsBalance, row.balance);
        // The comparison uses constant weights from sample 0, so no ramp from the previous row's
        // balance may remain.
        top->reset();
        auto x = testSignal(512);
        std::vector<double> y(512);
        top->processMono(x.data(), y.data(), 512);
        // A path that does not run does not advance either.
        EXPECT_EQ(passes[0].calls, row.cabinet1Calls) << row.balance;
        EXPECT_EQ(delays[0].calls, row.cabinet2Calls) << row.balance;
        if (row.cabinet2Calls == 1 && delays[0].history.size() == 512)
            expectBlend(x, y, row.a, row.b);
        else if (row.cabinet2Calls == 0)
            expectBlend(x, y, row.a, row.b);
        delays[0].history.clear();
        delays[1].history.clear();
    }
}

TEST_F(PraxelChainTest, PanModeRunsBothCabinetsAtHalfAndRestoresUnity)
{
    // If it were applied, the weights would be 0.9 and 0.1, far from the equal ones expected
    // below.
    top->setParameterValue(Param::cabsBalance, 0.1f); // ignored in pan mode
    top->setParameterValue(Param::cabsProcessingMode, 1.0f);
    EXPECT_TRUE(top->getCabinetSection().isPanMode());
    const auto x = testSignal(512);

    std::vector<double> left(512), right(512);
    top->processMonoToStereo(x.data(), left.data(), right.data(), 512);
    expectBlend(x, left, 1.0, 1.0); // 0.5 each, doubled
    expectBlend(x, right, 1.0, 1.0);

    // Both chains carrying the same signal: the stereo route gives the same.
    auto stereoTop = makeTop(*cabinets.manager, 192000.0f, 512);
    // The fixture's delays already hold the block played above; new ones start from the silence
    // the reference assumes.
    DelayPath p[2] { DelayPath(0), DelayPath(0) };
    DelayPath d[2] { DelayPath(10), DelayPath(10) };
    for (int ch = 0; ch < 2; ++ch)
    {
        stereoTop->getCabinetSection().setPathOverride(0, ch, &p[ch]);
        stereoTop->getCabinetSection().setPathOverride(1, ch, &d[ch]);
    }
    stereoTop->setParameterValue(Param::geqStatus, 0.0f);
    stereoTop->setParameterValue(Param::cabsProcessingMode, 1.0f);
    std::vector<double> sl(512), sr(512);
    stereoTop->processStereo(x.data(), x.data(), sl.data(), sr.data(), 512);
    expectBlend(x, sl, 1.0, 1.0);
    expectBlend(x, sr, 1.0, 1.0);
}

// Each cabinet keeps its half weight here: where both cabinets give 0.4, the mono output is 0.4,
// while each stereo output would be 0.8.
TEST_F(PraxelChainTest, MonoLayoutInPanModeIsNotDoubled)
{
    top->setParameterValue(Param::cabsProcessingMode, 1.0f);
    const auto x = testSignal(512);
    std::vector<double> y(512);
    top->processMono(x.data(), y.data(), 512);
    expectBlend(x, y, 0.5, 0.5);
}

TEST_F(PraxelChainTest, BypassedCabinetsPassEachChainAtUnityInPanMode)
{
    top->setParameterValue(Param::cabsProcessingMode, 1.0f);
    top->setParameterValue(Param::cabinetStatus, 0.0f);
    const auto x = testSignal(512);
    std::vector<double> other(512);
    // Scaled, inverted and offset, so it can't pass for the left input: folding the two to their
    // mean would give 0.25 * x + 0.05 on both sides.
    for (std::size_t i = 0; i < other.size(); ++i)
        other[i] = -0.5 * x[i] + 0.1;

    std::vector<double> left(512), right(512);
    top->processMonoToStereo(x.data(), left.data(), right.data(), 512);
    expectBlend(x, left, 1.0, 0.0);
    expectBlend(x, right, 1.0, 0.0);

    top->processStereo(x.data(), other.data(), left.data(), right.data(), 512);
    expectBlend(x, left, 1.0, 0.0); // not folded together
    expectBlend(other, right, 1.0, 0.0);
    // Bypass skips the cabinets rather than running them and dropping the result.
    EXPECT_EQ(passes[0].calls + delays[0].calls, 0);
}

TEST_F(PraxelChainTest, BlockOfNoSamplesTouchesNothing)
{
    auto* effect = hold(makeStandIn(Model::DualDelay));
    top->setSlotModule(10, effect);
    // Filled with 7 so that any write shows, even one of zeros. The stereo calls use the two
    // halves as left and right.
    std::vector<double> out(8, 7.0);
    const std::vector<double> in(8, 1.0);
    top->processMono(in.data(), out.data(), 0);
    top->processMonoToStereo(in.data(), out.data(), out.data() + 4, 0);
    top->processStereo(in.data(), in.data(), out.data(), out.data() + 4, 0);
    EXPECT_EQ(out, std::vector<double>(8, 7.0));
    // The module in the slot must not be called for an empty block on either channel.
    EXPECT_EQ(standIn(*effect, 0).blocks.load() + standIn(*effect, 1).blocks.load(), 0);
    EXPECT_EQ(passes[0].calls, 0);
}
} // namespace

// With the real cabinets and equalisers.
class PraxelRigTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    CabinetFolder cabinets;
};

TEST_F(PraxelRigTest, DelayThroughTheMonoLayoutIsTheReportedLatency)
{
    auto top = makeTop(*cabinets.manager, 44100.0f, 1024);
    // Transparent cabinets with their filters open, no resonance, no room
    // and no peaks, and the equaliser off: what delays the tone is latency.
    for (int first : { Param::cabinet1First, Param::cabinet2First })
    {
        top->setParameterValue(first + 4, 0.0f); // resonance
        top->setParameterValue(first + 5, 0.0f); // room
        top->setParameterValue(first + 6, 0.0f); // high-pass lowest
        top->setParameterValue(first + 7, 1.0f); // low-pass highest
        top->setParameterValue(first + 8, 0.0f); // polarity as it is
    }
    // Relies on the enum order: each parameter from the first peak status up to, but not
    // including, the equaliser status is set to 0.
    for (int i = Param::cabinet1PeakStatus; i < Param::geqStatus; ++i)
        top->setParameterValue(i, 0.0f);
    top->setParameterValue(Param::geqStatus, 0.0f);

    // The delay of a 1 kHz tone, from its phase in the steady state: well above
    // the lowest high-pass and below the highest low-pass, where only the
    // oversampler's half-band filters delay it.
    const double w = 2.0 * M_PI * 1000.0 / 44100.0;
    const int n = 32768;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(w * i);
    for (int at = 0; at < n; at += 1024)
        top->processMono(x.data() + at, y.data() + at, 1024);
    // Correlates the second half, after the filters have settled, with sine and cosine. A delay of
    // d samples gives s in proportion to cos(w * d) and c to -sin(w * d), so atan2(-c, s) / w
    // returns d: 5 samples make a phase of 0.712, and dividing by w = 0.1425 gives 5. The result
    // is unambiguous only within half a period, about 22 samples.
    double s = 0.0, c = 0.0;
    for (int i = n / 2; i < n; ++i)
    {
        s += y[i] * std::sin(w * i);
        c += y[i] * std::cos(w * i);
    }
    const double measured = std::atan2(-c, s) / w;
    EXPECT_NEAR(measured, top->getLatency(), 1.0);
    EXPECT_GT(top->getLatency(), 0.0f);

    top->setForcedProcessingMode(Corvane::ProcessingMode::Bypass, true);
    EXPECT_EQ(top->getLatency(), 0.0f);
    std::vector<double> impulse(64, 0.0), out(64);
    impulse[0] = 1.0;
    top->processMono(impulse.data(), out.data(), 64);
    // Exact equality: bypassed, the impulse must leave in the sample it entered, unscaled, to
    // match the reported latency of 0.
    EXPECT_EQ(out[0], 1.0);
}

TEST_F(PraxelRigTest, LongHostBlockEqualsItsPiecesInEveryLayout)
{
    // These numbers select the call made by run below: 0 is mono, 2 mono to stereo, 3 stereo,
    // which also turns pan mode on.
    for (int layout : { 0, 2, 3 })
    {
        SCOPED_TRACE(layout);
        // Declared first: the modules outlive the processors that hold them.
        std::vector<std::unique_ptr<PraxelModule::Instance>> keep;
        auto whole = makeTop(*cabinets.manager, 48000.0f, 512);
        auto pieces = makeTop(*cabinets.manager, 48000.0f, 512);
        for (auto* t : { whole.get(), pieces.get() })
        {
            // Each processor gets its own module instances, since a delay shared by both would mix
            // their histories.
            keep.push_back(makeStandIn(Model::Comp, 0.8));
            t->setSlotModule(2, keep.back().get());
            keep.push_back(makeRealModule(Model::DualDelay, 48000.0f));
            t->setSlotModule(10, keep.back().get());
            t->setParameterValue(Param::cabsProcessingMode, layout == 3 ? 1.0f : 0.0f);
        }
        const int n = 4096;
        auto inL = testSignal(n);
        // The left signal reversed, so swapped or merged channels would not go unnoticed.
        std::vector<double> inR(inL.rbegin(), inL.rend());
        std::vector<double> wl(n), wr(n), pl(n), pr(n);
        // Must come before run, with the same pointers and frame count, so that the announced
        // block is the one processed.
        auto announce = [](PraxelAudioProcessor& t, const double* l, const double* r, int frames) {
            Corvane::AudioProcessor::BlockInfo info;
            info.samples = l;
            info.numSamples = frames;
            info.sampleRate = 48000.0f;
            info.samplesAreDouble = true;
            t.setInputBlockInfo(0, info);
            info.samples = r;
            t.setInputBlockInfo(1, info);
        };
        auto run = [layout](PraxelAudioProcessor& t, const double* l, const double* r, double* ol, double* orr,
                            int frames) {
            if (layout == 0)
                t.processMono(l, ol, frames);
            else if (layout == 2)
                t.processMonoToStereo(l, ol, orr, frames);
            else
                t.processStereo(l, r, ol, orr, frames);
        };
        // Both settle on the same blocks first: the cabinets' crossfades after construction step per block.
        for (int warm = 0; warm < 48; ++warm)
            for (auto* t : { whole.get(), pieces.get() })
            {
                // 48 blocks of 512 are about half a second at 48 kHz. The output is scratch,
                // overwritten by the long call below.
                announce(*t, inL.data(), inR.data(), 512);
                run(*t, inL.data(), inR.data(), wl.data(), wr.data(), 512);
            }
        announce(*whole, inL.data(), inR.data(), n);
        // One call of 4096 frames to a processor made for blocks of 512, against eight calls of
        // 512 below.
        run(*whole, inL.data(), inR.data(), wl.data(), wr.data(), n);
        for (int at = 0; at < n; at += 512)
        {
            announce(*pieces, inL.data() + at, inR.data() + at, 512);
            run(*pieces, inL.data() + at, inR.data() + at, pl.data() + at, pr.data() + at, 512);
        }
        double worst = 0.0;
        for (int i = 0; i < n; ++i)
        {
            worst = std::max(worst, std::abs(wl[i] - pl[i]));
            // The mono call does not write the right output, so there is nothing to compare.
            if (layout != 0)
                worst = std::max(worst, std::abs(wr[i] - pr[i]));
            // std::max keeps its first argument when the second is NaN, so the worst difference
            // alone would not reveal one.
            ASSERT_TRUE(std::isfinite(wl[i]));
        }
        // The cabinet section runs in single precision, and its convolution
        // partitions a 4096-sample call differently: rounding, not a seam.
        EXPECT_LE(worst, 1e-6 * peakOf(inL));
        // Two silent outputs would agree perfectly, so the signal must also have come through.
        EXPECT_GT(peakOf(wl), 1e-3);
    }
}
} // namespace AppTest
