#include "effects/delay/DualDelay.h"

#include "framework/processors/SpecializedAudioProcessorCrossfader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace Corvane
{
namespace
{
using Crossfader = SpecializedAudioProcessorCrossfader<double>;

std::unique_ptr<Crossfader> makeSlotProcessor()
{
    auto x = std::make_unique<Crossfader>(std::make_unique<DualDelay>(String("Dual Delay"), 44100.0f),
                                          std::make_unique<DualDelay>(String("Dual Delay"), 44100.0f), 400.0f, 0);
    for (int p : {DualDelay::delayTimeAParameter, DualDelay::delayTempoAParameter, DualDelay::delayTimeBParameter,
                  DualDelay::delayTempoBParameter})
        x->addCrossfadedParameter(p);
    x->copyStateOnFade = true;
    x->setSampleRate(48000.0f);
    x->setBlockSize(64);
    return x;
}

const DualDelay& delayOf(const Crossfader::Instance& p)
{
    return dynamic_cast<const DualDelay&>(p);
}

int enginesHoldingLines(const DualDelay& d)
{
    return (d.getEngineDual().holdsLines() ? 1 : 0) + (d.getEngineSingle().holdsLines() ? 1 : 0);
}

// A plucked tone for the first blocks, then its echoes.
void fillInput(std::vector<double>& in, int block, double& phase)
{
    for (auto& s : in)
    {
        s = block < 40 ? 0.5 * std::sin(phase) : 0.0;
        phase += 2.0 * std::numbers::pi * 220.0 / 48000.0;
    }
}

TEST(DualDelayStorage, OnlyThePlayingEngineOfTheHeardInstanceHoldsLines)
{
    auto x = makeSlotProcessor();
    EXPECT_EQ(enginesHoldingLines(delayOf(x->getActiveProcessor())), 1);
    EXPECT_TRUE(delayOf(x->getActiveProcessor()).getEngineDual().holdsLines());
    EXPECT_EQ(enginesHoldingLines(delayOf(x->getStandbyProcessor())), 0);
    EXPECT_FALSE(x->standbyHoldsStorage());

    // Controls that no fade carries, and a time set to what plays, leave the standby without.
    x->setParameterValue(DualDelay::mixAParameter, 0.3f);
    x->setParameterValue(DualDelay::delayTimeAParameter, x->getParameterValue(DualDelay::delayTimeAParameter));
    EXPECT_FALSE(x->standbyHoldsStorage());

    // "Mode" moves the lines to the other engine, on the heard instance only.
    x->setParameterValue(DualDelay::modeParameter, 0.0f);
    const DualDelay& heard = delayOf(x->getActiveProcessor());
    EXPECT_TRUE(heard.getEngineSingle().holdsLines());
    EXPECT_FALSE(heard.getEngineDual().holdsLines());
    EXPECT_EQ(enginesHoldingLines(delayOf(x->getStandbyProcessor())), 0);
}

TEST(DualDelayStorage, ATimeChangeLendsTheStandbyItsLinesUntilTheFadeHasEnded)
{
    auto x = makeSlotProcessor();
    std::vector<double> in(64), outL(64), outR(64);
    double phase = 0.0;
    x->setParameterValue(DualDelay::delayTimeAParameter, 0.2f);
    // Given on the changing thread, before the audio thread can fade into it.
    EXPECT_TRUE(x->standbyHoldsStorage());
    EXPECT_EQ(enginesHoldingLines(delayOf(x->getStandbyProcessor())), 1);

    int blocks = 0;
    do
    {
        fillInput(in, blocks, phase);
        x->processStereo(in.data(), in.data(), outL.data(), outR.data(), 64);
        // Nothing may be taken from an instance that a fade runs.
        x->releaseIdleStorage();
        EXPECT_TRUE(x->isCrossfading() || blocks > 0);
        ++blocks;
    } while (x->isCrossfading() && blocks < 1000);
    ASSERT_FALSE(x->isCrossfading());
    EXPECT_EQ(blocks, (x->getFadeLength() + 63) / 64);

    // The fade ended: the outgoing instance gave its lines back at the tick after it.
    EXPECT_FALSE(x->standbyHoldsStorage());
    EXPECT_EQ(enginesHoldingLines(delayOf(x->getStandbyProcessor())), 0);
    EXPECT_EQ(enginesHoldingLines(delayOf(x->getActiveProcessor())), 1);
    EXPECT_EQ(delayOf(x->getActiveProcessor()).getEngineDual().getLine(0).getDelayInSamples(),
              static_cast<int>(std::ceil((5.0f + 1995.0f * 0.2f) * 48.0f)));
}

// Giving the standby's lines back after each fade and lending them again for
// the next is not heard: the same changes give the same output, sample for
// sample, as a standby that keeps them.
TEST(DualDelayStorage, LinesGivenBackAndLentAgainChangeNoSample)
{
    auto kept = makeSlotProcessor();
    auto lent = makeSlotProcessor();
    std::vector<double> in(64), keptL(64), keptR(64), lentL(64), lentR(64);
    double phase = 0.0;
    // A change every 400 blocks; the last one's fade (400 ms, 300 blocks) has ended by the last block.
    for (int b = 0; b < 2800; ++b)
    {
        fillInput(in, b % 500, phase);
        if (b < 2500 && b % 400 == 20)
        {
            const float v = 0.05f + 0.1f * static_cast<float>((b / 400) % 4);
            for (Crossfader* x : {kept.get(), lent.get()})
            {
                x->setParameterValue(DualDelay::delayTimeAParameter, v);
                x->setParameterValue(DualDelay::delayTimeBParameter, 0.5f - v);
                x->setParameterValue(DualDelay::feedbackAParameter, 0.7f);
            }
        }
        if (b == 1600)
            for (Crossfader* x : {kept.get(), lent.get()})
                x->setParameterValue(DualDelay::modeParameter, 0.0f);
        kept->processStereo(in.data(), in.data(), keptL.data(), keptR.data(), 64);
        lent->processStereo(in.data(), in.data(), lentL.data(), lentR.data(), 64);
        lent->releaseIdleStorage();
        ASSERT_EQ(std::memcmp(keptL.data(), lentL.data(), 64 * sizeof(double)), 0) << "block " << b;
        ASSERT_EQ(std::memcmp(keptR.data(), lentR.data(), 64 * sizeof(double)), 0) << "block " << b;
    }
    EXPECT_FALSE(lent->standbyHoldsStorage());
    EXPECT_TRUE(kept->standbyHoldsStorage());
}

// A pair parked unused (a module in the controller's pool) gives back the
// heard instance's lines too, but keeps the standby's while a time change
// waits to fade into it; placed again and reset, it plays as a pair that was
// never parked, fade included.
TEST(DualDelayStorage, AParkedPairKeepsOnlyWhatAWaitingFadeNeeds)
{
    auto idle = makeSlotProcessor();
    EXPECT_TRUE(idle->releaseProcessingStorage());
    EXPECT_EQ(enginesHoldingLines(delayOf(idle->getActiveProcessor())), 0);
    EXPECT_FALSE(idle->standbyHoldsStorage());
    idle->restoreProcessingStorage();
    EXPECT_TRUE(delayOf(idle->getActiveProcessor()).getActiveEngine()->holdsLines());

    auto kept = makeSlotProcessor();
    auto parked = makeSlotProcessor();
    for (Crossfader* x : {kept.get(), parked.get()})
        x->setParameterValue(DualDelay::delayTimeAParameter, 0.2f);
    EXPECT_TRUE(parked->releaseProcessingStorage());
    EXPECT_EQ(enginesHoldingLines(delayOf(parked->getActiveProcessor())), 0);
    EXPECT_TRUE(parked->standbyHoldsStorage());
    EXPECT_EQ(enginesHoldingLines(delayOf(parked->getStandbyProcessor())), 1);
    parked->restoreProcessingStorage();
    for (Crossfader* x : {kept.get(), parked.get()})
        x->reset();

    std::vector<double> in(64), keptL(64), keptR(64), parkedL(64), parkedR(64);
    double phase = 0.0;
    for (int b = 0; b < 1200; ++b)
    {
        fillInput(in, b, phase);
        kept->processStereo(in.data(), in.data(), keptL.data(), keptR.data(), 64);
        parked->processStereo(in.data(), in.data(), parkedL.data(), parkedR.data(), 64);
        ASSERT_EQ(std::memcmp(keptL.data(), parkedL.data(), 64 * sizeof(double)), 0) << "block " << b;
        ASSERT_EQ(std::memcmp(keptR.data(), parkedR.data(), 64 * sizeof(double)), 0) << "block " << b;
    }
    ASSERT_FALSE(parked->isCrossfading());
    parked->releaseIdleStorage();
    EXPECT_FALSE(parked->standbyHoldsStorage());
}

// The Dual Delay never plays its engines reversed: neither engine holds
// reverse lines, through rate changes and "Mode" moving the lines between them.
TEST(DualDelayStorage, TheEnginesHoldNoReverseLines)
{
    DualDelay d(String("Dual Delay"), 44100.0f);
    const auto expectHeld = [&d](bool dualPlays, const char* when) {
        for (const LabDelayV2* engine : {&d.getEngineDual(), &d.getEngineSingle()})
        {
            const bool plays = (engine == &d.getEngineDual()) == dualPlays;
            EXPECT_FALSE(engine->canReverse()) << when;
            for (int c = 0; c < 2; ++c)
            {
                EXPECT_EQ(engine->getLine(c).holdsStorage(), plays) << when << ", channel " << c;
                EXPECT_FALSE(engine->getReverseLine(c).holdsStorage()) << when << ", channel " << c;
            }
        }
    };
    expectHeld(true, "as made");
    d.setSampleRate(96000.0f);
    expectHeld(true, "at 96 kHz");
    d.setParameterValue(DualDelay::modeParameter, 0.0f);
    expectHeld(false, "single mode");
    d.setParameterValue(DualDelay::modeParameter, 1.0f);
    expectHeld(true, "dual mode again");
}

// "Reverse Mode" on an engine that cannot reverse is ignored, and the reverse
// lines it leaves out play no part in forward playing: through the same
// changes of times, feedback and rate it gives the output of an engine that
// holds them, sample for sample, in each routing.
TEST(DualDelayStorage, AnEngineWithoutReverseLinesPlaysForwardAsOneWithThem)
{
    enum class Routing
    {
        stereo,
        monoToStereo,
        mono
    };
    for (const Routing routing : {Routing::stereo, Routing::monoToStereo, Routing::mono})
    {
        SCOPED_TRACE(static_cast<int>(routing));
        LabDelayV2 with(String("Lab Delay"), 5.0, 2000.0, 44100.0f);
        LabDelayV2 without(String("Lab Delay"), 5.0, 2000.0, 44100.0f, true, LabDelayV2::Reverse::never);
        without.setParameterValue(LabDelayV2::reverseModeParameter, 1.0f);
        EXPECT_FALSE(without.isReverse());
        std::vector<double> in(64), withL(64), withR(64), withoutL(64), withoutR(64);
        double phase = 0.0;
        for (int b = 0; b < 1500; ++b)
        {
            if (b == 0 || b == 700)
                for (LabDelayV2* e : {&with, &without})
                {
                    e->setSampleRate(b == 0 ? 48000.0f : 96000.0f);
                    e->setBlockSize(64);
                }
            if (b % 300 == 10)
                for (LabDelayV2* e : {&with, &without})
                {
                    const float v = 0.02f + 0.03f * static_cast<float>((b / 300) % 3);
                    e->setParameterValue(LabDelayV2::delayTimeParameter, v);
                    e->setParameterValue(LabDelayV2::delayTimeRightParameter, 2.0f * v);
                    e->setParameterValue(LabDelayV2::feedbackParameter, 0.6f);
                }
            fillInput(in, b % 300, phase);
            switch (routing)
            {
                case Routing::stereo:
                    with.processStereo(in.data(), in.data(), withL.data(), withR.data(), 64);
                    without.processStereo(in.data(), in.data(), withoutL.data(), withoutR.data(), 64);
                    break;
                case Routing::monoToStereo:
                    with.processMonoToStereo(in.data(), withL.data(), withR.data(), 64);
                    without.processMonoToStereo(in.data(), withoutL.data(), withoutR.data(), 64);
                    break;
                case Routing::mono:
                    with.processMono(in.data(), withL.data(), 64);
                    without.processMono(in.data(), withoutL.data(), 64);
                    break;
            }
            ASSERT_EQ(std::memcmp(withL.data(), withoutL.data(), 64 * sizeof(double)), 0) << "block " << b;
            ASSERT_EQ(std::memcmp(withR.data(), withoutR.data(), 64 * sizeof(double)), 0) << "block " << b;
        }
        EXPECT_TRUE(with.getReverseLine(0).holdsStorage());
        EXPECT_FALSE(without.getReverseLine(0).holdsStorage());
    }
}

// "Mode" and the time controls change on a control thread while the audio
// thread plays, and the message thread gives idle lines back: the audio thread
// only ever runs an engine that holds its lines (the sanitizers watch the rest).
TEST(DualDelayStorage, ModeAndTimeChangesAgainstTheAudioThread)
{
    auto x = makeSlotProcessor();
    std::atomic<bool> done {false};
    std::atomic<int> changes {0};
    std::thread control([&] {
        for (int i = 0; !done.load(); ++i)
        {
            x->setParameterValue(DualDelay::modeParameter, (i % 2) == 0 ? 0.0f : 1.0f);
            x->setParameterValue(DualDelay::delayTimeAParameter, 0.1f + 0.05f * static_cast<float>(i % 7));
            x->releaseIdleStorage();
            changes.fetch_add(1);
            std::this_thread::yield();
        }
    });
    std::vector<double> in(64), outL(64), outR(64);
    double phase = 0.0;
    for (int b = 0; b < 3000 || changes.load() < 200; ++b)
    {
        fillInput(in, b % 100, phase);
        x->processStereo(in.data(), in.data(), outL.data(), outR.data(), 64);
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(outL[static_cast<std::size_t>(i)]) && std::isfinite(outR[static_cast<std::size_t>(i)]));
    }
    done.store(true);
    control.join();
    const DualDelay& heard = delayOf(x->getActiveProcessor());
    EXPECT_TRUE(heard.getActiveEngine()->holdsLines());
    EXPECT_EQ(enginesHoldingLines(heard), 1);
}
} // namespace
} // namespace Corvane
