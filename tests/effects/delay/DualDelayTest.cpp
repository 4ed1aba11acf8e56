/*
 * Drives a stereo delay through its 0..1 parameters and its "Model" metadata, then checks both the
 * values that arrive in the two LabDelayV2 engines it owns and the sound that comes out. Mode
 * decides which engine plays, and the checks read the other engine too, because the two don't take
 * the same controls. Line lengths are read after a short run of silence, which gives changed
 * controls a block in which to take effect. The later tests feed an impulse, change state between
 * two runs and measure what is left of the tail.
 */
#include "effects/delay/DualDelay.h"

#include "effects/delay/DelayTestSupport.h"
#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Corvane
{
namespace
{
// Sets the rate after construction even when it is 44100, so every test starts from a delay that
// has gone through a rate change call.
std::unique_ptr<DualDelay> makeDelay(float rate = 44100.0f)
{
    auto d = std::make_unique<DualDelay>(String("Dual Delay"), 44100.0f);
    d->setSampleRate(rate);
    return d;
}

// Plays zeros and drops the output; the call matters for its side effect of letting changed
// controls reach the delay lines.
void runSilence(DualDelay& d, int frames)
{
    std::vector<double> z(static_cast<std::size_t>(frames), 0.0);
    test::runStereo(d, z, z);
}

TEST(DualDelay, ParametersAndModel)
{
    auto d = makeDelay();
    const char* names[] = {"Status",         "Mode",          "Mix A",          "Delay Time A",   "Delay Tempo A",
                           "Feedback A",     "Mix B",         "Delay Time B",   "Delay Tempo B",  "Feedback B",
                           "Pitch Mod Rate", "Pitch Mod Depth", "HPF Frequency", "LPF Frequency", "Offset",
                           "Pan A",          "Pan B",         "Bpm Sync",       "Tail Spillover"};
    // Indexed in step with names. A delay time of 0.5 stands for 5 + 0.5 * 1995 = 1002.5 ms.
    const float defaults[] = {1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 1, 0, 0, 1, 0, 0};
    ASSERT_EQ(d->getNumParameters(), 19);
    for (int i = 0; i < 19; ++i)
    {
        EXPECT_EQ(d->getParameterName(i), String(names[i]));
        EXPECT_FLOAT_EQ(d->getParameterDefaultValue(i), defaults[i]);
    }
    EXPECT_TRUE(d->getMetadataValue(String("Model")).getString() == String("Analog"));
    // Mode defaults to 1, which selects the dual engine.
    EXPECT_EQ(d->getActiveEngine(), &d->getEngineDual());
    EXPECT_EQ(d->getEngineDual().getNumParameters(), 48);
}

TEST(DualDelay, ModelScalesFeedbackAndRejectsUnknownValues)
{
    auto d = makeDelay();
    d->setParameterValue(DualDelay::feedbackAParameter, 0.8f);
    d->setParameterValue(DualDelay::feedbackBParameter, 0.4f);
    auto& dual = d->getEngineDual();
    auto& single = d->getEngineSingle();
    // The default Analog model scales feedback by 0.75, so 0.8 arrives as 0.6 and 0.4 as 0.3.
    EXPECT_FLOAT_EQ(dual.getParameterValue(LabDelayV2::feedbackParameter), 0.8f * 0.75f);
    EXPECT_FLOAT_EQ(dual.getParameterValue(LabDelayV2::feedbackRightParameter), 0.4f * 0.75f);
    // The single engine takes control A on both sides: its right feedback is 0.6, not the 0.3 that
    // B would give.
    EXPECT_FLOAT_EQ(single.getParameterValue(LabDelayV2::feedbackRightParameter), 0.8f * 0.75f);

    EXPECT_TRUE(d->setMetadataValue(String("Model"), Variant(String("Digital"))).ok);
    // Digital passes the feedback unscaled, and the switch recomputes it from the stored control
    // without a new parameter call.
    EXPECT_FLOAT_EQ(dual.getParameterValue(LabDelayV2::feedbackParameter), 0.8f);
    EXPECT_FLOAT_EQ(dual.getParameterValue(LabDelayV2::hpfModeParameter), 1.0f);
    EXPECT_FLOAT_EQ(single.getParameterValue(LabDelayV2::clipperKneeParameter), 0.0f);

    // An unknown name, a wrong type and an empty value must each be refused, leaving both the
    // model and the scaled feedback as they were.
    for (const Variant& bad : {Variant(String("Tape")), Variant(3), Variant()})
    {
        const Result r = d->setMetadataValue(String("Model"), bad);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message == String("KO"));
    }
    EXPECT_TRUE(d->getMetadataValue(String("Model")).getString() == String("Digital"));
    EXPECT_FLOAT_EQ(dual.getParameterValue(LabDelayV2::feedbackParameter), 0.8f);

    // The same model again re-applies only the feedback: a tweak to the voicing stays.
    dual.setParameterValue(LabDelayV2::spreadParameter, 0.9f);
    EXPECT_TRUE(d->setMetadataValue(String("Model"), Variant(String("Digital"))).ok);
    EXPECT_FLOAT_EQ(dual.getParameterValue(LabDelayV2::spreadParameter), 0.9f);
}

TEST(DualDelay, ControlsReachTheirEngines)
{
    auto d = makeDelay();
    d->setParameterRealValue(DualDelay::offsetParameter, 15.0f);
    // Inverts real = 5 + 1995 * v, so both sides ask for 500 ms, or 22050 samples at 44.1 kHz.
    d->setParameterValue(DualDelay::delayTimeAParameter, (500.0f - 5.0f) / 1995.0f);
    d->setParameterValue(DualDelay::delayTimeBParameter, (500.0f - 5.0f) / 1995.0f);
    runSilence(*d, 64);
    const auto& dual = d->getEngineDual();
    // The 15 ms offset is 661.5 samples, counted as 662. It is taken from the left line and added
    // to the right, giving 21388 and 22712.
    EXPECT_EQ(dual.getLine(0).getDelayInSamples(), 22050 - 662);
    EXPECT_EQ(dual.getLine(1).getDelayInSamples(), 22050 + 662);

    // Mode 0: B reaches only the dual engine, which no longer plays.
    d->setParameterValue(DualDelay::modeParameter, 0.0f);
    EXPECT_EQ(d->getActiveEngine(), &d->getEngineSingle());
    d->setParameterValue(DualDelay::delayTimeBParameter, 1.0f);
    d->setParameterValue(DualDelay::mixBParameter, 0.0f);
    runSilence(*d, 64);
    const auto& single = d->getEngineSingle();
    // B now asks for 2000 ms and no mix, yet the single engine's right side still follows A: 500
    // ms plus the offset, with A's default mix of 0.5.
    EXPECT_EQ(single.getLine(1).getDelayInSamples(), 22050 + 662);
    EXPECT_DOUBLE_EQ(single.getWetRight(), 0.5);

    d->setParameterValue(DualDelay::modeParameter, 1.0f);
    d->setParameterValue(DualDelay::bpmSyncParameter, 1.0f);
    d->setParameterValue(DualDelay::offsetParameter, 0.0f);
    d->setParameterValue(DualDelay::delayTempoAParameter, 1.0f);
    runSilence(*d, 64);
    // With sync on, the tempo control replaces the 500 ms time. Its top position gives 6 s, and 6
    // * 44100 = 264600.
    EXPECT_EQ(dual.getLine(0).getDelayInSamples(), 264600);
}

// Sum of squares from index from to the end; a start at or past the end gives 0.
double energy(const std::vector<double>& y, std::size_t from)
{
    double e = 0.0;
    for (std::size_t i = from; i < y.size(); ++i)
        e += y[i] * y[i];
    return e;
}

TEST(DualDelay, StatusAndTailSpillover)
{
    // The first repeat of the default 1002.5 ms delay falls after "Status" goes off.
    const std::size_t half = 22050;
    // The impulse at 441 returns after about 44211 samples, near 44652 in all. That is some 22600
    // samples into the second run, so 44100 samples are enough to catch it.
    const std::size_t n = 44100;
    for (bool spillover : {false, true})
    {
        auto d = makeDelay();
        d->setParameterValue(DualDelay::tailSpilloverParameter, spillover ? 1.0f : 0.0f);
        test::runStereo(*d, test::impulse(half, 441), test::impulse(half, 441));
        d->setParameterValue(DualDelay::statusParameter, 0.0f);
        // The mode has to change as soon as Status does, before another block is processed.
        EXPECT_EQ(d->getProcessingMode(), spillover ? ProcessingMode::TailOut : ProcessingMode::Bypass);
        std::vector<double> z(n, 0.0);
        const auto out = test::runStereo(*d, z, z);
        if (spillover)
        {
            EXPECT_GT(energy(out.left, 0), 0.05);
        }
        else
        {
            // Compared with exact zero because the input is silent too, so even a faint leftover
            // from the line would show.
            EXPECT_EQ(energy(out.left, 0), 0.0);
            // Back on: a cut tail stays cut.
            d->setParameterValue(DualDelay::statusParameter, 1.0f);
            // Plays another full second, which would expose repeats that were merely muted while
            // Status was off and still sat in the line.
            const auto again = test::runStereo(*d, z, z);
            EXPECT_EQ(energy(again.left, 0) + energy(again.right, 0), 0.0);
        }
    }
}

TEST(DualDelay, ForcedBypassAlwaysCutsTheTail)
{
    auto d = makeDelay();
    d->setParameterValue(DualDelay::tailSpilloverParameter, 1.0f);
    const std::size_t n = 44100;
    test::runStereo(*d, test::impulse(n / 2), test::impulse(n / 2));
    d->setParameterValue(DualDelay::statusParameter, 0.0f);
    // No audio runs between the two forced modes, so the cut can't depend on a block being
    // processed in bypass. Spillover is on here, and a forced bypass must override it.
    d->setForcedProcessingMode(ProcessingMode::Bypass, false);
    d->setForcedProcessingMode(ProcessingMode::Process, false);
    d->setParameterValue(DualDelay::statusParameter, 1.0f);
    std::vector<double> z(n, 0.0);
    const auto out = test::runStereo(*d, z, z);
    EXPECT_EQ(energy(out.left, 0) + energy(out.right, 0), 0.0);
}

TEST(DualDelay, ModelSwitchKeepsRingingRepeats)
{
    auto d = makeDelay();
    d->setParameterValue(DualDelay::delayTimeAParameter, 0.0f);
    d->setParameterValue(DualDelay::delayTimeBParameter, 0.0f);
    // At 5 ms a repeat comes about every 221 samples, so the first run covers roughly nine of them
    // at a feedback of 0.5 * 0.75 = 0.375. What still rings is faint, hence the low threshold
    // below.
    const std::size_t n = 2000;
    test::runStereo(*d, test::impulse(n), test::impulse(n));
    d->setMetadataValue(String("Model"), Variant(String("Digital")));
    std::vector<double> z(n, 0.0);
    const auto out = test::runStereo(*d, z, z);
    EXPECT_GT(energy(out.left, 0), 1e-8);
}

TEST(DualDelay, CopyBetweenInstancesAtDifferentRatesStaysInsideTheLines)
{
    auto a = makeDelay(96000.0f);
    auto b = makeDelay(44100.0f);
    const std::size_t n = 9600;
    test::runStereo(*a, test::impulse(n), test::impulse(n));
    // Copies go both ways between a 96 kHz and a 44.1 kHz instance, whose lines need different
    // lengths for the same time. A copied position or delay has to fit the receiver's own line.
    b->copyStateFrom(*a);
    b->copyStateForCrossfade(*a);
    a->copyStateFrom(*b);
    std::vector<double> z(n, 0.0);
    const auto out = test::runStereo(*b, z, z);
    for (double v : out.left)
        ASSERT_TRUE(std::isfinite(v));
}
} // namespace
} // namespace Corvane
