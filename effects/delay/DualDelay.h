#pragma once

#include "core/containers/HashMap.h"
#include "core/text/String.h"
#include "effects/delay/LabDelayV2.h"
#include "framework/processors/AudioBlockEpoch.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <mutex>

namespace Corvane
{
/** The "Dual Delay" rack effect: two lab-delay engines, one with delays A and
    B on the left and right lines and one with A on both, of which "Mode"
    chooses the one that plays. Its 19 controls map onto the engines' 48, and
    "Model" ("Analog", "Digital") selects the engines' voicing.

    Only the engine that plays holds delay lines: "Mode" gives the incoming
    engine its lines before it plays and takes them from the outgoing one once
    no block runs it, on the thread that changes "Mode" (never the audio
    thread). An instance a crossfader keeps on standby holds none. The engines
    are built unable to play reversed, since no control or model of the effect
    turns "Reverse Mode" on: they hold no reverse lines at all. */
class DualDelay : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    struct Model
    {
        enum Value : int
        {
            Analog = 0,
            Digital = 1
        };
    };

    enum Parameters
    {
        statusParameter,
        modeParameter,
        mixAParameter,
        delayTimeAParameter,
        delayTempoAParameter,
        feedbackAParameter,
        mixBParameter,
        delayTimeBParameter,
        delayTempoBParameter,
        feedbackBParameter,
        pitchModRateParameter,
        pitchModDepthParameter,
        hpfFrequencyParameter,
        lpfFrequencyParameter,
        offsetParameter,
        panAParameter,
        panBParameter,
        bpmSyncParameter,
        tailSpilloverParameter,
        numParameters
    };

    static constexpr float tailMs = 30000.0f;

    DualDelay(const String& name, float sampleRate);
    ~DualDelay() override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    using ProgrammableSpecializedAudioProcessor<double>::processActiveMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<double>::processActiveStereo;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override;

    /** Sets the voicing parameters of one engine, then clears it when asked. */
    void applyModelPreset(LabDelayV2& engine, Model::Value model, bool resetAfter);
    /** Sends "Feedback A" and "Feedback B", scaled by the current model, to both engines. */
    void applyFeedback();

    const LabDelayV2& getEngineDual() const noexcept { return engineDual; }
    const LabDelayV2& getEngineSingle() const noexcept { return engineSingle; }
    LabDelayV2& getEngineDual() noexcept { return engineDual; }
    LabDelayV2& getEngineSingle() noexcept { return engineSingle; }
    const LabDelayV2* getActiveEngine() const noexcept { return activeEngine.load(std::memory_order_acquire); }

    bool releaseProcessingStorage() override;
    void restoreProcessingStorage() override;

protected:
    void sampleRateChanged(float rate) override;
    void blockSizeChanged(int frames) override;
    void onReset() override;
    void onCopyState(const AudioComponent& other) override;
    void onCopyStateForCrossfade(const AudioComponent& other) override;
    void onTempoChanged(float bpm) override;
    void onForcedProcessingModeChanging(int newMode, bool immediate) override;

    void parameterChanged(int index, float value) override;
    Result validateMetadata(const String& key, const Variant& value) override;
    void metadataWillChange(const String& key, const Variant& value) override;
    void metadataChanged(const String& key, const Variant& value) override;

private:
    void setOnBoth(int engineIndex, float v);
    void switchEngine(LabDelayV2* next);
    void copyEngines(const DualDelay& source, bool forCrossfade);

    LabDelayV2 engineDual;
    LabDelayV2 engineSingle;
    std::atomic<LabDelayV2*> activeEngine;
    HashMap<String, Model::Value> modelMap;
    // The model's feedback scale, kept apart so that a feedback change (from a MIDI
    // binding, on the audio thread) reads no metadata and builds no text.
    std::atomic<float> feedbackScale {0.75f};
    // Blocks and state copies on the audio thread, so that an engine's lines
    // are freed only once nothing that may have seen them runs.
    mutable AudioBlockEpoch blockEpoch;
    // Serialises the threads that give and take lines; the audio thread never takes it.
    std::mutex storageMutex;
    bool onStandby = false;
};
} // namespace Corvane
