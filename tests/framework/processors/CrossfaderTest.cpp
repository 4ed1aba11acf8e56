/*
 * Exercises a wrapper that hides parameter jumps by running two instances of a processor and
 * fading between them. A change to a registered parameter waits in a slot until the next processed
 * block, which hands it to the standby instance and starts a fade; other parameters reach both
 * instances at once. When the fade has run its length the instances swap roles, and the former
 * active one is reset and brought up to date. Changes that arrive during a fade wait for the first
 * block after it. The tests therefore count in blocks of 64 frames, seven of which cover the
 * default fade of 441.
 */
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"
#include "framework/processors/TestModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace Corvane
{
namespace
{
using testing::GainModel;
using Crossfader = SpecializedAudioProcessorCrossfader<double>;

constexpr double pi = 3.14159265358979323846;

// Rebuilding inside a test replaces the fader and both its instances, which gives a fresh start
// for comparisons.
struct CrossfaderFixture : ::testing::Test
{
    // 10 ms at 44.1 kHz: 441 frames.
    void build(float milliseconds = 10.0f, int curve = 0, float rate = 44100.0f)
    {
        fader = std::make_unique<Crossfader>(std::make_unique<GainModel>(1, 1, 1, rate),
                                             std::make_unique<GainModel>(2, 1, 1, rate), milliseconds, curve);
        // Only gain and offset are registered; tone is left out so that tests can show the
        // immediate path.
        fader->addCrossfadedParameter(GainModel::gain);
        fader->addCrossfadedParameter(GainModel::offset);
        fader->setBlockSize(64);
    }

    // Roles swap at the end of a fade, so these must be called again after processing. A reference
    // kept from earlier follows the instance, not the role. The cast is valid because build
    // creates nothing but GainModel instances.
    GainModel& active() { return static_cast<GainModel&>(fader->getActiveProcessor()); }
    GainModel& standby() { return static_cast<GainModel&>(fader->getStandbyProcessor()); }

    // Feeds a constant signal and drops the output; it serves to advance the fade and the
    // instances' state.
    void run(int blocks, double value = 1.0)
    {
        std::vector<double> in(64, value);
        std::vector<double> out(64);
        for (int b = 0; b < blocks; ++b)
            fader->processMono(in.data(), out.data(), 64);
    }

    std::unique_ptr<Crossfader> fader;
};

TEST(CrossfaderLength, FollowsDurationAndRate)
{
    struct Case
    {
        float milliseconds;
        float rate;
        int length;
        float newRate;
        int newLength;
    };
    // The length is milliseconds x rate / 1000, for example 400 x 44.1 = 17640. A rate change
    // scales it by the ratio of the rates and rounds up, so one frame becomes 1.09 and then 2.
    const Case cases[] = {
        { 400.0f, 44100.0f, 17640, 88200.0f, 35280 },
        { 100.0f, 48000.0f, 4800, 96000.0f, 9600 },
        { 200.0f, 44100.0f, 8820, 48000.0f, 9600 },
        { 0.0f, 44100.0f, 1, 48000.0f, 2 }, // a zero duration is clamped to one frame, then rescaled
    };
    for (const auto& c : cases)
    {
        Crossfader fader(std::make_unique<GainModel>(1, 1, 1, c.rate), std::make_unique<GainModel>(2, 1, 1, c.rate),
                         c.milliseconds, 0);
        EXPECT_EQ(fader.getFadeLength(), c.length) << c.milliseconds << " ms";
        // The new rate has to reach both instances, or the one fading in would run at the old
        // rate.
        fader.setSampleRate(c.newRate);
        EXPECT_EQ(fader.getFadeLength(), c.newLength) << c.milliseconds << " ms";
        EXPECT_EQ(fader.getActiveProcessor().getSampleRate(), c.newRate);
        EXPECT_EQ(fader.getStandbyProcessor().getSampleRate(), c.newRate);
    }
}

TEST_F(CrossfaderFixture, ConstructionCopiesTheFirstInstancesDeclarationsAndAppliesThemToBoth)
{
    build();
    EXPECT_EQ(fader->getNumParameters(), 4);
    EXPECT_EQ(fader->getParameterName(GainModel::gain), String("Gain"));
    EXPECT_EQ(fader->getParameterDefaultValue(GainModel::gain), 0.25f);
    EXPECT_TRUE(fader->getProgram().hasMetadata("Voicing"));
    // The default of 0.25 corresponds to a gain of 1.0. The same scale holds throughout: 0.5 gives
    // 2 and 0.75 gives 3.
    EXPECT_EQ(active().currentGain, 1.0);
    EXPECT_EQ(standby().currentGain, 1.0);
    EXPECT_EQ(fader->getNumInputs(), 1);
    EXPECT_EQ(fader->getNumOutputs(), 1);
}

TEST_F(CrossfaderFixture, RegisteringTwiceKeepsOneSlot)
{
    build();
    // build has already registered gain, so the count stays at two: gain and offset.
    fader->addCrossfadedParameter(GainModel::gain);
    EXPECT_EQ(fader->getNumCrossfadedParameters(), 2);
}

TEST_F(CrossfaderFixture, ValueEqualToTheActiveOneStartsNoFade)
{
    build();
    // 0.25 is the default that both instances already use.
    fader->setParameterValue(GainModel::gain, 0.25f);
    // Slots are looked at when a block is processed, so a block must run before the absence of a
    // fade means anything.
    run(1);
    EXPECT_FALSE(fader->isCrossfading());
}

TEST_F(CrossfaderFixture, UnregisteredParameterReachesBothInstancesAtOnce)
{
    build();
    // No block has run when the two checks below are made; the value is passed on inside the
    // setter.
    fader->setParameterValue(GainModel::tone, 0.9f);
    EXPECT_FLOAT_EQ(active().currentTone, 0.9f);
    EXPECT_FLOAT_EQ(standby().currentTone, 0.9f);
    run(1);
    EXPECT_FALSE(fader->isCrossfading());
}

TEST_F(CrossfaderFixture, RegisteredParameterWaitsForTheNextBlock)
{
    build();
    fader->setParameterValue(GainModel::gain, 0.5f);
    // The wrapper reports the new value at once, while both instances keep sounding with the old
    // one until a block picks it up.
    EXPECT_EQ(active().currentGain, 1.0);
    EXPECT_EQ(standby().currentGain, 1.0);
    EXPECT_EQ(fader->getParameterValue(GainModel::gain), 0.5f);
    run(1);
    EXPECT_TRUE(fader->isCrossfading());
    // Only the standby takes the new value; the active instance keeps its gain so that there is
    // something to fade from.
    EXPECT_EQ(standby().currentGain, 2.0);
    EXPECT_EQ(active().currentGain, 1.0);
}

TEST_F(CrossfaderFixture, ChangesBeforeOneBlockShareOneFade)
{
    build();
    fader->setParameterValue(GainModel::gain, 0.5f);
    fader->setParameterValue(GainModel::offset, 0.1f);
    // Both waiting values are handed over together at the start of one fade, not in two fades
    // after each other.
    run(1);
    EXPECT_EQ(standby().currentGain, 2.0);
    EXPECT_FLOAT_EQ(standby().currentOffset, 0.1f);
    run(6); // 7 x 64 = 448 >= 441: the fade has ended
    EXPECT_FALSE(fader->isCrossfading());
    // After the swap active() returns the instance that was the standby, hence the new values.
    EXPECT_EQ(active().currentGain, 2.0);
    EXPECT_FLOAT_EQ(active().currentOffset, 0.1f);
}

TEST_F(CrossfaderFixture, ValuesPublishedDuringAFadeWaitAndOnlyTheLatestIsApplied)
{
    build();
    fader->setParameterValue(GainModel::gain, 0.5f);
    run(1);
    // The second value overwrites the first in the slot, so 0.6 is lost on purpose.
    fader->setParameterValue(GainModel::gain, 0.6f);
    fader->setParameterValue(GainModel::gain, 0.75f);
    run(6);
    EXPECT_FALSE(fader->isCrossfading());
    // The fade ended on the value it was started with; what arrived meanwhile has not touched it.
    EXPECT_EQ(active().currentGain, 2.0);
    run(1); // the first block after the fade takes the waiting value
    EXPECT_TRUE(fader->isCrossfading());
    EXPECT_EQ(standby().currentGain, 3.0);
    // Searches an instance's log of received changes, since the current gain alone could not show
    // that 0.6 was applied briefly and then replaced.
    const auto hasValue = [](const GainModel& m, float v) {
        return std::any_of(m.changeLog.begin(), m.changeLog.end(),
                           [v](const GainModel::Change& c) { return c.index == GainModel::gain && c.value == v; });
    };
    EXPECT_FALSE(hasValue(active(), 0.6f));
    EXPECT_FALSE(hasValue(standby(), 0.6f));
}

TEST_F(CrossfaderFixture, AfterAFadeTheFormerActiveInstanceIsResetAndInStep)
{
    build();
    // Builds up a state of 2 x 64 = 128, so that the zero checked later can only come from a
    // reset.
    run(2);
    // Held by reference to recognise the same object after the roles have changed.
    GainModel& before = active();
    const int resets = before.resets;
    fader->setParameterValue(GainModel::gain, 0.5f);
    run(7);
    EXPECT_FALSE(fader->isCrossfading());
    EXPECT_NE(&active(), &before);
    EXPECT_EQ(&standby(), &before);
    // Exactly one reset per completed fade.
    EXPECT_EQ(before.resets, resets + 1);
    EXPECT_EQ(before.state, 0.0);
    // The retired instance also receives the new value; otherwise the next fade would start from a
    // standby with outdated parameters.
    EXPECT_EQ(before.currentGain, 2.0);
    EXPECT_EQ(before.getParameterValue(GainModel::gain), active().getParameterValue(GainModel::gain));
}

TEST_F(CrossfaderFixture, CopyStateOnFadeContinuesFromTheActiveInstance)
{
    build();
    // The copy takes place when a fade starts, so the switch has to be set before the block that
    // starts it.
    fader->copyStateOnFade = true;
    run(3, 0.5); // active state: 3 x 64 x 0.5 = 96
    // Outside a fade only the active instance runs.
    EXPECT_EQ(standby().state, 0.0);
    fader->setParameterValue(GainModel::gain, 0.5f);
    std::vector<double> in(64, 0.5);
    std::vector<double> out(64);
    fader->processMono(in.data(), out.data(), 64);
    // Copied at the fade start, then both ran the same block.
    EXPECT_EQ(standby().state, 96.0 + 32.0);
    EXPECT_EQ(active().state, 96.0 + 32.0);
}

TEST_F(CrossfaderFixture, WithoutStateCopyTheStandbyStartsFromItsOwnState)
{
    build();
    run(3, 0.5);
    fader->setParameterValue(GainModel::gain, 0.5f);
    run(1, 0.5);
    // Only the fade's first block has reached the standby: 64 x 0.5 = 32, without the 96 gathered
    // by the active instance.
    EXPECT_EQ(standby().state, 32.0);
}

// The fade from gain g1 to g2 over L frames, computed here sample by sample.
double expectedFade(double x, double g1, double g2, int k, int length)
{
    // Frame 0 is still entirely the old gain, and from frame L on the ratio is held at 1.
    const double a = std::min(1.0, static_cast<double>(k) / length);
    return a * g2 * x + (1.0 - a) * g1 * x;
}

TEST_F(CrossfaderFixture, ReachesTheNewInstanceInTheFadeTimeWithoutAJump)
{
    build(10.0f, 0); // 441 frames, linear
    const int length = fader->getFadeLength();
    // 768 frames: one block before the change and 704 after it, enough for the whole fade and some
    // settled signal.
    const int blocks = 12;
    std::vector<double> input(64 * blocks);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = 0.8 * std::sin(2.0 * pi * 220.0 * static_cast<double>(i) / 44100.0);

    std::vector<double> output(input.size());
    fader->processMono(input.data(), output.data(), 64); // one block at gain 1
    fader->setParameterValue(GainModel::gain, 0.75f);     // gain 3
    for (int b = 1; b < blocks; ++b)
        fader->processMono(input.data() + 64 * b, output.data() + 64 * b, 64);

    double largestStep = 0.0;
    double largestInputStep = 0.0;
    for (std::size_t i = 1; i < input.size(); ++i)
    {
        // Jumps between neighbouring samples are measured across block borders too, where a badly
        // timed swap would show.
        largestStep = std::max(largestStep, std::abs(output[i] - output[i - 1]));
        largestInputStep = std::max(largestInputStep, std::abs(input[i] - input[i - 1]));
    }
    // k counts from the start of the fade, which is the block after the change, at frame 64.
    for (int k = 0; k < static_cast<int>(input.size()) - 64; ++k)
    {
        const auto i = static_cast<std::size_t>(k + 64);
        ASSERT_NEAR(output[i], expectedFade(input[i], 1.0, 3.0, k, length), 1e-12) << k;
    }
    // The new gain is in force from the fade length on.
    const auto settled = static_cast<std::size_t>(64 + length);
    EXPECT_NEAR(output[settled], 3.0 * input[settled], 1e-12);
    // No step beyond what the loudest gain makes of the input's own step plus the fade's slope.
    const double bound = 3.0 * largestInputStep + (3.0 - 1.0) * 0.8 / length;
    // The fade adds at most 2 x 0.8 / 441, about 0.0036 per frame, to the scaled input step. The
    // tiny factor only absorbs rounding.
    EXPECT_LE(largestStep, bound * (1.0 + 1e-9));
}

TEST_F(CrossfaderFixture, CurveSevenStopsShortOfTheFullGainAndTheSwapCompletesIt)
{
    // 44.1 frames round up to 45, so the fade ends inside the first block of 64, and the remaining
    // frames are still mixed with the held gain.
    build(1.0f, 7); // 45 frames
    fader->setParameterValue(GainModel::gain, 0.5f); // gain 1 to 2
    std::vector<double> in(64, 1.0);
    std::vector<double> out(64);
    fader->processMono(in.data(), out.data(), 64);
    // Past the fade's end the stepped curve holds 17/18 (a single-precision gain).
    EXPECT_NEAR(out[63], 17.0 / 18.0 * 2.0 + 1.0 / 18.0 * 1.0, 1e-7);
    fader->processMono(in.data(), out.data(), 64);
    // From the block after the swap the new instance is heard alone, so the gain is exactly 2.
    EXPECT_EQ(out[0], 2.0);
}

TEST_F(CrossfaderFixture, InPlaceFadeMatchesSeparateBuffers)
{
    std::vector<double> input(64 * 10);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.05 * static_cast<double>(i));

    build();
    fader->setParameterValue(GainModel::gain, 0.5f);
    std::vector<double> separate(input.size());
    for (std::size_t b = 0; b < 10; ++b)
        fader->processMono(input.data() + 64 * b, separate.data() + 64 * b, 64);

    build();
    fader->setParameterValue(GainModel::gain, 0.5f);
    std::vector<double> inPlace = input;
    // Two instances need the same input, so the first output must not overwrite it before the
    // second has read it. Comparing for equality would expose any such mix-up.
    for (std::size_t b = 0; b < 10; ++b)
        fader->processMono(inPlace.data() + 64 * b, inPlace.data() + 64 * b, 64);

    EXPECT_EQ(inPlace, separate);
}

TEST_F(CrossfaderFixture, BlocksLongerThanTheBlockSizeFadeLikeTheirPieces)
{
    std::vector<double> input(600);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.03 * static_cast<double>(i));

    build(); // block size 64
    fader->setParameterValue(GainModel::gain, 0.5f);
    std::vector<double> whole(input.size());
    // Each call of 200 frames exceeds the block size of 64 and has to be split internally.
    for (std::size_t at = 0; at < 600; at += 200)
        fader->processMono(input.data() + at, whole.data() + at, 200);

    build();
    fader->setParameterValue(GainModel::gain, 0.5f);
    std::vector<double> pieces(input.size());
    // Makes the same split by hand: 64 + 64 + 64 + 8 frames per 200.
    for (std::size_t at = 0; at < 600; at += 200)
        for (std::size_t piece : { 0, 64, 128, 192 })
        {
            const int count = piece == 192 ? 8 : 64;
            fader->processMono(input.data() + at + piece, pieces.data() + at + piece, count);
        }
    EXPECT_EQ(whole, pieces);
}

