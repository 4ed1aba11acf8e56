/*
 * Puts a reverb network between two linear gains and steers it with normalised controls. Control
 * changes and reset requests wait in parameters and resetPending until a process method picks them
 * up, before it runs the network on that block. The scratch buffers are sized separately, through
 * blockSizeChanged.
 */
#pragma once

#include "effects/reverb/GriesingerPlateReverb.h"
#include "effects/common/ParameterRequests.h"
#include "framework/components/ParameterRange.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "framework/processors/TemporaryBufferHolder.h"

#include <atomic>

namespace Corvane
{
/** The plate reverb: input and output levels around the plate network, and
    the "Status" and "Tail Spillover" rules. The "Digital" type of the Reverb
    effect. Parameter changes are applied by the audio thread at the start of
    its next block; the caller's input is scaled in a scratch copy. */
class PlateReverb : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    // The order is the index into the range, name, default and network type tables. Status has to
    // stay first and Tail Spillover last, because the controls between them are picked out by
    // comparison.
    enum Parameters
    {
        statusParameter,
        inputLevelParameter,
        outputLevelParameter,
        dryLevelParameter,
        wetLevelParameter,
        preDelayParameter,
        earlyReflectionsParameter,
        dampingParameter,
        densityParameter,
        timeParameter,
        modulationDepthParameter,
        modulationRateParameter,
        hpfFrequencyParameter,
        lpfFrequencyParameter,
        tailSpilloverParameter,
        numParameters
    };

    // The constructor passes it to setTransition for the change to Bypass: 30 seconds.
    static constexpr float tailOutMs = 30000.0f;

    PlateReverb(const String& name, float sampleRate);

    // Leaves the network alone and just raises a flag, so it can be called from another thread.
    // Several calls before a block lead to one reset.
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

    const GriesingerPlateReverb<double>& getNetwork() const noexcept { return network; }
    // Linear factors as last applied: a control that was just moved shows here once its request
    // has been taken up.
    double getInputGain() const noexcept { return inputGain; }
    double getOutputGain() const noexcept { return outputGain; }

private:
    void applyPendingChanges() noexcept;
    void applyParameter(int index, float v) noexcept;
    int prepareBlock(int frames) noexcept;
    void scaleInto(const double* source, double* destination, int n) const noexcept;

    GriesingerPlateReverb<double> network;
    double inputGain = 1.0;
    double outputGain = 1.0;
    // Mono input uses the first channel, stereo input both.
    TemporaryBufferHolder<double, 2> scaledInputs;

    // Holds normalised values; the conversion to real units happens in applyParameter.
    ParameterRequests<numParameters> parameters;
    std::atomic<bool> resetPending { false };
};
} // namespace Corvane
