#pragma once

#include "amp/stages/OpAmpDiodeClipper.h"
#include "dsp/filters/OnePoleHighPassFilter.h"
#include "effects/pedals/common/FilterParameterChangeSmoother.h"
#include "effects/pedals/common/PedalIsa.h"
#include "effects/pedals/common/RelaxedValue.h"
#include "effects/pedals/scream/RU7InputBuffer.h"
#include "effects/pedals/scream/RU7OutputBuffer.h"
#include "effects/pedals/scream/RU7ToneLevelCircuit.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

namespace Corvane
{
/** The "Scream" overdrive pedal: input buffer, coupling high-pass, op-amp diode
    clipper, the gliding tone and level circuit and the output buffer, around a
    4.5 V bias. Samples are volts. */
class RU7 : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        driveParameter,
        toneParameter,
        levelParameter,
        hotParameter,
        numParameters
    };

    using ToneLevelStage = FilterParameterChangeSmoother<double, RU7ToneLevelCircuit>;

    RU7(const String& name, float sampleRate);

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override;
    /** processActiveMono in the build given, which this processor must run
        (pedalIsaSupported; AVX-512 runs the AVX2 build), whatever its own pick. */
    void processActiveMonoIn(PedalIsa isa, const double* input, double* output, int frames) noexcept;

    ToneLevelStage& getToneLevelStage() noexcept { return toneLevelStage; }
    double getClipperFeedbackResistance() const noexcept { return feedbackResistance; }
    double getClipperGroundResistance() const noexcept { return groundResistance; }
    double getClipperGroundCapacitance() const noexcept { return groundCapacitance; }

private:
    void applyClipperSettings() noexcept;

    RU7InputBuffer inputBuffer;
    OpAmpDiodeClipper clipper;
    ToneLevelStage toneLevelStage;
    RU7OutputBuffer outputBuffer;
    OnePoleHighPassFilter couplingHighPass;

    // Written by the parameter handler, handed to the clipper by the audio thread.
    RelaxedValue<double> feedbackResistance { 51000.0 };
    RelaxedValue<double> groundResistance { 4700.0 };
    RelaxedValue<double> groundCapacitance { 4.7e-8 };
    double appliedFeedbackResistance = 51000.0;
    double appliedGroundResistance = 4700.0;
    double appliedGroundCapacitance = 4.7e-8;
};
} // namespace Corvane
