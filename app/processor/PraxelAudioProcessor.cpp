#include "app/processor/PraxelAudioProcessor.h"

#include "amp/model/AmpSimulatorProcessor.h"
#include "cabinet/archive/PraxelCabinet.h"
#include "core/Result.h"
#include "dsp/oversampling/PolyphaseIIRPrototype.h"
#include "framework/processors/ProcessingMode.h"
#include "framework/processors/SampleRuns.h"

#include <algorithm>
#include <cmath>

namespace
{
using Corvane::AudioBlockEpoch;
using Corvane::LoadRecord;
using Corvane::ProcessingMode;
using Corvane::String;
using Corvane::Variant;

constexpr double transparentValues[LoadRecord::numValues] = { 0.0,    4.0,    0.001, 0.001, 0.001, 14382.0,
                                                              0.0105, 1e-12,  1e-12, 1e-12, 1e-12 };

// A cabinet's 20 parameters (from its first index): the model's parameter by
// name, and the convolver's by index or -1.
struct CabinetTarget
{
    const char* modelParameter;
    int convolverParameter;
};

constexpr CabinetTarget cabinetTargets[20] = {
    { "X", -1 },           { "Y", -1 },           { "Z", -1 },           { "W", -1 },
    { "Resonance", 2 },    { "Late Reflections", -1 }, { "HPF", 3 },     { "LPF", 4 },
    { "Phase", 8 },        { "Level", 1 },        { "Panning", 6 },      { "Peak 1 Freq", -1 },
    { "Peak 2 Freq", -1 }, { "Peak 3 Freq", -1 }, { "Peak 1 Gain", -1 }, { "Peak 2 Gain", -1 },
    { "Peak 3 Gain", -1 }, { "Peak 1 Q", -1 },    { "Peak 2 Q", -1 },    { "Peak 3 Q", -1 },
};

constexpr const char* peakStatusParameters[3] = { "Peak 1 Status", "Peak 2 Status", "Peak 3 Status" };

int parameterIndexOf(const Corvane::ProgrammableComponent& component, const char* name)
{
    const String wanted(name);
    for (int i = 0; i < component.getNumParameters(); ++i)
        if (component.getParameterName(i) == wanted)
            return i;
    return -1;
}

int oversamplingFactorFor(float rate, int maximum) noexcept
{
    int k = static_cast<int>(std::ceil(44100.0 / static_cast<double>(rate) * 4.0));
    k = std::clamp(k, 1, maximum);
    int power = 1;
    while (power < k)
        power <<= 1;
    return std::min(power, maximum);
}

void toFloat(const double* source, float* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = static_cast<float>(source[i]);
}

void toDouble(const float* source, double* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = static_cast<double>(source[i]);
}

void toDoubleFinite(const float* source, double* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = std::isfinite(source[i]) ? static_cast<double>(source[i]) : 0.0;
}

void scaleSamples(double* samples, double gain, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        samples[i] *= gain;
}

// Non-finite input (a broken host buffer, an upstream fault) would stay in
// every filter state of the chain; silence stands in for it.
void copyFinite(const double* source, double* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = std::isfinite(source[i]) ? source[i] : 0.0;
}

void addInto(const double* a, const double* b, double* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = a[i] + b[i];
}
} // namespace

// ---- names and constants

const String& PraxelAudioProcessor::modelKey(int cabinet)
{
    static const String keys[2] = { String("Cab1Model"), String("Cab2Model") };
    return keys[cabinet == 1 ? 1 : 0];
}

const String& PraxelAudioProcessor::irPathKey(int cabinet)
{
    static const String keys[2] = { String("Cab1IRPath"), String("Cab2IRPath") };
    return keys[cabinet == 1 ? 1 : 0];
}

const String& PraxelAudioProcessor::typeKey(int cabinet)
{
    static const String keys[2] = { String("Cab1Type"), String("Cab2Type") };
    return keys[cabinet == 1 ? 1 : 0];
}

const String& PraxelAudioProcessor::internalType()
{
    static const String value("Cab1TypeInternal");
    return value;
}

const String& PraxelAudioProcessor::externalType()
{
    static const String value("Cab1TypeExternal");
    return value;
}

LoadRecord PraxelAudioProcessor::transparentLoadRecord() noexcept
{
    LoadRecord record {};
    for (int i = 0; i < LoadRecord::numValues; ++i)
        record.values[i] = transparentValues[i];
    return record;
}

// ---- one place's two graphs

PraxelAudioProcessor::GraphPair::GraphPair(int numInputs, int numOutputs, float rate, const RoutingSelector& s)
    : Corvane::SpecializedAudioProcessor<double>(numInputs, numOutputs, rate), selector(s)
{
    graphs[0] = std::make_unique<Graph>(numInputs, numOutputs, rate);
    graphs[1] = std::make_unique<Graph>(numInputs, numOutputs, rate);
}

void PraxelAudioProcessor::GraphPair::sampleRateChanged(float rate)
{
    graphs[0]->setSampleRate(rate);
    graphs[1]->setSampleRate(rate);
}

void PraxelAudioProcessor::GraphPair::blockSizeChanged(int frames)
{
    graphs[0]->setBlockSize(frames);
    graphs[1]->setBlockSize(frames);
}

void PraxelAudioProcessor::GraphPair::onReset()
{
    graphs[selector.block]->reset();
}

float PraxelAudioProcessor::GraphPair::getProcessingLatency() const
{
    return graphs[selector.active.load(std::memory_order_acquire)]->getLatency();
}

