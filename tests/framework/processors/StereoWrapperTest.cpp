/*
 * Checks a wrapper that makes a stereo processor out of two mono instances, the left for channel 0
 * and the right for channel 1. Parameters, processing modes and resets go through the wrapper to
 * both instances, and the tests look at the instances directly to see what arrived. The mono-input
 * flag decides whether one-to-two layouts are supported. The synchronized variant adds a lock, so
 * that parameter changes and blocks from different threads exclude each other.
 */
#include "framework/processors/SynchronizedSpecializedAudioProcessorStereoWrapper.h"
#include "framework/processors/TestModels.h"

#include <gtest/gtest.h>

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
using Wrapper = SpecializedAudioProcessorStereoWrapper<double>;
using SynchronizedWrapper = SynchronizedSpecializedAudioProcessorStereoWrapper<double>;

// Builds a left model with id 1 and a right one with id 2. Both write to the same log when one is
// given, so the log shows which instance ran and in what order. The wrapper owns the models; the
// log stays with the caller and must outlive it.
template <typename W = Wrapper>
std::unique_ptr<W> makeWrapper(bool monoInput, std::vector<int>* log = nullptr)
{
    return std::make_unique<W>(std::make_unique<GainModel>(1, 1, 1, 44100.0f, log),
                               std::make_unique<GainModel>(2, 1, 1, 44100.0f, log), monoInput);
}

// The static_cast is unchecked. It holds because the wrappers in these tests are built from
// GainModel or classes derived from it.
GainModel& left(Wrapper& w)
{
    return static_cast<GainModel&>(w.getLeftProcessor());
}

GainModel& right(Wrapper& w)
{
    return static_cast<GainModel&>(w.getRightProcessor());
}

TEST(StereoWrapper, MonoInputFlagDecidesTheOneToTwoLayouts)
{
    // Indexed by layout number. The rows differ at 1 and 2, the one-to-two layouts, and 5 lies
    // just past the last valid layout.
    const bool withoutMono[5] = { true, false, false, true, true };
    const bool withMono[5] = { true, true, true, true, true };
    auto off = makeWrapper(false);
    auto on = makeWrapper(true);
    for (int layout = 0; layout < 5; ++layout)
    {
        EXPECT_EQ(off->isChannelLayoutSupported(layout), withoutMono[layout]) << layout;
        EXPECT_EQ(on->isChannelLayoutSupported(layout), withMono[layout]) << layout;
    }
    EXPECT_FALSE(on->isChannelLayoutSupported(5));
}

TEST(StereoWrapper, EachInstanceRunsItsOwnChannel)
{
    std::vector<int> log;
    auto w = makeWrapper(true, &log);
    w->setBlockSize(32);
    w->setParameterValue(GainModel::gain, 0.5f); // both instances: gain 2
    std::vector<double> in0(32, 1.0);
    std::vector<double> in1(32, -0.5);
    std::vector<double> out0(32);
    std::vector<double> out1(32);
    w->processStereo(in0.data(), in1.data(), out0.data(), out1.data(), 32);
    EXPECT_EQ(out0, std::vector<double>(32, 2.0));
    EXPECT_EQ(out1, std::vector<double>(32, -1.0));
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));

    log.clear();
    w->processDualMono(in0.data(), in1.data(), out0.data(), out1.data(), 32);
    EXPECT_EQ(out1, std::vector<double>(32, -1.0));
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));

    log.clear();
    // out1 still holds -1.0 from the call before; clearing it shows that the 2.0 comes from this
    // one.
    std::fill(out1.begin(), out1.end(), 0.0);
    w->processMonoToDualMono(in0.data(), out0.data(), out1.data(), 32);
    EXPECT_EQ(out1, std::vector<double>(32, 2.0));
    // Both channels would be equal, so one run is enough and its result serves both outputs.
    EXPECT_EQ(log, (std::vector<int> { 1 })); // the left instance alone
}

TEST(StereoWrapper, MonoToStereoInPlaceGivesTheRightInstanceTheUntouchedInput)
{
    auto w = makeWrapper(true);
    w->setBlockSize(64);
    // Sets the field directly instead of the parameter, because a parameter change through the
    // wrapper would reach both instances.
    right(*w).currentGain = -1.0; // tell the two outputs apart
    std::vector<double> buffer(64);
    for (int i = 0; i < 64; ++i)
        buffer[static_cast<std::size_t>(i)] = 0.01 * i;
    const auto input = buffer;
    std::vector<double> out1(64);
    // The input buffer is also the left output. The left instance has gain 1, so the buffer keeps
    // its values, and the right output is their negative.
    w->processMonoToStereo(buffer.data(), buffer.data(), out1.data(), 64);
    for (std::size_t i = 0; i < 64; ++i)
    {
        EXPECT_EQ(buffer[i], input[i]);
        EXPECT_EQ(out1[i], -input[i]);
    }
}

TEST(StereoWrapper, MonoToStereoBeyondTheCopyCapacityStaysCorrect)
{
    // Without the mono-input flag the copy stays at 512 frames.
    auto w = makeWrapper(false);
    w->setBlockSize(2000);
    std::vector<double> in(2000);
    // A signal that changes from sample to sample reveals a piece that is repeated, skipped or out
    // of place; a constant would hide it.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.01 * static_cast<double>(i));
    std::vector<double> out0(2000);
    std::vector<double> out1(2000);
    w->processMonoToStereo(in.data(), out0.data(), out1.data(), 2000);
    EXPECT_EQ(out0, in);
    EXPECT_EQ(out1, in);
}

