/*
 * Checks how the standalone holder sorts channel configurations, creates its processor, opens a
 * device and mutes the input. HolderRig builds the holder over a test device type and keeps raw
 * pointers to that type and to the processor. Tests deliver blocks with the device's play and then
 * read what the processor recorded. Where the cost per block matters, CallbackCounter wraps the
 * device's callback and adds up allocations, releases and locks.
 */
#include "TestDevice.h"
#include "TestProcessor.h"
#include "realtime/AudioThreadGuard.h"
#include "standalone/StandalonePluginHolder.h"
#include "support/FinishesWithin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace standalonetest;
using InOuts = StandalonePluginHolder::PluginInOuts;

namespace
{
// Counts what the device thread does inside each block's callback.
struct CallbackCounter
{
    // The device keeps a lambda that captures this, so the counter has to outlive the last block
    // played on that device.
    void attach(TestDevice& device)
    {
        device.aroundCallback = [this](const std::function<void()>& deliver)
        {
            // The guard starts right before the delivery and its counts are copied right after it,
            // so the adding up below is not counted.
            RealtimeTest::AudioThreadGuard guard;
            deliver();
            const RealtimeTest::AudioThreadCounts c = guard.counts();
            counts.allocations += c.allocations;
            counts.releases += c.releases;
            counts.locks += c.locks;
            ++blocks;
        };
    }
    RealtimeTest::AudioThreadCounts counts;
    int blocks = 0;
};

juce::Array<InOuts> configs(std::initializer_list<InOuts> list)
{
    juce::Array<InOuts> result;
    for (const InOuts& c : list)
        result.add(c);
    return result;
}

// Sorting makes { 1, 1 } the first entry and so the default, which is why the rig opens one input
// and one output unless a test says otherwise.
const juce::Array<InOuts> programConfigurations = configs({ { 2, 2 }, { 1, 2 }, { 1, 1 } });

struct HolderRig
{
    explicit HolderRig(juce::PropertySet* settings = nullptr,
                       juce::Array<InOuts> configurations = programConfigurations,
                       DeviceShape shape = {})
    {
        auto type = std::make_unique<TestDeviceType>(std::move(shape));
        // Taken before the unique_ptr is moved into the holder, since type is null afterwards.
        deviceType = type.get();
        // The factory writes the rig's processor member through this, so the rig must stay at its
        // address while the holder can call it.
        holder = std::make_unique<StandalonePluginHolder>(settings, false, juce::String(), nullptr, configurations, false,
                                                          [this]
                                                          {
                                                              processor = new RecordingProcessor();
                                                              return processor;
                                                          },
                                                          std::move(type));
    }

    // Needs a device to have been created: last is dereferenced without a check, so tests with no
    // device present must not call this.
    TestDevice& device() { return *deviceType->last; }

    // Member order matters. Members are destroyed in reverse, so the holder goes first, while JUCE
    // is still running.
    juce::ScopedJuceInitialiser_GUI juce;
    TestDeviceType* deviceType = nullptr;
    RecordingProcessor* processor = nullptr;
    std::unique_ptr<StandalonePluginHolder> holder;
};

// Builds a complete rig per call and returns plain pairs, which compare with == and print readably
// when a test fails.
std::vector<std::pair<int, int>> sorted(std::initializer_list<InOuts> given)
{
    HolderRig rig(nullptr, configs(given));
    std::vector<std::pair<int, int>> result;
    for (const InOuts& c : rig.holder->getChannelConfigurations())
        result.emplace_back(c.numIns, c.numOuts);
    return result;
}
} // namespace

