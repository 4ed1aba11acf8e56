/*
 * Runs each block through pre graphs, an oversampler, cabinets, equalisers and post graphs, in a
 * mono, mono-to-stereo or stereo route. Every graph place exists twice: a slot change is built in
 * the spare set, made current by switching selector.active, and repeated in the other set once the
 * blocks using it are over. A block latches the index in selector.block, so its graphs come from
 * one set. routingLock serialises changes of slots, rate, block size and tempo; the block path
 * does not take it, and section switches reach modules through the atomic routed array.
 */
#include "app/processor/PraxelAudioProcessor.h"

#include "amp/model/AmpSimulatorProcessor.h"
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

// Picks the power of two that brings the inner rate to at least 4 * 44100 = 176400 Hz, as far as
// maximum allows. At 48000 Hz the quotient 3.675 rounds up to 4; at 96000 Hz 1.84 gives 2; at
// 32000 Hz 5.5 gives 6 and then 8; at 192000 Hz the factor is 1.
int oversamplingFactorFor(float rate, int maximum) noexcept
{
    int k = static_cast<int>(std::ceil(44100.0 / static_cast<double>(rate) * 4.0));
    k = std::clamp(k, 1, maximum);
    int power = 1;
    while (power < k)
        power <<= 1;
    // Rounding up to a power of two can pass the maximum again: with a maximum of 6, a k of 6
    // becomes 8 and is cut back to 6.
    return std::min(power, maximum);
}

// Widens float input under the same rule as copyFinite: NaN and infinities become 0.0.
void toDoubleFinite(const float* source, double* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = std::isfinite(source[i]) ? static_cast<double>(source[i]) : 0.0;
}

// Non-finite input (a broken host buffer, an upstream fault) would stay in
// every filter state of the chain; silence stands in for it.
void copyFinite(const double* source, double* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = std::isfinite(source[i]) ? source[i] : 0.0;
}
} // namespace

// ---- names and constants

