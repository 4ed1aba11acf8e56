#pragma once

#include "effects/reverb/FDNRoomReverbV1.h"
#include "effects/reverb/PlateReverb.h"

#include <atomic>
#include <memory>

namespace Corvane
{
/** The "Reverb" rack effect: one set of controls over three reverb types
    chosen by the "Model" metadata, two room reverbs ("Studio", "Chamber")
    and the plate ("Digital"). Only the current type processes; a type that
    becomes current gets the effect's settings and starts from silence. */
class BrelanzaReverb : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        dryLevelParameter,
        wetLevelParameter,
        preDelayParameter,
        timeParameter,
        spreadParameter,
        hpfFrequencyParameter,
        lpfFrequencyParameter,
        preModulationRateParameter,
        preModulationDepthParameter,
        tailSpilloverParameter,
        numParameters
    };

    enum Model
    {
        digitalModel,
        studioModel,
        chamberModel
    };

    static constexpr float tailOutMs = 5000.0f;
    static const String& modelKey();
    static const String& modelName(int model);

    BrelanzaReverb(const String& name, float sampleRate);
    ~BrelanzaReverb() override;

    void parameterChanged(int index, float value) override;
    Result validateMetadata(const String& key, const Variant& value) override;
    void metadataChanged(const String& key, const Variant& value) override;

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

    int getCurrentModel() const noexcept { return currentModel.load(std::memory_order_acquire); }
    PlateReverb& getDigitalCore() noexcept { return *digitalCore; }
    FDNRoomReverbV1& getStudioCore() noexcept { return *studioCore; }
    FDNRoomReverbV1& getChamberCore() noexcept { return *chamberCore; }

private:
    ProgrammableSpecializedAudioProcessor<double>& core(int model) noexcept;
    void copyParametersTo(int model, bool resetAfter);
    void scheduleResetOfAllCores() noexcept;

    std::unique_ptr<PlateReverb> digitalCore;
    std::unique_ptr<FDNRoomReverbV1> studioCore;
    std::unique_ptr<FDNRoomReverbV1> chamberCore;
    // -1 until construction completes; the audio thread picks it up at its next block.
    std::atomic<int> currentModel { -1 };
};
} // namespace Corvane
