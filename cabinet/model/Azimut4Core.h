#pragma once

#include "cabinet/grid/RadialIR4DCabinetProcessor.h"
#include "cabinet/model/PeakingBand.h"
#include "cabinet/reflections/VelvetNoiseReverbProcessor.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>

namespace Corvane
{
// One processing instance of the internal cabinet model: the microphone on
// the cabinet's grid, velvet-noise late reflections, three peaking bands and
// a pan to two outputs.
class Azimut4Core : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    Azimut4Core(const RadialIR4DCabinetProcessor::IRHandler* handler, float sampleRate);
    ~Azimut4Core() override;

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    void processActiveMono(const float* input, float* output, int frames) override;
    void processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames) override;
    void sampleRateChanged(float newRate) override;
    void blockSizeChanged(int newFrames) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    RadialIR4DCabinetProcessor radial;
    VelvetNoiseReverbProcessor<float> lateReflections;
    PeakingBand peaks[3];

    bool isLateReflectionsActive() const noexcept { return lateReflectionsOn.load(std::memory_order_relaxed); }
    float getPan() const noexcept { return pan.load(std::memory_order_relaxed); }

private:
    void runChain(const float* input, float* output, int frames);
    void placeMicrophone();

    // Until the constructor ends, placements rebuild at once; afterwards
    // they come from the crossfader on the audio thread and go to the worker.
    bool constructed = false;
    std::atomic<bool> lateReflectionsOn { false };
    std::atomic<float> pan { 0.5f };
};
} // namespace Corvane