void PraxelAudioProcessor::GraphPair::onTempoChanged(float bpm)
{
    graphs[0]->setTempo(bpm);
    graphs[1]->setTempo(bpm);
}

void PraxelAudioProcessor::GraphPair::onInputBlockInfoChanged(int input, const BlockInfo& info)
{
    graphs[selector.block]->setInputBlockInfo(input, info);
}

void PraxelAudioProcessor::GraphPair::processActiveMono(const double* input, double* output, int frames)
{
    graphs[selector.block]->processMono(input, output, frames);
}

void PraxelAudioProcessor::GraphPair::processActiveMonoToStereo(const double* input, double* output0,
                                                               double* output1, int frames)
{
    graphs[selector.block]->processMonoToStereo(input, output0, output1, frames);
}

void PraxelAudioProcessor::GraphPair::processActiveStereo(const double* input0, const double* input1,
                                                         double* output0, double* output1, int frames)
{
    graphs[selector.block]->processStereo(input0, input1, output0, output1, frames);
}

void PraxelAudioProcessor::GraphPair::processActiveDualMono(const double* input0, const double* input1,
                                                           double* output0, double* output1, int frames)
{
    graphs[selector.block]->processDualMono(input0, input1, output0, output1, frames);
}

// ---- construction

PraxelAudioProcessor::PraxelAudioProcessor(PraxelCabinetManager& manager, float sampleRate)
    : Corvane::ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, "Praxel", Parameter::numParameters),
      preGraphLeft(1, 1, sampleRate, selector),
      preGraphRight(1, 1, sampleRate, selector),
      postGraphMono(1, 1, sampleRate, selector),
      postGraphMonoToStereo(1, 2, sampleRate, selector),
      postGraphStereo(2, 2, sampleRate, selector),
      oversampler(Corvane::createOversamplerPrototypes(), 44100.0f),
      cabinetMergerLeft(sampleRate),
      cabinetMergerRight(sampleRate),
      equaliserLeft("Brelanza GEQ-9", 44100.0f),
      equaliserRight("Brelanza GEQ-9", 44100.0f),
      cabinetManager(manager)
{
    const Corvane::RadialIRGrid* transparentGrid = PraxelCabinet::getTransparentCabinet()->getGrid();
    static const char* const convolverNames[2][2] = { { "Convolver1L", "Convolver1R" },
                                                      { "Convolver2L", "Convolver2R" } };
    for (int c = 0; c < 2; ++c)
        for (int ch = 0; ch < 2; ++ch)
            models[c][ch] = std::make_unique<Corvane::Azimut4>(transparentGrid, sampleRate);
    for (int c = 0; c < 2; ++c)
        for (int ch = 0; ch < 2; ++ch)
            convolvers[c][ch] = std::make_unique<Convolver>(convolverNames[c][ch], sampleRate);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < LoadRecord::numValues; ++i)
            cabinetLoadRecords[c][i].store(transparentValues[i], std::memory_order_relaxed);

    for (int i = 0; i < numSlots; ++i)
        slots.add(nullptr);

    for (int i = 0; i < 20; ++i)
        modelTargets[i] = parameterIndexOf(*models[0][0], cabinetTargets[i].modelParameter);
    for (int i = 0; i < 3; ++i)
        modelPeakStatus[i] = parameterIndexOf(*models[0][0], peakStatusParameters[i]);
    const int level = parameterIndexOf(*models[0][0], "Level");
    for (int c = 0; c < 2; ++c)
        for (int ch = 0; ch < 2; ++ch)
        {
            if (level >= 0)
                models[c][ch]->setParameterRange(level, Corvane::ParameterRange(-36.0f, 0.0f));
            convolvers[c][ch]->setParameterRange(Convolver::Parameter::inputLevel,
                                                 Corvane::ParameterRange(-18.0f, 18.0f));
            models[c][ch]->setLateReflectionsNoise(400.0f, 16000, 0.23f, static_cast<Corvane::uint32>(c + 1));
        }

    declareParameter(Parameter::cabsProcessingMode, "Cabs Processing Mode", 0.0f, Corvane::ParameterRange(0.0f, 1.0f));
    for (int c = 0; c < 2; ++c)
    {
        declareMetadata(modelKey(c), Variant());
        declareMetadata(irPathKey(c), Variant());
        declareMetadata(typeKey(c), Variant(internalType()));
    }

    const float innerRate = oversampler.getSampleRate() * static_cast<float>(oversampler.getMaximumOversamplingFactor());
    oversampledGraphLeft = new GraphPair(1, 1, innerRate, selector);
    oversampler.getInnerProcessors().add(oversampledGraphLeft);
    oversampledGraphRight = new GraphPair(1, 1, innerRate, selector);
    oversampler.getInnerProcessors().add(oversampledGraphRight);
    oversampler.setOversamplingFactor(4);

    publishCabinetSettings(true);
    applyAll();

    // The members built at 44100 Hz follow a different starting rate at once.
    if (sampleRate != 44100.0f && validateSampleRate(sampleRate).ok)
        sampleRateChanged(sampleRate);
}

PraxelAudioProcessor::~PraxelAudioProcessor()
{
    // Nodes stop listening to the module processors, which the controller may delete after us.
    for (int place = 0; place < Place::numPlaces; ++place)
        for (int set = 0; set < 2; ++set)
            for (int slot = 0; slot < numSlots; ++slot)
                pair(place).get(set).removeSlotProcessor(slot);
}