// A host's stop during a fade, or with a change still queued: the instance
// restarts from what was set, as a fresh one given the same value does.
TEST_F(CrossfaderFixture, ResetEndsAFadeOrAQueuedChangeAtItsTarget)
{
    // The first pass resets in mid-fade after 3 x 64 = 192 frames; the second resets while the
    // value is still waiting in its slot.
    for (bool fadeBegun : { true, false })
    {
        build();
        fader->setParameterValue(GainModel::gain, 0.5f);
        if (fadeBegun)
        {
            run(3);
            ASSERT_EQ(fader->getFadePosition(), 192);
        }
        fader->reset();
        EXPECT_FALSE(fader->isCrossfading()) << fadeBegun;
        EXPECT_EQ(fader->getFadePosition(), 0) << fadeBegun;
        EXPECT_EQ(active().state, 0.0) << fadeBegun;
        EXPECT_EQ(standby().state, 0.0) << fadeBegun;

        // Nothing is registered here, so the value reaches both instances directly and the
        // reference plays at gain 2 from its first frame without a fade.
        Crossfader reference(std::make_unique<GainModel>(1, 1, 1, 44100.0f), std::make_unique<GainModel>(2, 1, 1, 44100.0f),
                             10.0f, 0);
        reference.setParameterValue(GainModel::gain, 0.5f);
        reference.setBlockSize(64);
        std::vector<double> in(64, 1.0), heard(64), expected(64);
        fader->processMono(in.data(), heard.data(), 64);
        reference.processMono(in.data(), expected.data(), 64);
        EXPECT_EQ(heard, expected) << fadeBegun;
        // The reset must also use up the queued change; if it stayed in the slot, this block would
        // start a fade.
        EXPECT_FALSE(fader->isCrossfading()) << fadeBegun;
    }
}