const String& PraxelAudioProcessor::modelKey(int cabinet)
{
    static const String keys[2] = { String("Cab1Model"), String("Cab2Model") };
    // An index other than 1 falls back to the first key, so a bad cabinet number cannot read past
    // the array.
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

// This value and externalType serve both cabinets, in spite of the "Cab1" in the text: the
// constructor stores it under each typeKey, and setCabinetType compares the value of either
// cabinet with it.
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

// ---- one place's two graphs

PraxelAudioProcessor::GraphPair::GraphPair(int numInputs, int numOutputs, float rate, const RoutingSelector& s)
    : Corvane::SpecializedAudioProcessor<double>(numInputs, numOutputs, rate), selector(s)
{
    // Both graphs have the same shape, because they take turns as the running and the spare one.
    graphs[0] = std::make_unique<Graph>(numInputs, numOutputs, rate);
    graphs[1] = std::make_unique<Graph>(numInputs, numOutputs, rate);
}

// Rate, block size and tempo go to both graphs, so that the spare one is already set up when a
// routing change makes it current.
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

// Relies on selector.block having been latched by the outer onReset, and leaves the other graph
// alone, since a routing change may be rebuilding it.
void PraxelAudioProcessor::GraphPair::onReset()
{
    graphs[selector.block]->reset();
}

// Reads active rather than block: latency is also asked for outside a block, when the latched
// index may be out of date.
float PraxelAudioProcessor::GraphPair::getProcessingLatency() const
{
    return graphs[selector.active.load(std::memory_order_acquire)]->getLatency();
}

void PraxelAudioProcessor::GraphPair::onTempoChanged(float bpm)
{
    graphs[0]->setTempo(bpm);
    graphs[1]->setTempo(bpm);
}

// The information goes to the latched graph, so it must come after beginBlock and before the
// process call that uses it, which is the order announceInputs and the chunk methods keep.
void PraxelAudioProcessor::GraphPair::onInputBlockInfoChanged(int input, const BlockInfo& info)
{
    graphs[selector.block]->setInputBlockInfo(input, info);
}

// The process methods read the latched index, not active, so a routing change in the middle of a
// block cannot make later places run the other set.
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
      cabinets(manager, blockEpoch, sampleRate),
      equaliserLeft("Brelanza GEQ-9", 44100.0f),
      equaliserRight("Brelanza GEQ-9", 44100.0f)
{
    // An empty slot is a null entry. The array needs its full length from the start because the
    // slot methods address it by index.
    for (int i = 0; i < numSlots; ++i)
        slots.add(nullptr);

    declareParameter(Parameter::cabsProcessingMode, "Cabs Processing Mode", 0.0f, Corvane::ParameterRange(0.0f, 1.0f));
    for (int c = 0; c < 2; ++c)
    {
        declareMetadata(modelKey(c), Variant());
        declareMetadata(irPathKey(c), Variant());
        declareMetadata(typeKey(c), Variant(internalType()));
    }

    // The inner graphs are built for the highest rate the oversampler can reach: a maximum factor
    // of 8, for instance, would give 8 * 44100 = 352800 Hz. The two pointers are also kept as
    // members so that pair() can find these graphs.
    const float innerRate = oversampler.getSampleRate() * static_cast<float>(oversampler.getMaximumOversamplingFactor());
    oversampledGraphLeft = new GraphPair(1, 1, innerRate, selector);
    oversampler.getInnerProcessors().add(oversampledGraphLeft);
    oversampledGraphRight = new GraphPair(1, 1, innerRate, selector);
    oversampler.getInnerProcessors().add(oversampledGraphRight);
    oversampler.setOversamplingFactor(4);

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

// The const overload holds the one switch over places. Casting const away is valid because this
// overload is called on a non-const object.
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

// The reference belongs to the set that is active at this moment; a later routing change may alter
// that graph.
const PraxelAudioProcessor::Graph& PraxelAudioProcessor::getGraph(int place) const
{
    return pair(place).get(selector.active.load(std::memory_order_acquire));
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
    // The scope above has to end first, because rebuildRouting takes the same non-recursive mutex.
    rebuildRouting();
    // Comes after the rebuild, since the records go to the module that publishRouted has put into
    // routed.
    if (slot == Praxel::Slot::Amplifier)
        applyAmplifierLoadRecords();
}

// On return the module is out of both graph sets and out of routed, and rebuildRouting has waited
// for the blocks and readers that could still have seen it.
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

// Null stands for an empty slot and for an index out of range alike.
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
    // With no request the oversampled part begins at the amplifier, so the amplifier itself is
    // oversampled in either case.
    return Praxel::Slot::Amplifier;
}

// Works out which processor belongs in which place and slot, without touching a graph. The slots
// up to the amplifier are split at the first one that needs oversampling: if that is slot 1, slot
// 0 goes to the pre graphs and slot 1 onwards to the oversampled ones, even modules that did not
// ask for it, which keeps the chain in slot order. The caller holds routingLock, because slots is
// read here.
PraxelAudioProcessor::Targets PraxelAudioProcessor::computeTargets() const
{
    Targets targets;
    const int first = getFirstOversampledSlot();
    // A module that lacks either processor is left out altogether, so the left and right chains
    // hold the same modules.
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
            // Processor 1 stands in two post graphs. That does not run it twice, because a block
            // takes a single route and so a single post graph.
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

// Tells whether a set holds the processor in a place of the given kind, oversampled or not. The
// processor must not be null, since an empty slot would then count as a match; both callers test
// for that first.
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

// Clears from targets each processor that would change rate, and returns true if there was one.
// For example, a module now in preLeft that is wanted in oversampledLeft is found by searching the
// running set for places of the opposite kind. rebuildRouting then routes once without it and once
// with it.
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
            // Removes the processor from all its places, as it may be wanted in more than one.
            for (auto& row : targets.processors)
                for (auto& entry : row)
                    if (entry == p)
                        entry = nullptr;
        }
    return any;
}

// Brings one set in line with targets and leaves a slot alone when it already holds the wanted
// processor. The set must be idle, with no block inside it. runningSet is the set that blocks may
// be using meanwhile, or -1 when the processors need no preparation.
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
                // A processor that already runs in a place of the same kind must not be prepared,
                // since a block may be inside it. One that is new to that kind of place is
                // prepared here, before any block can reach it.
                const bool prepare = runningSet >= 0 && !isRunningIn(runningSet, want, isOversampledPlace(place));
                graph.setSlotProcessor(slot, want, prepare);
            }
        }
        graph.releaseRetiredNodes(retainedNodes);
    }
}