TEST(StereoWrapper, ParameterChangesReachLeftThenRightButFlagsStay)
{
    std::vector<int> order;
    // Notes its id for each tone change, after the base class has stored the value. While the
    // GainModel constructor runs, virtual calls still go to GainModel's version, so this override
    // does not use the order reference before it is bound.
    struct Recorder : GainModel
    {
        Recorder(int id, std::vector<int>& o) : GainModel(id), order(o) {}
        void parameterChanged(int index, float value) override
        {
            GainModel::parameterChanged(index, value);
            if (index == GainModel::tone)
                order.push_back(id);
        }
        std::vector<int>& order;
    };
    Wrapper w(std::make_unique<Recorder>(1, order), std::make_unique<Recorder>(2, order), true);
    // Drops whatever the construction of the wrapper recorded, so that one change is measured
    // alone.
    order.clear();
    w.setParameterValue(GainModel::tone, 0.7f);
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
    EXPECT_FLOAT_EQ(left(w).currentTone, 0.7f);
    EXPECT_FLOAT_EQ(right(w).currentTone, 0.7f);

    w.addParameterFlags(GainModel::tone, 4);
    EXPECT_EQ(w.getParameterFlags(GainModel::tone) & 4u, 4u);
    // Values are passed on to the instances, but a flag belongs to the wrapper's own parameter.
    EXPECT_EQ(left(w).getParameterFlags(GainModel::tone), 0u);
    EXPECT_EQ(right(w).getParameterFlags(GainModel::tone), 0u);
}

TEST(StereoWrapper, ConstructionTakesTheLeftInstancesSetUp)
{
    auto leftModel = std::make_unique<GainModel>(1);
    leftModel->setProcessingMode(ProcessingMode::Mute);
    leftModel->setForcedProcessingMode(ProcessingMode::Bypass, true);
    leftModel->latency = 12.0f;
    // After the move leftModel is null; from here on the model is reached through left(w).
    Wrapper w(std::move(leftModel), std::make_unique<GainModel>(2), false);
    EXPECT_EQ(w.getProcessingMode(), ProcessingMode::Mute);
    EXPECT_EQ(w.getForcedProcessingMode(), ProcessingMode::Bypass);
    // Only the left model was given the forced bypass, so the right one can have it only from the
    // wrapper.
    EXPECT_EQ(right(w).getForcedProcessingMode(), ProcessingMode::Bypass);
    w.setForcedProcessingMode(ProcessingMode::Process, true);
    EXPECT_EQ(w.getNumParameters(), 4);
    EXPECT_EQ(w.getNumInputs(), 2);
    EXPECT_EQ(w.getNumOutputs(), 2);

    w.setProcessingMode(ProcessingMode::Process);
    EXPECT_EQ(w.getLatency(), 12.0f);

    // Changes the left instance behind the wrapper's back. refreshProcessingMode() then takes over
    // that mode and hands it to the right instance as well.
    left(w).setProcessingMode(ProcessingMode::Bypass);
    w.refreshProcessingMode();
    EXPECT_EQ(w.getProcessingMode(), ProcessingMode::Bypass);
    EXPECT_EQ(right(w).getProcessingMode(), ProcessingMode::Bypass);
}

TEST(SynchronizedStereoWrapper, DualMonoTakesTheLockTwiceWithoutDeadlock)
{
    auto w = makeWrapper<SynchronizedWrapper>(false);
    w->setBlockSize(16);
    std::vector<double> in(16, 1.0);
    std::vector<double> out0(16);
    std::vector<double> out1(16);
    w->processDualMono(in.data(), in.data(), out0.data(), out1.data(), 16);
    // Getting here at all shows that the lock was released between the two channels or can be
    // taken again; the values confirm that both ran with gain 1.
    EXPECT_EQ(out1, std::vector<double>(16, 1.0));
}

// A model that notes when its gain changes while one of its blocks runs.
struct Watched : GainModel
{
    Watched(int id, std::atomic<bool>& flag) : GainModel(id), torn(flag) {}
    using GainModel::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override
    {
        const double gainAtStart = currentGain;
        for (int i = 0; i < frames; ++i)
            output[i] = gainAtStart * input[i];
        // Gives the changer thread a chance to run between the last sample and the second look at
        // the gain, which makes a missing lock more likely to show.
        std::this_thread::yield();
        if (currentGain != gainAtStart)
            torn.store(true);
    }
    std::atomic<bool>& torn;
};

TEST(SynchronizedStereoWrapper, ParameterChangesNeverRunInsideABlock)
{
    std::atomic<bool> torn { false };
    // The flag is declared before the wrapper because the models hold a reference to it.
    SynchronizedWrapper w(std::make_unique<Watched>(1, torn), std::make_unique<Watched>(2, torn), false);
    w.setBlockSize(64);
    std::atomic<bool> stop { false };
    std::thread changer([&] {
        for (int i = 0; i < 3000; ++i)
        {
            // The values run from 0 to 0.9, so the models' gain steps between 0 and 3.6. A reset
            // joins in at each hundredth round, 30 times in total.
            w.setParameterValue(GainModel::gain, (i % 10) / 10.0f);
            if (i % 100 == 0)
                w.reset();
        }
        // The changer sets the pace: the processing loop below runs until its 3000 changes are
        // done.
        stop.store(true);
    });
    std::vector<double> in(64, 1.0);
    std::vector<double> out0(64);
    std::vector<double> out1(64);
    while (!stop.load())
        w.processStereo(in.data(), in.data(), out0.data(), out1.data(), 64);
    changer.join();
    EXPECT_FALSE(torn.load());
}
} // namespace
} // namespace Corvane
