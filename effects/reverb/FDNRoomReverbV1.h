#pragma once

#include "dsp/filters/MatchedBiquad.h"
#include "effects/modulation/PitchModulator.h"
#include "effects/pedals/common/RelaxedValue.h"
#include "effects/reverb/FeedbackDelayNetwork.h"
#include "effects/reverb/NestedAllPassFilterChain.h"
#include "effects/common/ParameterRequests.h"
#include "framework/components/ParameterRange.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "framework/processors/TemporaryBufferHolder.h"

#include <atomic>

namespace Corvane
{
/** The room reverb: pre-delay and a slight pitch wobble per input, a feedback
    delay network of prime-length lines, a nested all-pass diffuser per side,
    output filters, width and the dry/wet mix. The "Studio" and "Chamber"
    types of the Reverb effect.

    The parameter handler records values; the audio thread applies them at
    the start of its next block, so lines, filters and oscillators are only
    touched by the thread that runs them. Line buffers are sized ahead for the
    longest length the controls can ask for, so no control allocates. */
class FDNRoomReverbV1 : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        dryLevelParameter,
        wetLevelParameter,
        preDelayParameter,
        timeParameter,
        diffusion1Parameter,
        diffusion2Parameter,
        densityParameter,
        regenerationParameter,
        spreadParameter,
        highBandwidthParameter,
        lowBandwidthParameter,
        hpfFrequencyParameter,
        lpfFrequencyParameter,
        preModulationRateParameter,
        preModulationDepthParameter,
        tailSpilloverParameter,
        numParameters
    };

    static constexpr float tailOutMs = 30000.0f;

    FDNRoomReverbV1(int lineCount, const String& name, float sampleRate);

    void setTimeBase(int base);
    void setTimeStep(int step);
    void setDiffusionBase(int base);
    void setDiffusionStep(int step);

    /** Clears every signal state at the start of the next block, on the audio thread. */
    void scheduleReset() noexcept { resetPending.store(true, std::memory_order_release); }

    void parameterChanged(int index, float value) override;
    void sampleRateChanged(float rate) override;
    void blockSizeChanged(int frames) override;
    void onReset() override;
    void onForcedProcessingModeChanging(int newMode, bool immediate) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    using ProgrammableSpecializedAudioProcessor<double>::processActiveMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<double>::processActiveStereo;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveMonoToStereo(const double* input, double* left, double* right, int frames) override;
    void processActiveStereo(const double* inputLeft, const double* inputRight, double* left, double* right,
                             int frames) override;

    static const ParameterRange& rangeOf(int index) noexcept;

    const FeedbackDelayNetwork& getNetwork() const noexcept { return network; }
    const NestedAllPassFilterChain<double>& getDiffuser() const noexcept { return diffuser; }
    const DelayLine<double>& getPreDelay(int channel) const noexcept { return channel == 0 ? preDelayLeft : preDelayRight; }
    const PitchModulator<double>& getPreModulator(int channel) const noexcept
    {
        return channel == 0 ? preModulatorLeft : preModulatorRight;
    }

private:
    void applyPendingChanges() noexcept;
    void applyParameter(int index, float v) noexcept;
    void applyLengths(bool lines) noexcept;
    void sizeLinesAhead();
    void reapply(int index);
    void designOutputFilters() noexcept;
    int prepareBlock(int frames) noexcept;
    void finishStereo(double* left, double* right, const double* dryLeft, const double* dryRight, int frames) noexcept;

    FeedbackDelayNetwork network;
    NestedAllPassFilterChain<double> diffuser { 44100.0f };
    DelayLine<double> preDelayLeft { 44100.0f, 44100 };
    DelayLine<double> preDelayRight { 44100.0f, 44100 };
    PitchModulator<double> preModulatorLeft;
    PitchModulator<double> preModulatorRight;
    MatchedBiquad highPassLeft, highPassRight, lowPassLeft, lowPassRight;
    double dryGain = 1.0;
    double wetGain = 0.5;
    double spread = 1.0;
    TemporaryBufferHolder<double, 2> dryBuffers;
    int timeBase = 1500;
    int timeStep = 1;
    int diffusionBase = 1500;
    int diffusionStep = 1;

    ParameterRequests<numParameters> parameters;
    std::atomic<bool> resetPending { false };
};
} // namespace Corvane