// Switches blocks to a new routing without stopping them. It must not be called from inside a
// block, because it waits for running blocks to end, and the caller holds routingLock so that only
// one change uses the spare set at a time.
void PraxelAudioProcessor::applyRouting(const Targets& targets)
{
    const int running = selector.active.load(std::memory_order_acquire);
    // The sets are numbered 0 and 1, so 1 - running is the other one.
    const int spare = 1 - running;
    syncSet(spare, targets, running);
    // Pairs with the load in beginBlock, which comes after the block has opened its epoch scope. A
    // block that still reads the old index has thus been entered in the epoch that the wait below
    // looks at.
    selector.active.store(spare, std::memory_order_seq_cst);
    // The set that was running is idle once the blocks that chose it are over.
    blockEpoch.waitForAudioBlockBoundary(blockEpoch.getBlockTicket());
    // Passes -1 because the first pass has prepared these processors and blocks may be running
    // them by now.
    syncSet(running, targets, -1);
}

// Copies slots into atomics, so that a section switch or load record can reach the modules without
// routingLock. The Cabinet slot is published as null, since the cabinets member takes that switch
// itself.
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
        // A module that changes rate needs two passes. The first takes it out of both sets and
        // waits for the blocks using it; in the second isRunningIn no longer finds it, so syncSet
        // prepares it for its new place.
        if (removeDomainChanges(settled))
            applyRouting(settled);
        applyRouting(targets);

        // No switch or load record still being applied to a module that left.
        routedReaders.waitForEarlierReaders();
        // Refreshes the cached figure of each route while the lock is still held, so that
        // getRouteLatency has a value to return when it cannot get the lock.
        for (int route = 0; route < Praxel::Routing::numModes; ++route)
            measureLatency(route);
    }
    // Called with the lock released, to pick up a tempo whose own attempt failed while this change
    // held it.
    applyPendingTempo();
}

// ---- section switches and load records

void PraxelAudioProcessor::applySectionSwitches()
{
    // Marks this thread as a reader of routed. rebuildRouting waits for earlier readers, so a
    // module taken out meanwhile is not left behind while its mode is still being set.
    const Corvane::ReaderGate::Pass pass(routedReaders);
    // The switches are floats with their threshold at 0.5: 0.5 itself means Process, 0.49 means
    // Bypass.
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
        // Slots before the amplifier follow the stomps switch and slots after it the effects
        // switch; publishRouted stores null for the Cabinet slot, which is therefore skipped
        // above.
        const int mode = isAmplifier ? amplifier : (slot < Praxel::Slot::Amplifier ? stomps : effects);
        for (int i = 0; i < 2; ++i)
            if (ModuleProcessor* p = instance->getProcessor(i))
                p->setForcedProcessingMode(mode, isAmplifier);
    }
    cabinets.setForcedProcessingMode(cabinet);
}

// In pan mode processor 0 takes the load record of cabinet 0 and processor 1 that of cabinet 1;
// otherwise both take the default record. It has to run again whenever the amplifier module, a
// cabinet model or the pan mode changes.
void PraxelAudioProcessor::applyAmplifierLoadRecords()
{
    const Corvane::ReaderGate::Pass pass(routedReaders);
    Instance* amplifier = routed[Praxel::Slot::Amplifier].load(std::memory_order_seq_cst);
    if (amplifier == nullptr)
        return;
    const bool pan = cabinets.isPanMode();
    for (int i = 0; i < 2; ++i)
    {
        // The cast gives null for a missing processor as well as for one of another type, and both
        // are skipped.
        auto* amp = dynamic_cast<Corvane::AmpSimulatorProcessor<double>*>(amplifier->getProcessor(i));
        if (amp == nullptr)
            continue;
        amp->setLoadRecord(pan ? cabinets.getLoadRecord(i) : LoadRecord::defaultRecord());
    }
}

// ---- parameter dispatch and metadata

void PraxelAudioProcessor::setCabinetType(int cabinet, const Variant& value)
{
    // Values other than the two known texts change nothing: a non-string returns here, and another
    // text matches neither branch below.
    if (!value.isString())
        return;
    const String text = value.getString();
    if (text == internalType())
        cabinets.setExternal(cabinet, false);
    else if (text == externalType())
        cabinets.setExternal(cabinet, true);
}