PraxelAudioProcessor::GraphPair& PraxelAudioProcessor::pair(int place) noexcept
{
    return const_cast<GraphPair&>(static_cast<const PraxelAudioProcessor&>(*this).pair(place));
}

const PraxelAudioProcessor::GraphPair& PraxelAudioProcessor::pair(int place) const noexcept
{
    switch (place)
    {
        case Place::preLeft: return preGraphLeft;
        case Place::preRight: return preGraphRight;
        case Place::oversampledLeft: return *oversampledGraphLeft;
        case Place::oversampledRight: return *oversampledGraphRight;
        case Place::postMono: return postGraphMono;
        case Place::postMonoToStereo: return postGraphMonoToStereo;
        default: return postGraphStereo;
    }
}

const PraxelAudioProcessor::Graph& PraxelAudioProcessor::getGraph(int place) const
{
    return pair(place).get(selector.active.load(std::memory_order_acquire));
}

Corvane::LoadRecord PraxelAudioProcessor::getCabinetLoadRecord(int cabinet) const noexcept
{
    LoadRecord record {};
    for (int i = 0; i < LoadRecord::numValues; ++i)
        record.values[i] = cabinetLoadRecords[cabinet][i].load(std::memory_order_relaxed);
    return record;
}

// ---- slots and routing

void PraxelAudioProcessor::setSlotModule(int slot, Instance* instance)
{
    if (slot < 0 || slot >= numSlots)
        return;
    {
        const std::lock_guard<std::mutex> lock(routingLock);
        // An instance stands in one slot at most: its processors run once per block.
        if (instance != nullptr)
            for (int i = 0; i < numSlots; ++i)
                if (i != slot && slots[i] == instance)
                    slots.set(i, nullptr);
        slots.set(slot, instance);
    }
    rebuildRouting();
    if (slot == Praxel::Slot::Amplifier)
        applyAmplifierLoadRecords();
}

void PraxelAudioProcessor::clearSlot(int slot)
{
    if (slot < 0 || slot >= numSlots)
        return;
    {
        const std::lock_guard<std::mutex> lock(routingLock);
        slots.set(slot, nullptr);
    }
    rebuildRouting();
}

void PraxelAudioProcessor::moveSlotModule(int from, int to)
{
    if (from < 0 || from >= numSlots || to < 0 || to >= numSlots)
        return;
    {
        const std::lock_guard<std::mutex> lock(routingLock);
        slots.move(from, to, true);
    }
    rebuildRouting();
}

PraxelModule::Instance* PraxelAudioProcessor::getSlotModule(int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return nullptr;
    const std::lock_guard<std::mutex> lock(routingLock);
    return slots[slot];
}

int PraxelAudioProcessor::getFirstOversampledSlot() const
{
    // Only slots that can run oversampled count: a model that needs it in an
    // effect slot must not push the amplifier out of every graph.
    for (int slot = 0; slot <= Praxel::Slot::Amplifier; ++slot)
    {
        const Instance* instance = slots[slot];
        if (instance != nullptr && instance->requiresOversampling())
            return slot;
    }
    return Praxel::Slot::Amplifier;
}

PraxelAudioProcessor::Targets PraxelAudioProcessor::computeTargets() const
{
    Targets targets;
    const int first = getFirstOversampledSlot();
    auto usable = [this](int slot) -> const Instance* {
        const Instance* instance = slots[slot];
        return instance != nullptr && instance->getProcessor(0) != nullptr && instance->getProcessor(1) != nullptr
                   ? instance
                   : nullptr;
    };
    for (int slot = 0; slot < Praxel::Slot::Amplifier; ++slot)
        if (const Instance* instance = usable(slot); instance != nullptr && slot < first)
        {
            targets.processors[Place::preLeft][slot] = instance->getProcessor(0);
            targets.processors[Place::preRight][slot] = instance->getProcessor(1);
        }
    for (int slot = 0; slot <= Praxel::Slot::Amplifier; ++slot)
        if (const Instance* instance = usable(slot); instance != nullptr && slot >= first)
        {
            targets.processors[Place::oversampledLeft][slot] = instance->getProcessor(0);
            targets.processors[Place::oversampledRight][slot] = instance->getProcessor(1);
        }
    for (int slot = Praxel::Slot::Effect1; slot < numSlots; ++slot)
        if (const Instance* instance = usable(slot))
        {
            targets.processors[Place::postMono][slot] = instance->getProcessor(0);
            targets.processors[Place::postMonoToStereo][slot] = instance->getProcessor(1);
            targets.processors[Place::postStereo][slot] = instance->getProcessor(1);
        }
    return targets;
}

namespace
{
bool isOversampledPlace(int place) noexcept
{
    return place == PraxelAudioProcessor::Place::oversampledLeft || place == PraxelAudioProcessor::Place::oversampledRight;
}
} // namespace

bool PraxelAudioProcessor::isRunningIn(int set, const ModuleProcessor* processor, bool oversampled) const
{
    for (int place = 0; place < Place::numPlaces; ++place)
    {
        if (isOversampledPlace(place) != oversampled)
            continue;
        const Graph& graph = pair(place).get(set);
        for (int slot = 0; slot < numSlots; ++slot)
            if (graph.getSlotProcessor(slot) == processor)
                return true;
    }
    return false;
}

