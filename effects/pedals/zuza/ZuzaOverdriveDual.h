#pragma once

#include "effects/pedals/zuza/ZuzaOverdrive.h"

namespace Corvane
{
/** The "Zuza" pedal: two overdrive channels in series, A into B, each with its
    own eight parameters and its own on/off status. */
class ZuzaOverdriveDual : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    static constexpr int numParameters = 2 * ZuzaOverdrive::numParameters;

    ZuzaOverdriveDual(const String& name, float sampleRate);

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override;

    ZuzaOverdrive& getChannelA() noexcept { return channelA; }
    ZuzaOverdrive& getChannelB() noexcept { return channelB; }

private:
    ZuzaOverdrive channelA;
    ZuzaOverdrive channelB;
};
} // namespace Corvane