void PraxelAudioProcessor::parameterChanged(int index, float value)
{
    if (index >= Parameter::stompsStatus && index <= Parameter::effectsStatus)
    {
        // Stored before it is applied, because applySectionSwitches reads this array and not the
        // value passed in. A later rebuildRouting gives new modules the same stored state.
        sectionSwitches[index].store(value, std::memory_order_release);
        applySectionSwitches();
        return;
    }
    if (index >= Parameter::cabinetFirst && index < Parameter::cabinetEnd)
    {
        // The amplifier's load follows the cabinets in pan mode.
        if (cabinets.parameterChanged(index - Parameter::cabinetFirst, value))
            applyAmplifierLoadRecords();
        return;
    }
    if (index >= Parameter::geqStatus && index <= Parameter::geqLevel)
    {
        // Both channels get the same value, which keeps left and right alike. The subtraction
        // turns the processor's parameter index into the equaliser's own, starting at 0.
        equaliserLeft.setParameterValue(index - Parameter::geqStatus, value);
        equaliserRight.setParameterValue(index - Parameter::geqStatus, value);
    }
}

// Only an impulse response path can be refused here; model, type and other keys pass, and
// setCabinetType ignores a type it does not know.
Corvane::Result PraxelAudioProcessor::validateMetadata(const String& key, const Variant& value)
{
    for (int c = 0; c < 2; ++c)
        if (key == irPathKey(c))
            return cabinets.validateImpulseResponse(c, value);
    return Corvane::Result(true, "OK");
}

