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
        // As for controls that leave the taps alone: no jump of the signal when a time changes.
        // (With the copy option the standby plays copied samples at its own positions, which
        // joins two moments of the signal one delay later: only the product's setting, off, is smooth.)
        if (!copyState)
        {
            EXPECT_LE(maxStep, 0.25);
        }

        const auto& active = dynamic_cast<const DualDelay&>(x->getActiveProcessor());
        const float v = x->getParameterValue(DualDelay::delayTimeAParameter);
        EXPECT_EQ(active.getEngineDual().getLine(0).getDelayInSamples(),
                  static_cast<int>(std::ceil((5.0f + 1995.0f * v) * 48.0f)));
    }
}
} // namespace
} // namespace Corvane