bool PraxelAudioProcessor::removeDomainChanges(Targets& targets) const
{
    // A processor that runs now at one rate and is wanted at the other must be
    // prepared again, which cannot happen while a block may be inside it.
    const int running = selector.active.load(std::memory_order_acquire);
    bool any = false;
    for (int place = 0; place < Place::numPlaces; ++place)
        for (int slot = 0; slot < numSlots; ++slot)
        {
            ModuleProcessor* p = targets.processors[place][slot];
            if (p == nullptr || !isRunningIn(running, p, !isOversampledPlace(place)))
                continue;
            any = true;
            for (auto& row : targets.processors)
                for (auto& entry : row)
                    if (entry == p)
                        entry = nullptr;
        }
    return any;
}

void PraxelAudioProcessor::syncSet(int set, const Targets& targets, int runningSet)
{
    for (int place = 0; place < Place::numPlaces; ++place)
    {
        Graph& graph = pair(place).get(set);
        for (int slot = 0; slot < numSlots; ++slot)
        {
            ModuleProcessor* want = targets.processors[place][slot];
            ModuleProcessor* have = graph.getSlotProcessor(slot);
            if (have == want)
                continue;
            // Never in place: a node takes one processor for its whole life.
            if (have != nullptr)
                graph.removeSlotProcessor(slot);
            if (want != nullptr)
            {
                const bool prepare = runningSet >= 0 && !isRunningIn(runningSet, want, isOversampledPlace(place));
                graph.setSlotProcessor(slot, want, prepare);
            }
        }
        graph.releaseRetiredNodes(retainedNodes);
    }
}

void PraxelAudioProcessor::applyRouting(const Targets& targets)
{
    const int running = selector.active.load(std::memory_order_acquire);
    const int spare = 1 - running;
    syncSet(spare, targets, running);
    selector.active.store(spare, std::memory_order_seq_cst);
    // The set that was running is idle once the blocks that chose it are over.
    blockEpoch.waitForAudioBlockBoundary(blockEpoch.getBlockTicket());
    syncSet(running, targets, -1);
}

void PraxelAudioProcessor::publishRouted()
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        Instance* instance = slot == Praxel::Slot::Cabinet ? nullptr : slots[slot];
        routed[slot].store(instance, std::memory_order_seq_cst);
    }
}

void PraxelAudioProcessor::rebuildRouting()
{
    {
        const std::lock_guard<std::mutex> lock(routingLock);
        // A module entering takes its section's switch before any block can reach it.
        publishRouted();
        applySectionSwitches();

        const Targets targets = computeTargets();
        Targets settled = targets;
        if (removeDomainChanges(settled))
            applyRouting(settled);
        applyRouting(targets);

        // No switch or load record still being applied to a module that left.
        routedReaders.waitForEarlierReaders();
        for (int route = 0; route < 3; ++route)
            measureLatency(route);
    }
    applyPendingTempo();
}

// ---- section switches and load records

void PraxelAudioProcessor::applySectionSwitches()
{
    const Corvane::ReaderGate::Pass pass(routedReaders);
    auto modeOf = [this](int parameter) {
        return sectionSwitches[parameter].load(std::memory_order_acquire) >= 0.5f ? ProcessingMode::Process
                                                                                   : ProcessingMode::Bypass;
    };
    const int stomps = modeOf(Parameter::stompsStatus);
    const int amplifier = modeOf(Parameter::amplifierStatus);
    const int cabinet = modeOf(Parameter::cabinetStatus);
    const int effects = modeOf(Parameter::effectsStatus);
    for (int slot = 0; slot < numSlots; ++slot)
    {
        Instance* instance = routed[slot].load(std::memory_order_seq_cst);
        if (instance == nullptr)
            continue;
        const bool isAmplifier = slot == Praxel::Slot::Amplifier;
        const int mode = isAmplifier ? amplifier : (slot < Praxel::Slot::Amplifier ? stomps : effects);
        for (int i = 0; i < 2; ++i)
            if (ModuleProcessor* p = instance->getProcessor(i))
                p->setForcedProcessingMode(mode, isAmplifier);
    }
    cabinetMergerLeft.setForcedProcessingMode(cabinet, true);
    cabinetMergerRight.setForcedProcessingMode(cabinet, true);
}

void PraxelAudioProcessor::applyAmplifierLoadRecords()
{
    const Corvane::ReaderGate::Pass pass(routedReaders);
    Instance* amplifier = routed[Praxel::Slot::Amplifier].load(std::memory_order_seq_cst);
    if (amplifier == nullptr)
        return;
    const bool pan = panMode.load(std::memory_order_acquire);
    for (int i = 0; i < 2; ++i)
    {
        auto* amp = dynamic_cast<Corvane::AmpSimulatorProcessor<double>*>(amplifier->getProcessor(i));
        if (amp == nullptr)
            continue;
        amp->setLoadRecord(pan ? getCabinetLoadRecord(i) : LoadRecord::defaultRecord());
    }
}

// ---- the cabinet section's settings

PraxelAudioProcessor::CabinetPath* PraxelAudioProcessor::cabinetPath(int cabinet, int channel) const noexcept
{
    if (CabinetPath* stand = overrides[cabinet][channel].load(std::memory_order_acquire))
        return stand;
    if (external[cabinet].load(std::memory_order_acquire))
        return convolvers[cabinet][channel].get();
    return models[cabinet][channel].get();
}

void PraxelAudioProcessor::prepareCabinetPath(CabinetPath& path, const Merger& merger)
{
    if (merger.getSampleRate() > 0.0f)
        path.setSampleRate(merger.getSampleRate());
    if (merger.getBlockSize() > 0)
        path.setBlockSize(merger.getBlockSize());
    const float tempo = appliedTempo.load(std::memory_order_relaxed);
    if (tempo > 0.0f)
        path.setTempo(tempo);
}

