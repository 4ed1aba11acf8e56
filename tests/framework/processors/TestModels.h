/*
 * Supplies a processor for the tests whose every effect can be observed. Parameter changes arrive
 * in parameterChanged(), which updates plain fields that the three block methods then read.
 * Counters, a change log and an optional shared block log record what was called.
 */
#pragma once

#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <vector>

namespace Corvane::testing
{
/** A small programmable double model: "Status" (0) switches it between Process
    and Bypass, "Gain" (1) scales by 4 x value, "Offset" (2) adds value, "Tone" (3)
    is stored only. It keeps a running state (the sum of its input) that state
    copies carry over, and it can write its id into a shared log on every block. */
class GainModel : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    // These are the indices passed to declareParameter() and must stay below the parameter count
    // of 4 given to the base class.
    static constexpr int status = 0;
    static constexpr int gain = 1;
    static constexpr int offset = 2;
    static constexpr int tone = 3;

    GainModel(int id, int numInputs = 1, int numOutputs = 1, float rate = 44100.0f,
              std::vector<int>* blockLog = nullptr)
        : ProgrammableSpecializedAudioProcessor<double>(numInputs, numOutputs, rate, "Gain Model", 4),
          id(id),
          log(blockLog)
    {
        // Parameters are declared before applyAll(). The fields below are already initialised when
        // this body runs, so callbacks may write to them.
        declareParameter(status, "Status", 1.0f, ParameterRange());
        declareParameter(gain, "Gain", 0.25f, ParameterRange());
        declareParameter(offset, "Offset", 0.0f, ParameterRange());
        declareParameter(tone, "Tone", 0.5f, ParameterRange());
        declareMetadata("Voicing", Variant("Warm"));
        applyAll();
    }

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    using AudioProcessor::processActiveStereo;

    void parameterChanged(int index, float value) override
    {
        changeLog.push_back({ index, value });
        // Values from 0.5 up select Process, lower ones Bypass; the default of 1 starts the model
        // active.
        if (index == status)
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
        else if (index == gain)
            currentGain = 4.0 * value;
        else if (index == offset)
            currentOffset = value;
        else if (index == tone)
            currentTone = value;
    }

    void metadataChanged(const String& key, const Variant& value) override { ++metadataChanges; }

    void processActiveMono(const double* input, double* output, int frames) override
    {
        if (log != nullptr)
            log->push_back(id);
        for (int i = 0; i < frames; ++i)
        {
            // The sum is taken before the output is written, which keeps it right when both are
            // the same buffer. The stereo and widening methods leave the state alone.
            state += input[i];
            output[i] = currentGain * input[i] + currentOffset;
        }
    }

    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override
    {
        if (log != nullptr)
            log->push_back(id);
        for (int i = 0; i < frames; ++i)
        {
            output0[i] = currentGain * input0[i] + currentOffset;
            output1[i] = currentGain * input1[i] + currentOffset;
        }
    }

    // Widens by sending the inverted signal to the right.
    void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override
    {
        // The negative id marks a widening block in the log, so ids used for this should not be 0.
        if (log != nullptr)
            log->push_back(-id);
        for (int i = 0; i < frames; ++i)
        {
            // y is complete before either output is written, so the input may share a buffer with
            // one of them.
            const double y = currentGain * input[i] + currentOffset;
            output0[i] = y;
            output1[i] = -y;
        }
    }

    void onReset() override
    {
        ++resets;
        state = 0.0;
    }

    void onCopyState(const AudioComponent& other) override
    {
        // A component of another type fails the cast and leaves the state as it is.
        if (const auto* model = dynamic_cast<const GainModel*>(&other))
            state = model->state;
    }

    void sampleRateChanged(float) override { ++rateChanges; }
    void onTempoChanged(float) override { ++tempoChanges; }
    float getProcessingLatency() const override { return latency; }

    struct Change
    {
        int index;
        float value;
    };

    int id;
    // Not owned, and may be null, in which case blocks are not logged.
    std::vector<int>* log;
    double currentGain = 1.0;
    double currentOffset = 0.0;
    double currentTone = 0.5;
    double state = 0.0;
    float latency = 0.0f;
    int resets = 0;
    int rateChanges = 0;
    int tempoChanges = 0;
    int metadataChanges = 0;
    std::vector<Change> changeLog;
};
} // namespace Corvane::testing