TEST_F(CrossfaderFixture, ModesLayoutsAndForwardedComponentOperationsReachBothInstances)
{
    build();
    fader->setProcessingMode(ProcessingMode::Mute);
    fader->setForcedProcessingMode(ProcessingMode::Bypass, false);
    fader->setTempo(140.0f);
    fader->addParameterFlags(GainModel::tone, 4);
    fader->setParameterDefaultValue(GainModel::tone, 0.2f);
    fader->setMetadataValue("Voicing", Variant("Bright"));
    // Both roles are checked, because a setting that reached only one instance would be lost or
    // come back at the next swap.
    for (GainModel* m : { &active(), &standby() })
    {
        EXPECT_EQ(m->getProcessingMode(), ProcessingMode::Mute);
        EXPECT_EQ(m->getForcedProcessingMode(), ProcessingMode::Bypass);
        EXPECT_EQ(m->getTempo(), 140.0f);
        // Masked, so that other flags already present on the parameter do not matter.
        EXPECT_EQ(m->getParameterFlags(GainModel::tone) & 4u, 4u);
        EXPECT_EQ(m->getParameterDefaultValue(GainModel::tone), 0.2f);
        EXPECT_EQ(m->getMetadataValue("Voicing"), Variant("Bright"));
    }
    EXPECT_EQ(fader->getLatency(), 0.0f);
}

