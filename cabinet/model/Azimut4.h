#pragma once

#include "cabinet/model/Azimut4Core.h"
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"

namespace Corvane
{
// The internal cabinet model: a speaker cabinet heard through a movable
// microphone. Two processing instances run under a crossfader, so that a
// microphone move (X, Y, Z, W) fades over 200 ms to the instance that took
// it; every other parameter reaches both instances at once.
class Azimut4 : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    using Core = Azimut4Core;

    static constexpr float fadeMs = 200.0f;

    // The grid must pass its validation and outlive the model.
    Azimut4(const RadialIR4DCabinetProcessor::IRHandler* handler, float sampleRate);
    ~Azimut4() override;

    // Any thread: both instances adopt the grid at their next block.
    void setIRHandler(const RadialIR4DCabinetProcessor::IRHandler* handler);
    // Regenerates the late reflections of both instances on the calling thread.
    void setLateReflectionsNoise(float lengthMs, int pulsesPerSecond, float decay, uint32 seed);

    // The model's own range and both instances', applied from the
    // parameter's next change.
    void setParameterRange(int index, const ParameterRange& range) override;
    void parameterChanged(int index, float value) override;

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    void processActiveMono(const float* input, float* output, int frames) override;
    void processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames) override;
    void sampleRateChanged(float newRate) override;
    void blockSizeChanged(int newFrames) override;
    void onReset() override;

    // No block running: a microphone move waiting for the audio thread takes
    // effect without a fade, and both instances' responses are rebuilt here.
    void settle();
    // Offline rendering: see RadialIR4DCabinetProcessor.
    void setRebuildsOnOwnerThread(bool onOwner) noexcept;
    void runOwnRequestedRebuilds();

    const SpecializedAudioProcessorCrossfader<float>& getCrossfader() const noexcept { return crossfader; }
    Core& getRunningCore() const noexcept { return static_cast<Core&>(crossfader.getActiveProcessor()); }
    Core& getIdleCore() const noexcept { return static_cast<Core&>(crossfader.getStandbyProcessor()); }

private:
    SpecializedAudioProcessorCrossfader<float> crossfader;
    Core* cores[2];
};
} // namespace Corvane
