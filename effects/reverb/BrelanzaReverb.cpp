/*
 * Runs one of three reverb cores, a plate and two differently tuned feedback delay network rooms,
 * behind a single set of parameters. A "Model" metadata string picks the core, whose index is kept
 * in an atomic that each processing call reads once. Parameter changes go only to the current
 * core; a core that is switched in first receives all parameters and a scheduled reset, and only
 * then is its index published. Sample rate, block size and resets go to all three, so an idle core
 * is ready to be chosen. Status, tail spillover and forced bypass decide when the remaining tails
 * are cut.
 */
#include "effects/reverb/BrelanzaReverb.h"
#include "effects/common/TailSpillover.h"

#include "framework/processors/ProcessingMode.h"

namespace Corvane
{
namespace
{
// Holds the settings that distinguish the two rooms. None of them is written by
// copyParametersTo(), so they last for the life of the core.
struct RoomPreset
{
    float diffusion1, diffusion2, density, highBandwidth, lowBandwidth, time;
    int timeBase, timeStep, diffusionBase, diffusionStep;
};

constexpr RoomPreset studioPreset {0.287f, 1.0f, 0.38f, 6000.0f, 150.0f, 0.295f, 1500, 1, 1500, 1};
constexpr RoomPreset chamberPreset {0.244f, 0.5f, 0.5f, 6000.0f, 120.0f, 0.193f, 3509, 5, 1892, 3};

std::unique_ptr<FDNRoomReverbV1> makeRoom(const String& name, float rate, const RoomPreset& p)
{
    // Both rooms use the same class and size; their character comes from the preset alone.
    auto room = std::make_unique<FDNRoomReverbV1>(8, name, rate);
    room->setParameterRealValue(FDNRoomReverbV1::diffusion1Parameter, p.diffusion1);
    room->setParameterRealValue(FDNRoomReverbV1::diffusion2Parameter, p.diffusion2);
    room->setParameterRealValue(FDNRoomReverbV1::densityParameter, p.density);
    room->setParameterRealValue(FDNRoomReverbV1::highBandwidthParameter, p.highBandwidth);
    room->setParameterRealValue(FDNRoomReverbV1::lowBandwidthParameter, p.lowBandwidth);
    // This is the room's own time and stays at the preset. The reverb's "Time" drives the
    // regeneration instead.
    room->setParameterRealValue(FDNRoomReverbV1::timeParameter, p.time);
    room->setTimeBase(p.timeBase);
    room->setTimeStep(p.timeStep);
    room->setDiffusionBase(p.diffusionBase);
    room->setDiffusionStep(p.diffusionStep);
    // Stored last, so that the preset and not the class's own values becomes the room's default.
    room->storeCurrentAsDefault();
    return room;
}
} // namespace

const String& BrelanzaReverb::modelKey()
{
    static const String key("Model");
    return key;
}

const String& BrelanzaReverb::modelName(int model)
{
    // The order must match the model constants, which index this array. There is no range check,
    // so callers pass only digitalModel to chamberModel.
    static const String names[3] = {String("Digital"), String("Studio"), String("Chamber")};
    return names[model];
}

BrelanzaReverb::BrelanzaReverb(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters)
{
    setTransition(tailOutMs, ProcessingMode::Bypass, false);
    // The defaults are positions within the range, not real values: "LPF Frequency" at 1.0 stands
    // at the top, 22050, and "HPF Frequency" at 0.0 at the bottom, 20.
    declareParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(dryLevelParameter, "Dry Level", 1.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(wetLevelParameter, "Wet Level", 0.5f, ParameterRange(0.0f, 2.0f));
    declareParameter(preDelayParameter, "Pre Delay", 0.025f, ParameterRange(0.0f, 200.0f));
    declareParameter(timeParameter, "Time", 0.5f, ParameterRange(0.1f, 1.0f, 2, 9.0f));
    declareParameter(spreadParameter, "Spread", 0.5f, ParameterRange(0.5f, 1.5f));
    declareParameter(hpfFrequencyParameter, "HPF Frequency", 0.0f, ParameterRange(20.0f, 1000.0f, 1, 9.0f));
    declareParameter(lpfFrequencyParameter, "LPF Frequency", 1.0f, ParameterRange(4000.0f, 22050.0f, 1, 9.0f));
    declareParameter(preModulationRateParameter, "Pre Modulation Rate", 0.0f, ParameterRange(0.1f, 10.0f));
    declareParameter(preModulationDepthParameter, "Pre Modulation Depth", 0.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(tailSpilloverParameter, "Tail Spillover", 0.0f, ParameterRange(0.0f, 1.0f));
    // The declared default has to name the model that is stored as current further down.
    declareMetadata(modelKey(), Variant(modelName(studioModel)));

    studioCore = makeRoom(modelName(studioModel), sampleRate, studioPreset);
    chamberCore = makeRoom(modelName(chamberModel), sampleRate, chamberPreset);
    digitalCore = std::make_unique<PlateReverb>(modelName(digitalModel), sampleRate);
    digitalCore->setParameterValue(PlateReverb::earlyReflectionsParameter, 0.05f);
    digitalCore->setParameterValue(PlateReverb::dampingParameter, 0.65f);
    digitalCore->setParameterValue(PlateReverb::densityParameter, 0.25f);
    digitalCore->setParameterValue(PlateReverb::modulationDepthParameter, 0.0f);
    digitalCore->setParameterValue(PlateReverb::modulationRateParameter, 0.5f);
    digitalCore->storeCurrentAsDefault();

    // Stored only once all three cores exist, because a valid index lets parameterChanged() write
    // to them.
    currentModel.store(studioModel, std::memory_order_release);
    applyAll();
}

BrelanzaReverb::~BrelanzaReverb() = default;

// Any index other than digital or chamber gives the studio core, so there is a core to run for
// every value; copyParametersTo() falls back the same way.
ProgrammableSpecializedAudioProcessor<double>& BrelanzaReverb::core(int model) noexcept
{
    if (model == digitalModel)
        return *digitalCore;
    if (model == chamberModel)
        return *chamberCore;
    return *studioCore;
}

// Sends the whole parameter set to one core, translating where the cores differ. With resetAfter
// the core is also asked to clear itself, which a switch needs but an ordinary parameter change
// must not do, as it would cut the sounding tail.
void BrelanzaReverb::copyParametersTo(int model, bool resetAfter)
{
    if (model == digitalModel)
    {
        PlateReverb& plate = *digitalCore;
        plate.setParameterValue(PlateReverb::dryLevelParameter, getParameterValue(dryLevelParameter));
        plate.setParameterValue(PlateReverb::wetLevelParameter, getParameterValue(wetLevelParameter));
        plate.setParameterValue(PlateReverb::preDelayParameter, getParameterValue(preDelayParameter));
        plate.setParameterValue(PlateReverb::timeParameter, getParameterValue(timeParameter));
        // More spread means less damping on the plate: a "Spread" position of 0.8 gives a damping
        // of 0.2. The plate receives no pre-modulation values.
        plate.setParameterValue(PlateReverb::dampingParameter, 1.0f - getParameterValue(spreadParameter));
        plate.setParameterValue(PlateReverb::hpfFrequencyParameter, getParameterValue(hpfFrequencyParameter));
        plate.setParameterValue(PlateReverb::lpfFrequencyParameter, getParameterValue(lpfFrequencyParameter));
        if (resetAfter)
            plate.scheduleReset();
        return;
    }
    // The rooms take positions within the range, except for regeneration, which takes the real
    // value of "Time" because its range ends lower.
    FDNRoomReverbV1& room = model == chamberModel ? *chamberCore : *studioCore;
    room.setParameterValue(FDNRoomReverbV1::dryLevelParameter, getParameterValue(dryLevelParameter));
    room.setParameterValue(FDNRoomReverbV1::wetLevelParameter, getParameterValue(wetLevelParameter));
    room.setParameterValue(FDNRoomReverbV1::preDelayParameter, getParameterValue(preDelayParameter));
    // Beyond 0.69 the room's range holds the regeneration at its top.
    room.setParameterRealValue(FDNRoomReverbV1::regenerationParameter, getParameterRealValue(timeParameter));
    room.setParameterValue(FDNRoomReverbV1::spreadParameter, getParameterValue(spreadParameter));
    room.setParameterValue(FDNRoomReverbV1::hpfFrequencyParameter, getParameterValue(hpfFrequencyParameter));
    room.setParameterValue(FDNRoomReverbV1::lpfFrequencyParameter, getParameterValue(lpfFrequencyParameter));
    room.setParameterValue(FDNRoomReverbV1::preModulationRateParameter, getParameterValue(preModulationRateParameter));
    room.setParameterValue(FDNRoomReverbV1::preModulationDepthParameter,
                           getParameterValue(preModulationDepthParameter));
    if (resetAfter)
        room.scheduleReset();
}

void BrelanzaReverb::scheduleResetOfAllCores() noexcept
{
    digitalCore->scheduleReset();
    studioCore->scheduleReset();
    chamberCore->scheduleReset();
}

// Sorts a change into three cases: sound parameters are copied to the current core, while "Tail
// Spillover" and "Status" decide what happens to the tail.
void BrelanzaReverb::parameterChanged(int index, float value)
{
    const int model = currentModel.load(std::memory_order_acquire);
    // The test relies on the sound parameters being numbered without a gap from dry level to
    // pre-modulation depth; a new one belongs between them.
    if (index >= dryLevelParameter && index <= preModulationDepthParameter)
    {
        // A negative index means that no model has been set yet, so no core is touched.
        if (model >= 0)
            copyParametersTo(model, false);
        return;
    }
    if (index == tailSpilloverParameter)
    {
        // Turning spillover off matters at once only while the pedal is already off: the tail
        // still ringing out is ended and the cores are cleared. With the status on, the new value
        // is simply read at the next status change.
        if (value < 0.5f && getParameterValue(statusParameter) < 0.5f)
        {
            finishTransition();
            scheduleResetOfAllCores();
        }
        return;
    }
    if (index == statusParameter)
    {
        TailSpillover::applyStatus(*this, value, getParameterValue(tailSpilloverParameter),
                                   [this] { scheduleResetOfAllCores(); });
    }
}

// Accepts only the model key with a string that exactly equals one of the three names; another
// key, type or spelling is refused.
Result BrelanzaReverb::validateMetadata(const String& key, const Variant& value)
{
    if (key == modelKey() && value.isString())
    {
        const String name = value.getString();
        for (int model = digitalModel; model <= chamberModel; ++model)
            if (name == modelName(model))
                return Result(true, "OK");
    }
    return Result(false, "KO");
}

void BrelanzaReverb::metadataChanged(const String& key, const Variant& value)
{
    if (!(key == modelKey()) || !value.isString())
        return;
    const String name = value.getString();
    for (int model = digitalModel; model <= chamberModel; ++model)
    {
        if (!(name == modelName(model)))
            continue;
        // Choosing the current model again does nothing, so its tail rings on.
        if (model != currentModel.load(std::memory_order_acquire))
        {
            // The incoming core is set up and due for a clear before the audio thread sees it.
            copyParametersTo(model, true);
            // The release store pairs with the acquire loads in the processing methods: whoever
            // reads the new index also sees the parameters written before it.
            currentModel.store(model, std::memory_order_release);
        }
        return;
    }
}

// Idle cores follow too, since a later switch copies parameters but not the rate; the same holds
// for the block size.
void BrelanzaReverb::sampleRateChanged(float rate)
{
    digitalCore->setSampleRate(rate);
    studioCore->setSampleRate(rate);
    chamberCore->setSampleRate(rate);
}

void BrelanzaReverb::blockSizeChanged(int frames)
{
    digitalCore->setBlockSize(frames);
    studioCore->setBlockSize(frames);
    chamberCore->setBlockSize(frames);
}

// Resets the cores directly, whereas scheduleResetOfAllCores() only leaves a request with each of
// them.
void BrelanzaReverb::onReset()
{
    digitalCore->reset();
    studioCore->reset();
    chamberCore->reset();
}

void BrelanzaReverb::onForcedProcessingModeChanging(int newMode, bool)
{
    // Only a forced bypass cuts the tail; other modes leave the transition and the cores as they
    // are.
    if (newMode != ProcessingMode::Bypass)
        return;
    finishTransition();
    scheduleResetOfAllCores();
}

void BrelanzaReverb::processActiveMono(const double* input, double* output, int frames)
{
    // The index is read once per call, so a model switch takes effect between blocks and never
    // within one.
    core(currentModel.load(std::memory_order_acquire)).processMono(input, output, frames);
}

void BrelanzaReverb::processActiveMonoToStereo(const double* input, double* left, double* right, int frames)
{
    // The core makes both channels from the mono input itself; dry and wet levels are applied
    // there too, as copyParametersTo() passes them on.
    core(currentModel.load(std::memory_order_acquire)).processMonoToStereo(input, left, right, frames);
}

void BrelanzaReverb::processActiveStereo(const double* inputLeft, const double* inputRight, double* left,
                                         double* right, int frames)
{
    core(currentModel.load(std::memory_order_acquire)).processStereo(inputLeft, inputRight, left, right, frames);
}
} // namespace Corvane