void PraxelAudioProcessor::publishCabinetSettings(bool prepareNewPaths)
{
    for (;;)
    {
        const std::uint64_t version = cabinetVersion.load(std::memory_order_acquire);
        CabinetSettings settings;
        settings.version = version;
        settings.pan = panMode.load(std::memory_order_acquire);
        const float a = settings.pan ? 0.5f : balance.load(std::memory_order_acquire);
        for (int ch = 0; ch < 2; ++ch)
        {
            settings.routing[ch].processors[0] = cabinetPath(0, ch);
            settings.routing[ch].processors[1] = cabinetPath(1, ch);
            settings.routing[ch].gains[0] = 1.0f - a;
            settings.routing[ch].gains[1] = a;
        }
        if (prepareNewPaths)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                Merger& merger = getCabinetMerger(ch);
                for (int c = 0; c < 2; ++c)
                {
                    CabinetPath* path = settings.routing[ch].processors[c];
                    if (path != nullptr && path != merger.getProcessor(c))
                    {
                        // It may have left a path only just now.
                        cabinetSettings.waitForLatestChange();
                        merger.waitForLatestChange();
                        prepareCabinetPath(*path, merger);
                    }
                }
            }
        }
        cabinetSettings.publish(settings);
        // Without a block running, the mergers take it at once; a block takes it itself.
        if (!blockEpoch.isInsideBlock())
        {
            cabinetMergerLeft.setRouting(settings.routing[0]);
            cabinetMergerRight.setRouting(settings.routing[1]);
        }
        if (cabinetVersion.load(std::memory_order_acquire) == version)
            return;
    }
}

void PraxelAudioProcessor::updateCabinetGains()
{
    cabinetVersion.fetch_add(1, std::memory_order_acq_rel);
    publishCabinetSettings(false);
}

void PraxelAudioProcessor::setCabinetPathOverride(int cabinet, int channel, CabinetPath* processor)
{
    if (cabinet < 0 || cabinet > 1 || channel < 0 || channel > 1)
        return;
    const std::lock_guard<std::mutex> lock(cabinetLock);
    if (overrides[cabinet][channel].load() == processor)
        return;
    // Prepared before it can be reached.
    if (processor != nullptr)
    {
        cabinetSettings.waitForLatestChange();
        prepareCabinetPath(*processor, getCabinetMerger(channel));
    }
    overrides[cabinet][channel].store(processor, std::memory_order_release);
    cabinetVersion.fetch_add(1, std::memory_order_acq_rel);
    publishCabinetSettings(true);
}

void PraxelAudioProcessor::setCabinetType(int cabinet, const Variant& value)
{
    if (!value.isString())
        return;
    const String text = value.getString();
    bool toExternal;
    if (text == internalType())
        toExternal = false;
    else if (text == externalType())
        toExternal = true;
    else
        return;
    const std::lock_guard<std::mutex> lock(cabinetLock);
    // The same type again leaves the running processors alone.
    if (external[cabinet].load() == toExternal)
        return;
    CabinetPath* next[2];
    for (int ch = 0; ch < 2; ++ch)
        next[ch] = toExternal ? static_cast<CabinetPath*>(convolvers[cabinet][ch].get())
                              : static_cast<CabinetPath*>(models[cabinet][ch].get());
    cabinetSettings.waitForLatestChange();
    for (int ch = 0; ch < 2; ++ch)
    {
        getCabinetMerger(ch).waitForLatestChange();
        prepareCabinetPath(*next[ch], getCabinetMerger(ch));
    }
    external[cabinet].store(toExternal, std::memory_order_release);
    cabinetVersion.fetch_add(1, std::memory_order_acq_rel);
    publishCabinetSettings(true);
}

void PraxelAudioProcessor::setCabinetModel(int cabinet, const Variant& value)
{
    const PraxelCabinet* chosen = nullptr;
    if (value.isString())
    {
        const int index = cabinetManager.indexOf(value.getString());
        if (index >= 0 && cabinetManager.loadCabinet(index).ok)
        {
            const PraxelCabinet* loaded = cabinetManager.getCabinet(index);
            if (loaded != nullptr && loaded->getGrid() != nullptr && loaded->getStatus().ok)
                chosen = loaded;
        }
    }
    const Corvane::RadialIRGrid* grid =
        chosen != nullptr ? chosen->getGrid() : cabinetManager.getDefaultCabinet()->getGrid();
    for (int ch = 0; ch < 2; ++ch)
        models[cabinet][ch]->setIRHandler(grid);
    for (int i = 0; i < LoadRecord::numValues; ++i)
        cabinetLoadRecords[cabinet][i].store(chosen != nullptr ? chosen->getLoadRecord()[i] : transparentValues[i],
                                             std::memory_order_relaxed);
    applyAmplifierLoadRecords();
}

// ---- parameter dispatch and metadata

void PraxelAudioProcessor::dispatchCabinetParameter(int cabinet, int offset, float value)
{
    const CabinetTarget& target = cabinetTargets[offset];
    const int modelIndex = modelTargets[offset];
    for (int ch = 0; ch < 2; ++ch)
        if (modelIndex >= 0)
            models[cabinet][ch]->setParameterValue(modelIndex, value);
    if (target.convolverParameter >= 0)
        for (int ch = 0; ch < 2; ++ch)
            convolvers[cabinet][ch]->setParameterValue(target.convolverParameter, value);
}

