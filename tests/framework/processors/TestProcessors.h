/*
 * Gives tests two double-precision processors whose output can be predicted from the gain, the
 * input and the frame count alone. An active method first appends its frame count to a vector and
 * then fills its outputs, so a test can check both how a block was split and what was written. The
 * scaling one also counts or lists the notifications it gets. The records are public, start empty
 * or at zero and are not reset here, so a test that wants figures from some point on must clear
 * them itself.
 */
#pragma once

#include "framework/processors/SpecializedAudioProcessor.h"

#include <vector>

namespace Corvane::testing
{
/** A double processor whose work is easy to recognise: mono and dual mono scale
    by `gain`, the two-output layouts write `gain` and `-gain` times the input.
    It records the frame count of every active call and the hooks it receives. */
class ScalingProcessor : public SpecializedAudioProcessor<double>
{
public:
    using SpecializedAudioProcessor<double>::SpecializedAudioProcessor;
    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    using AudioProcessor::processActiveStereo;
    using AudioProcessor::processActiveDualMono;

    void processActiveMono(const double* input, double* output, int frames) override
    {
        // The append may allocate and takes no lock, so calls must come from one thread at a time.
        activeCalls.push_back(frames);
        for (int i = 0; i < frames; ++i)
            output[i] = gain * input[i];
    }

    void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override
    {
        activeCalls.push_back(frames);
        for (int i = 0; i < frames; ++i)
        {
            // The input is read once before either output is written, so output0 may be the input
            // buffer. With gain 3 and input 2 the outputs are 6 and -6; reading input[i] again
            // after the first write would then give -18.
            const double x = input[i];
            output0[i] = gain * x;
            output1[i] = -gain * x;
        }
    }

    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override
    {
        activeCalls.push_back(frames);
        for (int i = 0; i < frames; ++i)
        {
            // output0 is written before input1 is read, so in-place use needs input0 paired with
            // output0 and input1 with output1, not crossed.
            output0[i] = gain * input0[i];
            output1[i] = -gain * input1[i];
        }
    }

    void processActiveDualMono(const double* input0, const double* input1, double* output0, double* output1,
                               int frames) override
    {
        activeCalls.push_back(frames);
        for (int i = 0; i < frames; ++i)
        {
            // Both channels keep their sign, which tells this path from the stereo one: a right
            // sample of 2 gives 6 here and -6 there.
            output0[i] = gain * input0[i];
            output1[i] = gain * input1[i];
        }
    }

    // Both rate hooks feed one counter, so a change that calls both adds two. The block-size hooks
    // share theirs in the same way.
    void sampleRateChanged(float) override { ++rateHooks; }
    void onSampleRateChanged(float, float) override { ++rateHooks; }
    void blockSizeChanged(int) override { ++blockHooks; }
    void onBlockSizeChanged(int, int) override { ++blockHooks; }
    void onProcessingModeChanging(int mode) override { changingTo.push_back(mode); }
    void onProcessingModeChanged(int mode) override { changedTo.push_back(mode); }
    void onForcedProcessingModeChanged(int) override { ++forcedChanges; }
    void onChannelLayoutChanged(int) override { ++layoutNotifications; }
    float getProcessingLatency() const override { return 5.0f; }
    float getBypassLatency() const override { return 2.0f; }

    using BaseSpecializedAudioProcessor<double>::getInputScratch;
    using BaseSpecializedAudioProcessor<double>::getOutputScratch;

    double gain = 3.0;
    std::vector<int> activeCalls;
    std::vector<int> changingTo;
    std::vector<int> changedTo;
    int rateHooks = 0;
    int blockHooks = 0;
    int forcedChanges = 0;
    int layoutNotifications = 0;
};

/** Rings with a known tail: every active call writes 1, 2, 3 ... from its first
    frame on, whatever its input, so each call's output shows where it landed. */
class RingingProcessor : public SpecializedAudioProcessor<double>
{
public:
    using SpecializedAudioProcessor<double>::SpecializedAudioProcessor;
    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveStereo;

    // The ramp restarts with each call: calls of 4 and 2 frames leave 1, 2, 3, 4, 1, 2.
    void processActiveMono(const double*, double* output, int frames) override
    {
        activeCalls.push_back(frames);
        for (int i = 0; i < frames; ++i)
            output[i] = i + 1;
    }

    void processActiveStereo(const double*, const double*, double* output0, double* output1, int frames) override
    {
        activeCalls.push_back(frames);
        for (int i = 0; i < frames; ++i)
        {
            output0[i] = i + 1;
            // The second channel is the negated ramp, so swapped or duplicated channels show up.
            output1[i] = -(i + 1);
        }
    }

    std::vector<int> activeCalls;
};
} // namespace Corvane::testing
