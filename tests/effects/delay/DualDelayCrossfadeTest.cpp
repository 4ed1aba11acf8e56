#include "effects/delay/DualDelay.h"

#include "framework/processors/SpecializedAudioProcessorCrossfader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace Corvane
{
namespace
{
// The slot's arrangement: two Dual Delays under a 400 ms crossfade of the four time controls.
std::unique_ptr<SpecializedAudioProcessorCrossfader<double>> makeSlotProcessor(bool copyState)
{
    auto x = std::make_unique<SpecializedAudioProcessorCrossfader<double>>(
        std::make_unique<DualDelay>(String("Dual Delay"), 44100.0f),
        std::make_unique<DualDelay>(String("Dual Delay"), 44100.0f), 400.0f, 0);
    for (int p : {DualDelay::delayTimeAParameter, DualDelay::delayTempoAParameter, DualDelay::delayTimeBParameter,
                  DualDelay::delayTempoBParameter})
        x->addCrossfadedParameter(p);
    x->copyStateOnFade = copyState;
    x->setSampleRate(48000.0f);
    x->setBlockSize(64);
    return x;
}

TEST(DualDelayCrossfade, TimeChangesWhilePlayingFadeWithoutSteps)
{
    for (bool copyState : {false, true})
    {
        auto x = makeSlotProcessor(copyState);
        std::vector<double> in(64), outL(64), outR(64);
        double phase = 0.0, last = 0.0, maxStep = 0.0;
        for (int b = 0; b < 6000; ++b)
        {
            if (b % 400 == 100)
            {
                const float v = static_cast<float>((b / 400) % 5) / 5.0f;
                x->setParameterValue(DualDelay::delayTimeAParameter, v);
                x->setParameterValue(DualDelay::delayTimeBParameter, 1.0f - v);
            }
            for (auto& s : in)
            {
                s = 0.5 * std::sin(phase);
                phase += 2.0 * std::numbers::pi * 220.0 / 48000.0;
            }
            x->processStereo(in.data(), in.data(), outL.data(), outR.data(), 64);
            for (double y : outL)
            {
                ASSERT_TRUE(std::isfinite(y));
                if (b > 0)
                    maxStep = std::max(maxStep, std::abs(y - last));
                last = y;
            }
        }
        // As for controls that leave the taps alone: no jump of the signal when a time
        // changes, with or without the hand-over of the running echoes.
        EXPECT_LE(maxStep, 0.25);

        const auto& active = dynamic_cast<const DualDelay&>(x->getActiveProcessor());
        const float v = x->getParameterValue(DualDelay::delayTimeAParameter);
        EXPECT_EQ(active.getEngineDual().getLine(0).getDelayInSamples(),
                  static_cast<int>(std::ceil((5.0f + 1995.0f * v) * 48.0f)));
    }
}
// A burst, then silence: the time changes while its echoes ring. With the hand-over
// (the product's setting) the incoming engine goes on with them; without it the
// echoes end with the fade.
TEST(DualDelayCrossfade, HandOverKeepsTheRunningEchoesAcrossATimeChange)
{
    for (bool copyState : {false, true})
    {
        SCOPED_TRACE(copyState);
        auto x = makeSlotProcessor(copyState);
        x->setParameterValue(DualDelay::delayTimeAParameter, 0.1f);
        x->setParameterValue(DualDelay::delayTimeBParameter, 0.1f);
        x->setParameterValue(DualDelay::feedbackAParameter, 0.6f);
        x->setParameterValue(DualDelay::feedbackBParameter, 0.6f);
        std::vector<double> in(64), outL(64), outR(64);
        double phase = 0.0, last = 0.0, maxStepBefore = 0.0, maxStepAfter = 0.0, energyAfterFade = 0.0;
        bool changed = false;
        int blocksSinceFade = -1;
        for (int b = 0; b < 1500; ++b)
        {
            for (auto& s : in)
            {
                s = b < 30 ? 0.5 * std::sin(phase) : 0.0;
                phase += 2.0 * std::numbers::pi * 220.0 / 48000.0;
            }
            if (b == 400)
            {
                x->setParameterValue(DualDelay::delayTimeAParameter, 0.15f);
                x->setParameterValue(DualDelay::delayTimeBParameter, 0.15f);
                changed = true;
            }
            x->processStereo(in.data(), in.data(), outL.data(), outR.data(), 64);
            if (changed && blocksSinceFade < 0 && !x->isCrossfading())
                blocksSinceFade = 0;
            for (double y : outL)
            {
                ASSERT_TRUE(std::isfinite(y));
                double& maxStep = changed ? maxStepAfter : maxStepBefore;
                if (b > 30)
                    maxStep = std::max(maxStep, std::abs(y - last));
                last = y;
                if (blocksSinceFade >= 0 && blocksSinceFade < 150)
                    energyAfterFade += y * y;
            }
            if (blocksSinceFade >= 0)
                ++blocksSinceFade;
        }
        ASSERT_GT(maxStepBefore, 0.0);
        // The echoes' own steps; a join of two moments would be a jump well above them.
        EXPECT_LE(maxStepAfter, 1.5 * maxStepBefore);
        if (copyState)
        {
            EXPECT_GT(energyAfterFade, 1e-3);
        }
        else
        {
            EXPECT_LT(energyAfterFade, 1e-8);
        }
    }
}
} // namespace
} // namespace Corvane