void PraxelAudioProcessor::parameterChanged(int index, float value)
{
    if (index >= Parameter::stompsStatus && index <= Parameter::effectsStatus)
    {
        sectionSwitches[index].store(value, std::memory_order_release);
        applySectionSwitches();
        return;
    }
    if (index >= Parameter::cabinet1First && index < Parameter::cabinet2First)
    {
        dispatchCabinetParameter(0, index - Parameter::cabinet1First, value);
        return;
    }
    if (index >= Parameter::cabinet2First && index < Parameter::cabsBalance)
    {
        dispatchCabinetParameter(1, index - Parameter::cabinet2First, value);
        return;
    }
    if (index == Parameter::cabsBalance)
    {
        balance.store(value, std::memory_order_release);
        updateCabinetGains();
        applyAmplifierLoadRecords();
        return;
    }
    if (index == Parameter::cabsProcessingMode)
    {
        panMode.store(value >= 0.5f, std::memory_order_release);
        updateCabinetGains();
        applyAmplifierLoadRecords();
        return;
    }
    if (index >= Parameter::cabinet1PeakStatus && index < Parameter::geqStatus)
    {
        const int cabinet = index < Parameter::cabinet2PeakStatus ? 0 : 1;
        const int band = index - (cabinet == 0 ? Parameter::cabinet1PeakStatus : Parameter::cabinet2PeakStatus);
        const int modelIndex = modelPeakStatus[band];
        if (modelIndex >= 0)
            for (int ch = 0; ch < 2; ++ch)
                models[cabinet][ch]->setParameterValue(modelIndex, value);
        return;
    }
    if (index >= Parameter::geqStatus && index <= Parameter::geqLevel)
    {
        equaliserLeft.setParameterValue(index - Parameter::geqStatus, value);
        equaliserRight.setParameterValue(index - Parameter::geqStatus, value);
    }
}

Corvane::Result PraxelAudioProcessor::validateMetadata(const String& key, const Variant& value)
{
    for (int c = 0; c < 2; ++c)
        if (key == irPathKey(c))
            return convolvers[c][0]->validateMetadataValue(Convolver::metadataKey(0), value);
    return Corvane::Result(true, "OK");
}

void PraxelAudioProcessor::metadataChanged(const String& key, const Variant& value)
{
    for (int c = 0; c < 2; ++c)
    {
        if (key == modelKey(c))
        {
            setCabinetModel(c, value);
            return;
        }
        if (key == irPathKey(c))
        {
            for (int ch = 0; ch < 2; ++ch)
                convolvers[c][ch]->setMetadataValue(Convolver::metadataKey(0), value);
            return;
        }
        if (key == typeKey(c))
        {
            setCabinetType(c, value);
            return;
        }
    }
}

// ---- preparation

Corvane::Result PraxelAudioProcessor::validateSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return Corvane::Result(false, "The sample rate must be a positive number");
    return Corvane::Result(true, "OK");
}

void PraxelAudioProcessor::forEachCabinetProcessor(const std::function<void(CabinetPath&)>& visit)
{
    for (int c = 0; c < 2; ++c)
        for (int ch = 0; ch < 2; ++ch)
        {
            visit(*models[c][ch]);
            visit(*convolvers[c][ch]);
            if (CabinetPath* stand = overrides[c][ch].load(std::memory_order_acquire))
                visit(*stand);
        }
}

void PraxelAudioProcessor::sampleRateChanged(float rate)
{
    {
        const std::lock_guard<std::mutex> routing(routingLock);
        const std::lock_guard<std::mutex> cabinets(cabinetLock);
        preGraphLeft.setSampleRate(rate);
        preGraphRight.setSampleRate(rate);
        oversampler.setOversamplingFactor(oversamplingFactorFor(rate, oversampler.getMaximumOversamplingFactor()));
        oversampler.setSampleRate(rate);
        cabinetMergerLeft.setSampleRate(rate);
        cabinetMergerRight.setSampleRate(rate);
        // The processors that are in no path now are ready for a type change.
        forEachCabinetProcessor([rate](CabinetPath& p) { p.setSampleRate(rate); });
        equaliserLeft.setSampleRate(rate);
        equaliserRight.setSampleRate(rate);
        postGraphMono.setSampleRate(rate);
        postGraphMonoToStereo.setSampleRate(rate);
        postGraphStereo.setSampleRate(rate);
    }
    (void) getProcessingLatency();
}

void PraxelAudioProcessor::blockSizeChanged(int frames)
{
    if (frames <= 0)
        return;
    {
        const std::lock_guard<std::mutex> routing(routingLock);
        const std::lock_guard<std::mutex> cabinets(cabinetLock);
        preGraphLeft.setBlockSize(frames);
        preGraphRight.setBlockSize(frames);
        oversampler.setBlockSize(frames);
        cabinetMergerLeft.setBlockSize(frames);
        cabinetMergerRight.setBlockSize(frames);
        forEachCabinetProcessor([frames](CabinetPath& p) { p.setBlockSize(frames); });
        equaliserLeft.setBlockSize(frames);
        equaliserRight.setBlockSize(frames);
        postGraphMono.setBlockSize(frames);
        postGraphMonoToStereo.setBlockSize(frames);
        postGraphStereo.setBlockSize(frames);
        panSumBuffers.resize(frames);
        inputBlockBuffers.resize(frames);
        cabinetBuffers.resize(frames);
    }
    (void) getProcessingLatency();
}