void PraxelAudioProcessor::metadataChanged(const String& key, const Variant& value)
{
    for (int c = 0; c < 2; ++c)
    {
        if (key == modelKey(c))
        {
            // The model goes in first, because the load records sent next are read back from
            // cabinets.
            cabinets.setModel(c, value);
            // The amplifier's load follows the cabinet in pan mode.
            applyAmplifierLoadRecords();
            return;
        }
        if (key == irPathKey(c))
        {
            cabinets.setImpulseResponse(c, value);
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
    // Written as a negation so that NaN, for which every comparison is false, is refused as well;
    // isfinite then catches infinity.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return Corvane::Result(false, "The sample rate must be a positive number");
    return Corvane::Result(true, "OK");
}

// The lock covers the setters only. The latency is read after the scope ends, because
// getRouteLatency tries the same mutex, which this thread must not already own.
void PraxelAudioProcessor::sampleRateChanged(float rate)
{
    {
        const std::lock_guard<std::mutex> routing(routingLock);
        preGraphLeft.setSampleRate(rate);
        preGraphRight.setSampleRate(rate);
        // The factor falls as the host rate rises, which holds the inner rate steady: 48000 Hz at
        // factor 4 and 96000 Hz at factor 2 both come to 192000 Hz.
        oversampler.setOversamplingFactor(oversamplingFactorFor(rate, oversampler.getMaximumOversamplingFactor()));
        oversampler.setSampleRate(rate);
        cabinets.setSampleRate(rate);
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
    // The buffers sized below limit chunkCapacity, and runBlock advances by that amount, so a
    // capacity of zero would keep its loop from moving on.
    if (frames <= 0)
        return;
    {
        const std::lock_guard<std::mutex> routing(routingLock);
        preGraphLeft.setBlockSize(frames);
        preGraphRight.setBlockSize(frames);
        oversampler.setBlockSize(frames);
        cabinets.setBlockSize(frames);
        equaliserLeft.setBlockSize(frames);
        equaliserRight.setBlockSize(frames);
        postGraphMono.setBlockSize(frames);
        postGraphMonoToStereo.setBlockSize(frames);
        postGraphStereo.setBlockSize(frames);
        inputBlockBuffers.resize(frames);
    }
    (void) getProcessingLatency();
}

void PraxelAudioProcessor::onTempoChanged(float bpm)
{
    // Stored before the lock is tried, so that whichever thread holds the lock finds the new tempo
    // when it checks after unlocking.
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
        // appliedTempo is written only under the lock, and an unchanged tempo is not sent to the
        // processors again.
        if (bpm != appliedTempo.load(std::memory_order_relaxed))
        {
            preGraphLeft.setTempo(bpm);
            preGraphRight.setTempo(bpm);
            oversampler.setTempo(bpm);
            cabinets.setTempo(bpm);
            equaliserLeft.setTempo(bpm);
            equaliserRight.setTempo(bpm);
            postGraphMono.setTempo(bpm);
            postGraphMonoToStereo.setTempo(bpm);
            postGraphStereo.setTempo(bpm);
            appliedTempo.store(bpm, std::memory_order_relaxed);
        }
        routingLock.unlock();
        // Closes the gap between the load above and the unlock. Suppose this thread applies 120
        // while another stores 140, fails to get the lock and returns: 140 differs from 120 here,
        // so the loop runs once more and applies it.
        if (pendingTempo.load(std::memory_order_acquire) == appliedTempo.load(std::memory_order_relaxed))
            return;
    }
}

void PraxelAudioProcessor::onReset()
{
    // On the audio thread or with processing stopped, like a block.
    const AudioBlockEpoch::Scope scope(blockEpoch);
    // A reset does not go through beginBlock, so the index is latched here; the graph pairs below
    // then reset the set that is current now.
    selector.block = selector.active.load(std::memory_order_seq_cst);
    preGraphLeft.reset();
    preGraphRight.reset();
    oversampler.reset();
    cabinets.reset();
    equaliserLeft.reset();
    equaliserRight.reset();
    postGraphMono.reset();
    postGraphMonoToStereo.reset();
    postGraphStereo.reset();
}

// The figure reported for the whole processor is that of the mono route.
float PraxelAudioProcessor::getProcessingLatency() const
{
    return getRouteLatency(Praxel::Routing::mono);
}

float PraxelAudioProcessor::getRouteLatency(int route) const
{
    // Clamped because the value indexes cachedLatency, also on the path that returns without the
    // lock.
    const int place = std::clamp(route, 0, Praxel::Routing::numModes - 1);
    // While a slot change holds the graphs, the figure it will leave is the last one.
    if (!routingLock.try_lock())
        return cachedLatency[place].load(std::memory_order_relaxed);
    const float latency = measureLatency(place);
    routingLock.unlock();
    return latency;
}

// The caller holds routingLock, so that no slot change alters the graphs during the sum. The
// result is stored as well as returned, as the figure to give while the lock is taken.
float PraxelAudioProcessor::measureLatency(int route) const
{
    // The left (or only) chain's, up to the effects of the route.
    const GraphPair& post = route == Praxel::Routing::stereo         ? postGraphStereo
                            : route == Praxel::Routing::monoToStereo ? postGraphMonoToStereo
                                                                     : postGraphMono;
    float latency = 0.0f;
    latency += preGraphLeft.getLatency();
    latency += oversampler.getLatency();
    latency += cabinets.getLatency();
    latency += post.getLatency();
    cachedLatency[route].store(latency, std::memory_order_relaxed);
    return latency;
}

void PraxelAudioProcessor::onInputBlockInfoChanged(int input, const BlockInfo& info)
{
    if (input < 0 || input > 1)
        return;
    // Keeps the caller's sample pointer, which must stay valid through the process call that
    // follows, since announceInputs reads the rest of a long block from it.
    announced[input] = info;
    announcedOffset = 0;
    // Copied now, as far as the buffer holds; a longer block is read on as its calls come.
    const int capacity = inputBlockBuffers.getCapacity();
    // With a capacity of 512, an announcement of 1024 samples has its first 512 copied now. A null
    // pointer gives a count of 0, so the copy below does not read from it.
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
    // A piece has to fit the cabinets and the input buffers alike, so the smaller capacity
    // decides.
    return std::min(cabinets.getCapacity(), inputBlockBuffers.getCapacity());
}

// Must run inside the epoch scope that runBlock opens: the index is then read after the block has
// been announced, as applyRouting expects.
void PraxelAudioProcessor::beginBlock() noexcept
{
    selector.block = selector.active.load(std::memory_order_seq_cst);
    cabinets.beginBlock();
}

// Gives a post graph the unprocessed input that belongs to the current piece, as finite doubles at
// the outer sample rate. It has to run before the graph processes that piece.
void PraxelAudioProcessor::announceInputs(GraphPair& graph, int numInputs, int frames) noexcept
{
    for (int i = 0; i < numInputs; ++i)
    {
        double* buffer = inputBlockBuffers.getBuffer(i);
        const BlockInfo& info = announced[i];
        // The early copy holds the start of the block, so it serves the first piece only, and only
        // if it covers that piece in full.
        const bool copied = announcedOffset == 0 && announcedCopied[i] >= frames;
        if (!copied)
        {
            // With 600 samples announced and a second piece of 488 frames at offset 512, 88
            // samples are left to copy and the other 400 frames become zeros. Without a sample
            // pointer the whole piece is silent.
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

void PraxelAudioProcessor::monoChunk(const double* input, double* output, int frames) noexcept
{
    // The output doubles as the work buffer and each later stage runs in place on it, so the input
    // is left unchanged unless the host passes the same buffer for both.
    copyFinite(input, output, frames);
    preGraphLeft.processMono(output, output, frames);
    oversampler.processMono(output, output, frames);
    cabinets.processMono(output, frames);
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
    // Without panning one channel is enough up to the post graph, which then makes two out of it,
    // and the right equaliser does not run.
    if (!cabinets.isPanning())
    {
        cabinets.processMono(output0, frames);
        equaliserLeft.processMono(output0, output0, frames);
        announceInputs(postGraphMonoToStereo, 1, frames);
        postGraphMonoToStereo.processMonoToStereo(output0, output0, output1, frames);
        return;
    }
    // output1 comes into use here: from this call on the signal has two channels, so both
    // equalisers run and the post graph is fed in stereo.
    cabinets.processPanned(output0, output1, frames);
    equaliserLeft.processMono(output0, output0, frames);
    equaliserRight.processMono(output1, output1, frames);
    // One input is announced although the graph now receives two channels, because the route
    // itself has a single input.
    announceInputs(postGraphMonoToStereo, 1, frames);
    postGraphMonoToStereo.processStereo(output0, output1, output0, output1, frames);
}

void PraxelAudioProcessor::stereoChunk(const double* input0, const double* input1, double* output0, double* output1,
                                       int frames) noexcept
{
    // input1 must not share memory with output0, which this copy overwrites before input1 is read.
    copyFinite(input0, output0, frames);
    copyFinite(input1, output1, frames);
    preGraphLeft.processMono(output0, output0, frames);
    preGraphRight.processMono(output1, output1, frames);
    // Both channels go through in one call, since the left and right oversampled graphs sit inside
    // the same oversampler.
    oversampler.processStereo(output0, output1, output0, output1, frames);
    cabinets.processStereo(output0, output1, frames);
    equaliserLeft.processMono(output0, output0, frames);
    equaliserRight.processMono(output1, output1, frames);
    announceInputs(postGraphStereo, 2, frames);
    postGraphStereo.processStereo(output0, output1, output0, output1, frames);
}

// Common frame of the three routes: it opens the epoch scope, latches the graph set once for the
// whole block, and calls chunk with an offset and a length for each piece.
template <typename Chunk>
void PraxelAudioProcessor::runBlock(int frames, Chunk&& chunk) noexcept
{
    if (frames <= 0)
        return;
    const AudioBlockEpoch::Scope scope(blockEpoch);
    beginBlock();
    // A host block longer than the buffers runs in pieces rather than overrun them.
    const int capacity = chunkCapacity();
    // With a capacity of 512, a block of 1000 frames runs as 512 frames at offset 0 and 488 at
    // offset 512.
    for (int at = 0; at < frames; at += capacity)
    {
        const int n = std::min(capacity, frames - at);
        chunk(at, n);
        // Moves the announced input on with the audio. The offset returns to 0 only with a new
        // announcement, so after 512 announced samples and a block of 512, another block without
        // one is given silence rather than the old input.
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

// Inputs and outputs advance by the same offset, so the two channels stay aligned from piece to
// piece.
void PraxelAudioProcessor::processActiveStereo(const double* input0, const double* input1, double* output0,
                                               double* output1, int frames)
{
    runBlock(frames, [&](int at, int n) { stereoChunk(input0 + at, input1 + at, output0 + at, output1 + at, n); });
}