TEST_F(CrossfaderFixture, LockedParameterNeverReachesTheSlots)
{
    build();
    fader->addParameterFlags(GainModel::gain, 4);
    // With this flag set the setter refuses the value and returns false, and the block that
    // follows finds no change to fade to.
    EXPECT_FALSE(fader->setParameterValue(GainModel::gain, 0.9f));
    run(1);
    EXPECT_FALSE(fader->isCrossfading());
}

TEST_F(CrossfaderFixture, SeveralThreadsPublishWhileTheAudioThreadFades)
{
    // At 45 frames a fade fits within one block, so swaps happen as often as possible while the
    // producers write.
    build(1.0f);
    std::atomic<bool> done { false };
    std::thread audio([&] {
        std::vector<double> in(64, 1.0);
        std::vector<double> out(64);
        while (!done.load())
        {
            fader->processMono(in.data(), out.data(), 64);
            // A failed ASSERT only returns from this lambda, so the thread can still be joined.
            for (double v : out)
                ASSERT_TRUE(std::isfinite(v));
        }
    });
    std::vector<std::thread> producers;
    // t is captured by value because the loop changes it while the thread runs. The fader outlives
    // the threads, which are joined below.
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                fader->parameterChanged(GainModel::gain, static_cast<float>((i * 3 + t) % 100) / 100.0f);
        });
    for (auto& p : producers)
        p.join();
    // Published after all producers have finished, so it is certain to be the last value. 0.875 is
    // not a multiple of 0.01 and cannot be one of theirs.
    fader->parameterChanged(GainModel::gain, 0.875f);
    done.store(true);
    // Joining first leaves this thread as the only one that processes blocks in the run below.
    audio.join();
    run(4); // ends a running fade, then fades to the value still waiting

    EXPECT_EQ(active().getParameterValue(GainModel::gain), 0.875f);
    // The standby agrees as well, since it is brought in step when the last fade ends.
    EXPECT_EQ(standby().getParameterValue(GainModel::gain), 0.875f);
}
} // namespace
} // namespace Corvane
