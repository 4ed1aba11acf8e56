/*
 * Runs a stereo delay on one of two inner engines: engineDual takes separate A and B settings for
 * its sides, engineSingle uses the A settings for both. Shared and A settings go to both engines,
 * so the idle one is ready when Mode selects it, while audio goes only to activeEngine. Off
 * standby the idle engine gives up its line memory; storageMutex orders those changes, and
 * blockEpoch lets a switch wait for blocks and copies that may still use the old lines. Changing
 * Model loads a table of engine settings and rescales the feedback.
 */
#include "effects/delay/DualDelay.h"
#include "effects/common/TailSpillover.h"

#include "core/Result.h"
#include "core/values/Variant.h"
#include "framework/components/ParameterRange.h"
#include "framework/processors/ProcessingMode.h"

namespace Corvane
{
namespace
{
const char* const modelKey = "Model";

// One engine parameter and its value under each model. No control of the effect drives a parameter
// in the table, so loading a model leaves the user's settings alone. For example,
// peak1GainParameter gets 0.54 for Analog and 0.5 for Digital.
struct PresetEntry
{
    int parameter;
    float analog;
    float digital;
};

// In the order they are sent.
constexpr PresetEntry presetTable[] = {
    {LabDelayV2::hpfModeParameter, 0.0f, 1.0f},
    {LabDelayV2::lpfModeParameter, 0.0f, 1.0f},
    {LabDelayV2::crossFeedbackLeftToRightParameter, 0.0f, 0.0f},
    {LabDelayV2::crossFeedbackRightToLeftParameter, 0.0f, 0.0f},
    {LabDelayV2::pingPongParameter, 0.0f, 0.0f},
    {LabDelayV2::peak1GainParameter, 0.54f, 0.5f},
    {LabDelayV2::peak1FrequencyParameter, 0.0975f, 0.5f},
    {LabDelayV2::peak1QParameter, 0.11f, 0.5f},
    {LabDelayV2::peak2GainParameter, 0.54f, 0.5f},
    {LabDelayV2::peak2FrequencyParameter, 0.2f, 0.5f},
    {LabDelayV2::peak2QParameter, 0.16f, 0.5f},
    {LabDelayV2::pitchWaveformParameter, 1.0f, 1.0f},
    {LabDelayV2::pitchSmoothingParameter, 1.0f, 1.0f},
    {LabDelayV2::amplitudeWaveformParameter, 0.0f, 0.0f},
    {LabDelayV2::amplitudeRateParameter, 0.0f, 0.5f},
    {LabDelayV2::amplitudeDepthParameter, 0.0f, 0.0f},
    {LabDelayV2::amplitudeSmoothingParameter, 1.0f, 1.0f},
    {LabDelayV2::flutterSmoothingParameter, 0.0f, 0.0f},
    {LabDelayV2::flutterDepthParameter, 0.0f, 0.0f},
    {LabDelayV2::flutterHoldTimeParameter, 0.0f, 0.0f},
    {LabDelayV2::spreadParameter, 0.75f, 0.5f},
    {LabDelayV2::clipperDriveParameter, 0.065f, 0.0f},
    {LabDelayV2::clipperKneeParameter, 1.0f, 0.0f},
    {LabDelayV2::duckingFactorParameter, 0.0f, 0.0f},
    {LabDelayV2::duckingAttackParameter, 0.0f, 0.0f},
    {LabDelayV2::duckingReleaseParameter, 0.0f, 0.0f},
    {LabDelayV2::duckingSidechainParameter, 0.0f, 0.0f},
    {LabDelayV2::reverseModeParameter, 0.0f, 0.0f},
    {LabDelayV2::reverseFadingParameter, 0.0f, 0.0f},
};

// The engine parameter that controls 10 to 17 drive on both engines.
constexpr int sharedTargets[] = {
    LabDelayV2::pitchRateParameter,   LabDelayV2::pitchDepthParameter, LabDelayV2::hpfFrequencyParameter,
    LabDelayV2::lpfFrequencyParameter, LabDelayV2::stereoDeviationParameter, LabDelayV2::panLeftParameter,
    LabDelayV2::panRightParameter,    LabDelayV2::bpmSyncParameter};
} // namespace

// Starting on engineDual matches the Mode default of 1.0, so applying the defaults at the end
// needs no change of engine.
DualDelay::DualDelay(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters),
      // The model presets keep "Reverse Mode" off and no control reaches it.
      engineDual(String("Lab Delay"), 5.0, 2000.0, 44100.0f, true, LabDelayV2::Reverse::never),
      // Only the engine that plays holds lines, engineDual at first.
      engineSingle(String("Lab Delay"), 5.0, 2000.0, 44100.0f, false, LabDelayV2::Reverse::never),
      activeEngine(&engineDual)
{
    setTransition(tailMs, ProcessingMode::Bypass, false);
    modelMap.set(String("Analog"), Model::Analog);
    modelMap.set(String("Digital"), Model::Digital);
    // Only construction asks for a reset with the preset; a later model change keeps what the
    // lines hold.
    applyModelPreset(engineDual, Model::Analog, true);
    applyModelPreset(engineSingle, Model::Analog, true);

    const ParameterRange unit(0.0f, 1.0f);
    // Rows follow the parameter numbers: row i is declared as parameter i, so a misplaced row
    // would give a control another's name and default.
    const struct
    {
        const char* name;
        float value;
    } defaults[numParameters] = {{"Status", 1.0f},         {"Mode", 1.0f},           {"Mix A", 0.5f},
                                 {"Delay Time A", 0.5f},   {"Delay Tempo A", 0.5f},  {"Feedback A", 0.5f},
                                 {"Mix B", 0.5f},          {"Delay Time B", 0.5f},   {"Delay Tempo B", 0.5f},
                                 {"Feedback B", 0.5f},     {"Pitch Mod Rate", 0.5f}, {"Pitch Mod Depth", 0.0f},
                                 {"HPF Frequency", 0.0f},  {"LPF Frequency", 1.0f},  {"Offset", 0.0f},
                                 {"Pan A", 0.0f},          {"Pan B", 1.0f},          {"Bpm Sync", 0.0f},
                                 {"Tail Spillover", 0.0f}};
    for (int i = 0; i < numParameters; ++i)
        declareParameter(i, String(defaults[i].name), defaults[i].value, unit);
    declareMetadata(String(modelKey), Variant(String("Analog")));
    // Comes after all declarations because some changes read other parameters: Status looks at
    // Tail Spillover, and either feedback needs both A and B.
    applyAll();
}

DualDelay::~DualDelay() = default;

void DualDelay::setOnBoth(int engineIndex, float v)
{
    engineDual.setParameterValue(engineIndex, v);
    engineSingle.setParameterValue(engineIndex, v);
}

// The B settings reach engineDual only, so they are not heard while Mode is below 0.5.
// engineSingle gets each A value twice, once for each side.
void DualDelay::parameterChanged(int index, float v)
{
    switch (index)
    {
        case statusParameter:
            TailSpillover::applyStatus(*this, v, getParameterValue(tailSpilloverParameter), [this] { reset(); });
            break;
        case modeParameter:
            switchEngine(v >= 0.5f ? &engineDual : &engineSingle);
            break;
        case mixAParameter:
            engineDual.setParameterValue(LabDelayV2::wetLevelParameter, v);
            engineSingle.setParameterValue(LabDelayV2::wetLevelParameter, v);
            engineSingle.setParameterValue(LabDelayV2::wetLevelRightParameter, v);
            break;
        case delayTimeAParameter:
            engineDual.setParameterValue(LabDelayV2::delayTimeParameter, v);
            engineSingle.setParameterValue(LabDelayV2::delayTimeParameter, v);
            engineSingle.setParameterValue(LabDelayV2::delayTimeRightParameter, v);
            break;
        case delayTempoAParameter:
            engineDual.setParameterValue(LabDelayV2::delayTempoParameter, v);
            engineSingle.setParameterValue(LabDelayV2::delayTempoParameter, v);
            engineSingle.setParameterValue(LabDelayV2::delayTempoRightParameter, v);
            break;
        case feedbackAParameter:
        case feedbackBParameter:
            applyFeedback();
            break;
        case mixBParameter:
            engineDual.setParameterValue(LabDelayV2::wetLevelRightParameter, v);
            break;
        case delayTimeBParameter:
            engineDual.setParameterValue(LabDelayV2::delayTimeRightParameter, v);
            break;
        case delayTempoBParameter:
            engineDual.setParameterValue(LabDelayV2::delayTempoRightParameter, v);
            break;
        case tailSpilloverParameter:
            // Turning Tail Spillover off while Status is off cuts a tail that may still be
            // ringing. With Status on, the value just waits to be read at the next Status change.
            if (v < 0.5f && getParameterValue(statusParameter) < 0.5f)
            {
                finishTransition();
                reset();
            }
            break;
        default:
            // Control 12, for instance, gives 12 - 10 = 2 and so hpfFrequencyParameter;
            // sharedTargets must keep the order of the controls between these bounds.
            if (index >= pitchModRateParameter && index <= bpmSyncParameter)
                setOnBoth(sharedTargets[index - pitchModRateParameter], v);
            break;
    }
}

// Makes next the playing engine. Off standby a real switch blocks until earlier blocks and copies
// have ended, so the calling thread must be able to wait.
void DualDelay::switchEngine(LabDelayV2* next)
{
    const std::lock_guard<std::mutex> lock(storageMutex);
    // The lines must be there before the exchange, as a block may pick up next at once. On
    // standby, restoreProcessingStorage supplies them later.
    if (!onStandby && !next->holdsLines())
        next->restoreLines();
    LabDelayV2* previous = activeEngine.exchange(next, std::memory_order_seq_cst);
    // Mode moving from 0.6 to 0.9 ends here; going on would reset the engine that is playing.
    if (previous == next)
        return;
    // The clear itself runs on the audio thread before that engine plays again.
    previous->reset();
    if (onStandby)
        return;
    // A copy that begins from here leaves the lines alone; a block or a copy
    // that began before may still use them.
    previous->withdrawLines();
    // Taken after the exchange and the withdrawal: later blocks load next, so only users from
    // before this point have to be waited for.
    const std::uint64_t ticket = blockEpoch.getBlockTicket();
    blockEpoch.waitForAudioBlockBoundary(ticket);
    previous->releaseLines();
}

// Returns whether any lines were given up, so a repeated call answers false. Unlike switchEngine
// it does not wait for a block boundary: no block or copy may be running.
bool DualDelay::releaseProcessingStorage()
{
    const std::lock_guard<std::mutex> lock(storageMutex);
    onStandby = true;
    bool released = false;
    for (LabDelayV2* engine : {&engineDual, &engineSingle})
        if (engine->holdsLines())
        {
            engine->releaseLines();
            released = true;
        }
    return released;
}

// Only the active engine gets lines back. If Mode changed on standby, that is the newly chosen
// one.
void DualDelay::restoreProcessingStorage()
{
    const std::lock_guard<std::mutex> lock(storageMutex);
    onStandby = false;
    LabDelayV2* engine = activeEngine.load(std::memory_order_seq_cst);
    if (!engine->holdsLines())
        engine->restoreLines();
}

// Works from both stored values, not the one that changed, because a new model must rescale them
// too. With Analog's 0.75, a Feedback A of 0.8 reaches the engines as 0.6.
void DualDelay::applyFeedback()
{
    const float scale = feedbackScale.load(std::memory_order_relaxed);
    const float a = getParameterValue(feedbackAParameter);
    const float b = getParameterValue(feedbackBParameter);
    engineDual.setParameterValue(LabDelayV2::feedbackParameter, a * scale);
    engineDual.setParameterValue(LabDelayV2::feedbackRightParameter, b * scale);
    engineSingle.setParameterValue(LabDelayV2::feedbackParameter, a * scale);
    engineSingle.setParameterValue(LabDelayV2::feedbackRightParameter, a * scale);
}

void DualDelay::applyModelPreset(LabDelayV2& engine, Model::Value model, bool resetAfter)
{
    for (const auto& entry : presetTable)
        engine.setParameterValue(entry.parameter, model == Model::Analog ? entry.analog : entry.digital);
    if (resetAfter)
        engine.reset();
}

Result DualDelay::validateMetadata(const String& key, const Variant& value)
{
    // Only a model the effect knows may be stored: any other would leave no voicing behind it.
    if (key == String(modelKey) && !(value.isString() && modelMap.containsKey(value.getString())))
        return Result(false, "KO");
    return Result(true, "OK");
}

// Runs while the old model is still stored, which makes the comparison below possible; choosing
// the same model again changes nothing. Feedback follows in metadataChanged.
void DualDelay::metadataWillChange(const String& key, const Variant& value)
{
    if (!(key == String(modelKey)) || !value.isString() || !modelMap.containsKey(value.getString()))
        return;
    const Variant current = getMetadataValue(key);
    if (current.isString() && current.getString() == value.getString())
        return;
    const Model::Value model = modelMap.get(value.getString());
    applyModelPreset(engineDual, model, false);
    applyModelPreset(engineSingle, model, false);
}

void DualDelay::metadataChanged(const String& key, const Variant& value)
{
    if (key == String(modelKey) && value.isString() && modelMap.containsKey(value.getString()))
    {
        // The scale is stored first because applyFeedback reads it back.
        feedbackScale.store(modelMap.get(value.getString()) == Model::Analog ? 0.75f : 1.0f,
                            std::memory_order_relaxed);
        applyFeedback();
    }
}

void DualDelay::sampleRateChanged(float rate)
{
    // A released line takes the new size only; one given back meanwhile would miss it.
    const std::lock_guard<std::mutex> lock(storageMutex);
    engineDual.setSampleRate(rate);
    engineSingle.setSampleRate(rate);
}

void DualDelay::blockSizeChanged(int frames)
{
    engineDual.setBlockSize(frames);
    engineSingle.setBlockSize(frames);
}

void DualDelay::onReset()
{
    engineDual.reset();
    engineSingle.reset();
}

// The scopes make a switch on either effect wait before it releases lines in use here. They open
// before holdsLines is asked, or the lines could go between the test and the copy.
void DualDelay::copyEngines(const DualDelay& source, bool forCrossfade)
{
    const AudioBlockEpoch::Scope mine(blockEpoch);
    const AudioBlockEpoch::Scope theirs(source.blockEpoch);
    // An engine without lines is one that does not play: the lines it would
    // take are those of a cleared engine, as restoring them gives it.
    const std::pair<LabDelayV2*, const LabDelayV2*> pairs[] = {{&engineDual, &source.engineDual},
                                                               {&engineSingle, &source.engineSingle}};
    for (const auto& [into, from] : pairs)
    {
        if (!into->holdsLines() || !from->holdsLines())
            continue;
        if (forCrossfade)
            into->copyStateForCrossfade(*from);
        else
            into->copyStateFrom(*from);
    }
}

void DualDelay::onCopyState(const AudioComponent& other)
{
    if (const auto* source = dynamic_cast<const DualDelay*>(&other))
        copyEngines(*source, false);
}

void DualDelay::onCopyStateForCrossfade(const AudioComponent& other)
{
    if (const auto* source = dynamic_cast<const DualDelay*>(&other))
        copyEngines(*source, true);
}

// The idle engine needs the tempo too, or a later Mode switch would bring in synced delays at the
// old one.
void DualDelay::onTempoChanged(float bpm)
{
    engineDual.setTempo(bpm);
    engineSingle.setTempo(bpm);
}

// Ends any running transition and resets both engines, whether or not the bypass is immediate.
void DualDelay::onForcedProcessingModeChanging(int newMode, bool)
{
    if (newMode != ProcessingMode::Bypass)
        return;
    finishTransition();
    reset();
}

// The scope opens before the engine is loaded; in the other order a switch could release the lines
// in between. The engine is read once, so a switch takes effect from the next block.
void DualDelay::processActiveMono(const double* input, double* output, int frames)
{
    const AudioBlockEpoch::Scope block(blockEpoch);
    activeEngine.load(std::memory_order_seq_cst)->processMono(input, output, frames);
}

void DualDelay::processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames)
{
    const AudioBlockEpoch::Scope block(blockEpoch);
    activeEngine.load(std::memory_order_seq_cst)->processMonoToStereo(input, output0, output1, frames);
}

// The scope lasts until processStereo returns, keeping the lines in place for the whole block.
void DualDelay::processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                    int frames)
{
    const AudioBlockEpoch::Scope block(blockEpoch);
    activeEngine.load(std::memory_order_seq_cst)->processStereo(input0, input1, output0, output1, frames);
}
} // namespace Corvane