TEST(StandaloneHolder, SortsItsChannelConfigurationsByInputsThenOutputs)
{
    std::array<InOuts, 3> program { { { 2, 2 }, { 1, 2 }, { 1, 1 } } };
    // next_permutation visits all 3! = 6 orders only when it starts from the lowest, hence the
    // sort. The key puts inputs before outputs, { 1, 2 } becoming 12 and { 2, 2 } becoming 22, and
    // holds for fewer than ten outputs.
    std::sort(program.begin(), program.end(), [](InOuts a, InOuts b) { return a.numIns * 10 + a.numOuts < b.numIns * 10 + b.numOuts; });
    const std::vector<std::pair<int, int>> expected { { 1, 1 }, { 1, 2 }, { 2, 2 } };
    do
    {
        EXPECT_EQ(sorted({ program[0], program[1], program[2] }), expected);
    } while (std::next_permutation(program.begin(), program.end(),
                                   [](InOuts a, InOuts b) { return a.numIns * 10 + a.numOuts < b.numIns * 10 + b.numOuts; }));

    // With equal inputs the outputs decide, and zero outputs come first.
    EXPECT_EQ(sorted({ { 2, 1 }, { 2, 0 } }), (std::vector<std::pair<int, int>> { { 2, 0 }, { 2, 1 } }));
}

TEST(StandaloneHolder, WithoutConfigurationsTakesTheProcessorsBuses)
{
    HolderRig rig(nullptr, {});
    EXPECT_TRUE(rig.holder->getChannelConfigurations().isEmpty());
    EXPECT_TRUE(rig.holder->processorHasPotentialFeedbackLoop);
    // Stereo main buses: the device opens two inputs.
    EXPECT_EQ(rig.device().getActiveInputChannels().countNumberOfSetBits(), 2);
}