void PraxelAudioProcessor::onTempoChanged(float bpm)
{
    pendingTempo.store(bpm, std::memory_order_release);
    applyPendingTempo();
}

void PraxelAudioProcessor::applyPendingTempo()
{
    // Never waits: a slot change that holds the lock applies the tempo when it ends.
    for (;;)
    {
        if (!routingLock.try_lock())
            return;
        const float bpm = pendingTempo.load(std::memory_order_acquire);
        if (bpm != appliedTempo.load(std::memory_order_relaxed))
        {
            preGraphLeft.setTempo(bpm);
            preGraphRight.setTempo(bpm);
            oversampler.setTempo(bpm);
            cabinetMergerLeft.setTempo(bpm);
            cabinetMergerRight.setTempo(bpm);
            equaliserLeft.setTempo(bpm);
            equaliserRight.setTempo(bpm);
            postGraphMono.setTempo(bpm);
            postGraphMonoToStereo.setTempo(bpm);
            postGraphStereo.setTempo(bpm);
            appliedTempo.store(bpm, std::memory_order_relaxed);
        }
        routingLock.unlock();
        if (pendingTempo.load(std::memory_order_acquire) == appliedTempo.load(std::memory_order_relaxed))
            return;
    }
}

void PraxelAudioProcessor::onReset()
{
    // On the audio thread or with processing stopped, like a block.
    const AudioBlockEpoch::Scope scope(blockEpoch);
    selector.block = selector.active.load(std::memory_order_seq_cst);
    preGraphLeft.reset();
    preGraphRight.reset();
    oversampler.reset();
    cabinetMergerLeft.reset();
    cabinetMergerRight.reset();
    equaliserLeft.reset();
    equaliserRight.reset();
    postGraphMono.reset();
    postGraphMonoToStereo.reset();
    postGraphStereo.reset();
}

float PraxelAudioProcessor::getProcessingLatency() const
{
    return getRouteLatency(0);
}

float PraxelAudioProcessor::getRouteLatency(int route) const
{
    const int place = std::clamp(route, 0, 2);
    // While a slot change holds the graphs, the figure it will leave is the last one.
    if (!routingLock.try_lock())
        return cachedLatency[place].load(std::memory_order_relaxed);
    const float latency = measureLatency(place);
    routingLock.unlock();
    return latency;
}

float PraxelAudioProcessor::measureLatency(int route) const
{
    // The left (or only) chain's, up to the effects of the route.
    const GraphPair& post = route == 2 ? postGraphStereo : route == 1 ? postGraphMonoToStereo : postGraphMono;
    float latency = 0.0f;
    latency += preGraphLeft.getLatency();
    latency += oversampler.getLatency();
    latency += cabinetMergerLeft.getLatency();
    latency += post.getLatency();
    cachedLatency[route].store(latency, std::memory_order_relaxed);
    return latency;
}

void PraxelAudioProcessor::onInputBlockInfoChanged(int input, const BlockInfo& info)
{
    if (input < 0 || input > 1)
        return;
    announced[input] = info;
    announcedOffset = 0;
    // Copied now, as far as the buffer holds; a longer block is read on as its calls come.
    const int capacity = inputBlockBuffers.getCapacity();
    const int count = info.samples != nullptr ? std::clamp(info.numSamples, 0, capacity) : 0;
    double* buffer = inputBlockBuffers.getBuffer(input);
    if (info.samplesAreDouble)
        copyFinite(static_cast<const double*>(info.samples), buffer, count);
    else
        toDoubleFinite(static_cast<const float*>(info.samples), buffer, count);
    announcedCopied[input] = count;
}

// ---- blocks

int PraxelAudioProcessor::chunkCapacity() const noexcept
{
    return std::min({ panSumBuffers.getCapacity(), inputBlockBuffers.getCapacity(), cabinetBuffers.getCapacity() });
}

void PraxelAudioProcessor::beginBlock() noexcept
{
    selector.block = selector.active.load(std::memory_order_seq_cst);
    blockCabinet = cabinetSettings.read();
    if (blockCabinet.version != appliedCabinetVersion)
    {
        cabinetMergerLeft.setRouting(blockCabinet.routing[0]);
        cabinetMergerRight.setRouting(blockCabinet.routing[1]);
        appliedCabinetVersion = blockCabinet.version;
    }
}

void PraxelAudioProcessor::announceInputs(GraphPair& graph, int numInputs, int frames) noexcept
{
    for (int i = 0; i < numInputs; ++i)
    {
        double* buffer = inputBlockBuffers.getBuffer(i);
        const BlockInfo& info = announced[i];
        const bool copied = announcedOffset == 0 && announcedCopied[i] >= frames;
        if (!copied)
        {
            const int available = info.samples != nullptr ? std::max(0, info.numSamples - announcedOffset) : 0;
            const int count = std::min(available, frames);
            if (count > 0)
            {
                if (info.samplesAreDouble)
                    copyFinite(static_cast<const double*>(info.samples) + announcedOffset, buffer, count);
                else
                    toDoubleFinite(static_cast<const float*>(info.samples) + announcedOffset, buffer, count);
            }
            Corvane::zeroSamples(buffer + count, frames - count);
        }
        BlockInfo copy;
        copy.samples = buffer;
        copy.numSamples = frames;
        copy.sampleRate = getSampleRate();
        copy.samplesAreDouble = true;
        graph.setInputBlockInfo(i, copy);
    }
}

bool PraxelAudioProcessor::cabinetsProcess() const noexcept
{
    return cabinetMergerLeft.getEffectiveProcessingMode() == ProcessingMode::Process;
}

