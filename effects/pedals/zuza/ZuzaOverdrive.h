#pragma once

#include "effects/pedals/common/RelaxedValue.h"
#include "effects/pedals/zuza/ZuzaOverdriveClippingStage.h"
#include "effects/pedals/zuza/ZuzaOverdriveGainStage.h"
#include "effects/pedals/zuza/ZuzaOverdriveInputFilter.h"
#include "effects/pedals/zuza/ZuzaOverdriveToneStage.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

namespace Corvane
{
/** One channel of the "Zuza" overdrive: input high-pass, gain stage, clipping
    stage and tone stage, each a small circuit solved per sample, then a level
    compensation that follows the two switches. Samples are volts. */
class ZuzaOverdrive : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        gainParameter,
        toneParameter,
        presenceParameter,
        volumeParameter,
        switch1Parameter,
        switch2Parameter,
        hiGainModeParameter,
        numParameters
    };

    ZuzaOverdrive(const String& name, float sampleRate);

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override;

    /** Whether blocks run through the channel's own circuit (not bypassed, muted or in a transition). */
    bool runsActive() const noexcept;
    /** One sample through the channel's circuit, as processActiveMono does it. */
    double processActiveSample(double x) noexcept;

    const ZuzaOverdriveInputFilter& getInputFilter() const noexcept { return inputFilter; }
    const ZuzaOverdriveGainStage& getGainStage() const noexcept { return gainStage; }
    const ZuzaOverdriveClippingStage& getClippingStage() const noexcept { return clippingStage; }
    const ZuzaOverdriveToneStage& getToneStage() const noexcept { return toneStage; }
    double getLevelCompensation() const noexcept { return levelCompensation; }

private:
    friend class ZuzaOverdriveWavefront;

    void updateGain();
    void updateLevelCompensation();

    ZuzaOverdriveInputFilter inputFilter;
    ZuzaOverdriveGainStage gainStage;
    ZuzaOverdriveClippingStage clippingStage;
    ZuzaOverdriveToneStage toneStage;
    RelaxedValue<double> levelCompensation { 1.0 };
};
} // namespace Corvane