TEST(StandaloneHolder, CreatesTheProcessorAsTheStandaloneProgramDoes)
{
    HolderRig rig;
    juce::AudioProcessor& p = *rig.holder->getProcessor();
    EXPECT_EQ(p.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    // Index 1 is the second input bus; the main input is index 0.
    EXPECT_FALSE(p.getBus(true, 1)->isEnabled());
    EXPECT_TRUE(rig.holder->processorHasPotentialFeedbackLoop);

    // No settings: the default configuration's one input and one output, muted.
    ASSERT_NE(rig.deviceType->last, nullptr);
    EXPECT_EQ(rig.device().getActiveInputChannels().countNumberOfSetBits(), 1);
    EXPECT_EQ(rig.device().getActiveOutputChannels().countNumberOfSetBits(), 1);
    EXPECT_TRUE(static_cast<bool>(rig.holder->shouldMuteInput.getValue()));
}

TEST(StandaloneHolder, WithoutASoundCardRunsSilentlyAtTheStandaloneRate)
{
    DeviceShape none;
    none.present = false;
    HolderRig rig(nullptr, programConfigurations, none);
    EXPECT_EQ(rig.holder->getDeviceManager().getCurrentAudioDevice(), nullptr);
    // No device has prepared it: the rate and block size the holder set stay.
    EXPECT_DOUBLE_EQ(rig.processor->getSampleRate(), 44100.0);
    EXPECT_EQ(rig.processor->getBlockSize(), 512);
    EXPECT_EQ(rig.holder->getSilentInputSamples(), 0);
}

TEST(StandaloneHolder, AFactoryWithoutProcessorLeavesTheHolderWorking)
{
    juce::ScopedJuceInitialiser_GUI juce;
    StandalonePluginHolder holder(nullptr, false, {}, nullptr, configs({ { 1, 1 } }), false, [] { return nullptr; },
                                  std::make_unique<TestDeviceType>());
    EXPECT_EQ(holder.getProcessor(), nullptr);
    // Neither call returns anything to compare; the check is that both come back with no processor
    // there.
    holder.savePluginState();
    holder.reloadPluginState();
}

TEST(StandaloneHolder, MutedInputReachesTheProcessorAsSilence)
{
    HolderRig rig;
    rig.device().play(4, 256);
    // Without this, a peak of zero would also be found if no block had arrived at all.
    EXPECT_GT(rig.processor->blocks.load(), 0);
    EXPECT_EQ(rig.processor->inputPeak.load(), 0.0f);

    rig.holder->shouldMuteInput = false;
    rig.device().play(2, 256);
    // The expected values fit an input that counts up from 1 with each call of play: the first
    // block carries 1 to 256 and the second 257 to 512. The peak is then 512, and the first sample
    // of the last block 257.
    EXPECT_EQ(rig.processor->inputPeak.load(), 512.0f);
    EXPECT_EQ(rig.processor->firstSample.load(), 257.0f);
}

TEST(StandaloneHolder, SilentInputHoldsTheLargestBlockTheDeviceOffers)
{
    DeviceShape shape;
    shape.bufferSize = 128;
    // The device runs at 128 frames but could switch to 1024, so the silent input must already
    // have 1024.
    shape.bufferSizes = { 64, 128, 1024 };
    juce::PropertySet settings;
    settings.setValue("shouldMuteInput", true);
    HolderRig rig(&settings, configs({ { 2, 2 } }), shape);
    EXPECT_EQ(rig.holder->getSilentInputChannels(), 2);
    EXPECT_EQ(rig.holder->getSilentInputSamples(), 1024);
}

TEST(StandaloneHolder, BlocksLargerThanAnnouncedNeverReadPastTheSilentInput)
{
    // The device announces 256 frames and then delivers 2 and 8 times that:
    // muted, those blocks reach the processor without input, never with
    // pointers into a buffer that is too short (AddressSanitizer checks it).
    for (int factor : { 2, 8 })
    {
        HolderRig rig;
        // Counting from here leaves out blocks that may have reached the processor while the rig
        // was set up.
        const int before = rig.processor->blocks.load();
        rig.device().play(3, 256 * factor);
        EXPECT_EQ(rig.processor->blocks.load() - before, 3) << factor;
        EXPECT_EQ(rig.processor->inputPeak.load(), 0.0f) << factor;
    }
}

TEST(StandaloneHolder, TogglingTheMuteWhileAudioRunsIsSafe)
{
    // Shared with the audio side, which outlives the test should it never end.
    auto rig = std::make_shared<HolderRig>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const int before = rig->processor->blocks.load();
    std::thread toggler(
        [rig, stop]
        {
            // Matches the holder's muted start, so the first pass of the loop really changes the
            // value.
            bool muted = true;
            while (! stop->load())
            {
                muted = ! muted;
                rig->holder->shouldMuteInput = muted;
                std::this_thread::yield();
            }
        });
    // The time limit turns a deadlock into a failure instead of a hang. The check must not end the
    // test: returning with the toggler still joinable would terminate the program.
    EXPECT_TRUE(Corvane::test::finishesWithin(std::chrono::seconds(30), [rig] { rig->device().play(400, 64); }));
    // Must come before the join, which would otherwise wait for a loop that never ends.
    stop->store(true);
    toggler.join();
    // Muted or not, every block reaches the processor.
    EXPECT_EQ(rig->processor->blocks.load() - before, 400);
}

TEST(StandaloneHolder, TheDeviceCallbackAddsNoAllocationOrLockToTheManagerAndThePlayer)
{
    // Without an active guard the counts would say nothing about the callback.
    if (! RealtimeTest::AudioThreadGuard::isActive())
        GTEST_SKIP() << "a sanitizer owns the allocator";

    // The same processor on a bare device manager and player: what JUCE's
    // own path costs per block.
    RealtimeTest::AudioThreadCounts bare;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::AudioDeviceManager manager;
        auto type = std::make_unique<TestDeviceType>();
        TestDeviceType* t = type.get();
        manager.addAudioDeviceType(std::move(type));
        manager.initialise(1, 1, nullptr, true);
        RecordingProcessor processor;
        juce::AudioProcessorPlayer player;
        player.setProcessor(&processor);
        manager.addAudioCallback(&player);
        CallbackCounter counter;
        counter.attach(*t->last);
        t->last->play(9, 256);
        bare = counter.counts;
        // The player leaves the manager before it loses its processor, so no callback can reach it
        // while it is being taken apart.
        manager.removeAudioCallback(&player);
        player.setProcessor(nullptr);
    }

    HolderRig rig;
    CallbackCounter counter;
    counter.attach(rig.device());
    for (bool muted : { true, false })
    {
        rig.holder->shouldMuteInput = muted;
        rig.device().play(9, 256);
    }
    ASSERT_EQ(counter.blocks, 16);
    EXPECT_EQ(bare.allocations, 0u);
    EXPECT_EQ(counter.counts.allocations, 0u);
    EXPECT_EQ(counter.counts.releases, 0u);
    // The rig plays the bare path's nine blocks twice, once muted and once not. Exactly twice the
    // bare locks therefore means that the holder adds none in either state.
    EXPECT_EQ(counter.counts.locks, 2 * bare.locks);
}