void PraxelAudioProcessor::runMerger(Merger& merger, double* channel, int frames) noexcept
{
    float* in = cabinetBuffers.getBuffer(0);
    float* out = cabinetBuffers.getBuffer(1);
    toFloat(channel, in, frames);
    merger.processActiveMono(in, out, frames);
    toDouble(out, channel, frames);
}

void PraxelAudioProcessor::runMergerToStereo(Merger& merger, const double* input, double* output0, double* output1,
                                             int frames) noexcept
{
    float* in = cabinetBuffers.getBuffer(0);
    float* out0 = cabinetBuffers.getBuffer(1);
    float* out1 = cabinetBuffers.getBuffer(2);
    toFloat(input, in, frames);
    merger.processActiveMonoToStereo(in, out0, out1, frames);
    toDouble(out0, output0, frames);
    toDouble(out1, output1, frames);
}

void PraxelAudioProcessor::monoChunk(const double* input, double* output, int frames) noexcept
{
    copyFinite(input, output, frames);
    preGraphLeft.processMono(output, output, frames);
    oversampler.processMono(output, output, frames);
    if (cabinetsProcess())
        runMerger(cabinetMergerLeft, output, frames);
    equaliserLeft.processMono(output, output, frames);
    announceInputs(postGraphMono, 1, frames);
    postGraphMono.processMono(output, output, frames);
}

void PraxelAudioProcessor::monoToStereoChunk(const double* input, double* output0, double* output1,
                                             int frames) noexcept
{
    copyFinite(input, output0, frames);
    preGraphLeft.processMono(output0, output0, frames);
    oversampler.processMono(output0, output0, frames);
    if (!blockCabinet.pan)
    {
        if (cabinetsProcess())
            runMerger(cabinetMergerLeft, output0, frames);
        equaliserLeft.processMono(output0, output0, frames);
        announceInputs(postGraphMonoToStereo, 1, frames);
        postGraphMonoToStereo.processMonoToStereo(output0, output0, output1, frames);
        return;
    }
    if (cabinetsProcess())
    {
        // Each cabinet at half, placed by its own panning; doubled back to unity.
        runMergerToStereo(cabinetMergerLeft, output0, output0, output1, frames);
        scaleSamples(output0, 2.0, frames);
        scaleSamples(output1, 2.0, frames);
    }
    else
    {
        Corvane::copySamples(output0, output1, frames);
    }
    equaliserLeft.processMono(output0, output0, frames);
    equaliserRight.processMono(output1, output1, frames);
    announceInputs(postGraphMonoToStereo, 1, frames);
    postGraphMonoToStereo.processStereo(output0, output1, output0, output1, frames);
}

void PraxelAudioProcessor::stereoChunk(const double* input0, const double* input1, double* output0, double* output1,
                                       int frames) noexcept
{
    copyFinite(input0, output0, frames);
    copyFinite(input1, output1, frames);
    preGraphLeft.processMono(output0, output0, frames);
    preGraphRight.processMono(output1, output1, frames);
    oversampler.processStereo(output0, output1, output0, output1, frames);
    if (cabinetsProcess())
    {
        if (!blockCabinet.pan)
        {
            runMerger(cabinetMergerLeft, output0, frames);
            runMerger(cabinetMergerRight, output1, frames);
        }
        else
        {
            double* leftOfLeft = panSumBuffers.getBuffer(0);
            double* rightOfLeft = panSumBuffers.getBuffer(1);
            double* leftOfRight = panSumBuffers.getBuffer(2);
            double* rightOfRight = panSumBuffers.getBuffer(3);
            runMergerToStereo(cabinetMergerLeft, output0, leftOfLeft, rightOfLeft, frames);
            runMergerToStereo(cabinetMergerRight, output1, leftOfRight, rightOfRight, frames);
            addInto(leftOfLeft, leftOfRight, output0, frames);
            addInto(rightOfLeft, rightOfRight, output1, frames);
        }
    }
    equaliserLeft.processMono(output0, output0, frames);
    equaliserRight.processMono(output1, output1, frames);
    announceInputs(postGraphStereo, 2, frames);
    postGraphStereo.processStereo(output0, output1, output0, output1, frames);
}

template <typename Chunk>
void PraxelAudioProcessor::runBlock(int frames, Chunk&& chunk) noexcept
{
    if (frames <= 0)
        return;
    const AudioBlockEpoch::Scope scope(blockEpoch);
    beginBlock();
    // A host block longer than the buffers runs in pieces rather than overrun them.
    const int capacity = chunkCapacity();
    for (int at = 0; at < frames; at += capacity)
    {
        const int n = std::min(capacity, frames - at);
        chunk(at, n);
        announcedOffset += n;
    }
}

void PraxelAudioProcessor::processActiveMono(const double* input, double* output, int frames)
{
    runBlock(frames, [&](int at, int n) { monoChunk(input + at, output + at, n); });
}

void PraxelAudioProcessor::processActiveMonoToStereo(const double* input, double* output0, double* output1,
                                                     int frames)
{
    runBlock(frames, [&](int at, int n) { monoToStereoChunk(input + at, output0 + at, output1 + at, n); });
}

void PraxelAudioProcessor::processActiveStereo(const double* input0, const double* input1, double* output0,
                                               double* output1, int frames)
{
    runBlock(frames, [&](int at, int n) { stereoChunk(input0 + at, input1 + at, output0 + at, output1 + at, n); });
}
