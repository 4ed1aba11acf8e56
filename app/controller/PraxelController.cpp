/*
 * Keeps a fixed row of slots filled with module instances and holds three views of them in step:
 * the audio processor that runs them, the program metadata that stores them and the host
 * parameters that expose them. A slot change takes an instance from the spare pool or a factory,
 * loads its settings while no block can reach it, puts it in the slot and then publishes its
 * values. Instances that leave a slot go to the pool for reuse, once the processor has let go of
 * them. Messages from the application, main editor, preset manager and module editors arrive at
 * one handler, which loads slots from the program, writes them back before a save, or passes
 * parameter edits on.
 */
#include "app/controller/PraxelController.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/controller/PraxelEditorPeers.h"
#include "app/declarations/PraxelHostParameters.h"
#include "app/factories/PraxelModelFactories.h"
#include "app/presets/PresetTextFile.h"
#include "core/values/JSON.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// True only while publishSlotParameters is writing on this thread. Being thread_local, it leaves a
// parameter change that arrives on another thread at the same moment unmarked.
thread_local bool publishingOnThisThread = false;

// The registry order: an ascending quicksort over [lo, hi], by name ignoring
// case. Not std::sort: among names that compare equal ("Comp" and "COMP")
// the order std::sort leaves is unspecified and may differ between standard
// libraries, while this partition always leaves the same one, so every build
// lists a section's models alike.
void sortRegistry(std::vector<PraxelModule>& entries, int lo, int hi)
{
    // Ranges of one entry or none are already sorted; this also ends the recursion.
    if (lo >= hi)
        return;
    const auto& comparator = PraxelModule::ModelNameCaseInsensitiveComparator::getInstance();
    // A copy, not a reference: the swaps below may move the pivot's entry, and every comparison in
    // this pass must use the same name. For "b", "A", "c" the pivot is "A" at index 1. The first
    // swap gives "A", "b", "c" with i = 1 and j = 0, and only [1, 2] is left to sort.
    const PraxelModule pivot = entries[static_cast<size_t>((lo + hi) / 2)];
    int i = lo;
    int j = hi;
    while (i <= j)
    {
        while (comparator.compare(entries[static_cast<size_t>(i)], pivot) < 0)
            ++i;
        while (comparator.compare(entries[static_cast<size_t>(j)], pivot) > 0)
            --j;
        // Entries equal to the pivot are swapped too, and i may equal j. Both indices must still
        // step past each other, or the loop would not end.
        if (i <= j)
        {
            std::swap(entries[static_cast<size_t>(i)], entries[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    // Here j < i, and anything strictly between them equals the pivot and is already in place, so
    // only the two outer parts are sorted.
    if (lo < j)
        sortRegistry(entries, lo, j);
    if (i < hi)
        sortRegistry(entries, i, hi);
}

// The gap-filling move: towards the nearest empty entry between the two ends,
// else an ordinary move. The top processor's slot list moves the same way.
template <typename Entry, size_t N>
void moveFillingGap(std::array<Entry, N>& entries, int from, int to)
{
    if (from == to)
        return;
    auto at = [&entries](int index) { return entries.begin() + index; };
    if (to > from)
    {
        // The search starts at the target, so the gap nearest to it is used and entries between
        // the source and that gap stay put. With [A, B, -, C] and a move from 0 to 3, the gap is
        // at k = 2: C steps back into it and A lands at 3, giving [-, B, C, A].
        for (int k = to; k > from; --k)
            if (entries[static_cast<size_t>(k)] == nullptr)
            {
                // Taken out before the rotation. The source becomes the new empty entry, and the
                // rotation carries the old gap to the target, where the moved entry fills it.
                Entry moving = std::move(entries[static_cast<size_t>(from)]);
                std::rotate(at(k), at(k + 1), at(to + 1));
                entries[static_cast<size_t>(to)] = std::move(moving);
                return;
            }
        // No gap on the way: everything after the source steps back by one, so [A, B, C] with a
        // move from 0 to 2 becomes [B, C, A].
        std::rotate(at(from), at(from + 1), at(to + 1));
        return;
    }
    // The mirror image for a move to the left. With [A, -, B, C] and a move from 3 to 0, the gap
    // is at k = 1: A steps right into it and C lands at 0, giving [C, A, B, -].
    for (int k = to; k < from; ++k)
        if (entries[static_cast<size_t>(k)] == nullptr)
        {
            Entry moving = std::move(entries[static_cast<size_t>(from)]);
            std::rotate(at(to), at(k), at(k + 1));
            entries[static_cast<size_t>(to)] = std::move(moving);
            return;
        }
    std::rotate(at(to), at(from), at(from + 1));
}

// Gives an empty string for a model without a descriptor.
Corvane::String modelName(Praxel::Model::Value model)
{
    const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(model);
    return descriptor != nullptr ? Corvane::juce_ext::fromJuce(descriptor->getName()) : Corvane::String();
}

// One file for each model, named after it, so every slot that holds the same model shares one set
// of saved defaults.
Corvane::File defaultSettingsFile(Praxel::Model::Value model)
{
    return PluginProperties::getModelSettingsFolder().getChildFile(modelName(model) + ".default");
}
} // namespace

// Default settings cache ----------------------------------------------------

std::optional<Corvane::Program> PraxelController::DefaultModelSettingsCache::find(Praxel::Model::Value model) const
{
    // The program is copied out while the lock is held, so the caller's copy stays valid when
    // another thread replaces or clears the entry.
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = programs.find(static_cast<int>(model));
    if (found == programs.end())
        return std::nullopt;
    return found->second;
}

// Replaces an earlier entry for the model, so settings that were just saved take effect at the
// next find.
void PraxelController::DefaultModelSettingsCache::put(Praxel::Model::Value model, const Corvane::Program& program)
{
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = programs.find(static_cast<int>(model));
    if (found != programs.end())
        found->second = program;
    else
        programs.emplace(static_cast<int>(model), program);
}

// After this, the next load of each model's defaults reads its file again.
void PraxelController::DefaultModelSettingsCache::clear()
{
    const std::lock_guard<std::mutex> hold(lock);
    programs.clear();
}

// Construction and connection -----------------------------------------------

PraxelController::PraxelController()
{
    // Sorting moves the entries, so it has to be finished before findModule or findModuleByName
    // hands out pointers into the registries.
    registerModels();
}

PraxelController::~PraxelController()
{
    // The pool first, then the slots, then the registries (member order).
    for (auto& instance : sparePool)
        if (instance != nullptr && instance->getEditor() != nullptr)
            instance->getEditor()->removeListener(this);
    for (auto& instance : slots)
        if (instance != nullptr && instance->getEditor() != nullptr)
            instance->getEditor()->removeListener(this);
    // These three pointers are not owned. The editor and the preset manager announce their own
    // destruction, and onMessage then sets the pointer to null, so a pointer that is set here
    // still has a listener to remove.
    if (application != nullptr)
        application->getBroadcaster().removeListener(this);
    if (editor != nullptr)
        editor->removeListener(this);
    if (presetManager != nullptr)
        presetManager->removeListener(this);
    sparePool.clear();
    for (auto& instance : slots)
        instance.reset();
}

// Leaves the old application's broadcaster before joining the new one. Passing null only detaches,
// and the methods that need an application then do nothing or return early.
void PraxelController::setApplication(PraxelAudioApplication* newApplication)
{
    if (application != nullptr)
        application->getBroadcaster().removeListener(this);
    application = newApplication;
    if (application != nullptr)
        application->getBroadcaster().addListener(this);
}

void PraxelController::setProcessor(PraxelAudioProcessor* newProcessor)
{
    processor = newProcessor;
}

void PraxelController::setEditor(PraxelMainEditorPeer* newEditor)
{
    if (editor != nullptr)
        editor->removeListener(this);
    editor = newEditor;
    if (editor == nullptr)
        return;
    editor->addListener(this);
    // Instances may have been made before there was a main editor, and their module editors were
    // then given a null application editor. Attaching them again hands over the real one.
    for (auto& instance : slots)
        if (instance != nullptr)
            attachModuleEditor(*instance);
    // No null check is needed here: addToPool is given only instances that exist, and
    // acquireModuleInstance erases the pool entry it has moved from.
    for (auto& instance : sparePool)
        attachModuleEditor(*instance);
    editor->refreshViews();
}

void PraxelController::setPresetManager(PraxelPresetManagerPeer* newPresetManager)
{
    if (presetManager != nullptr)
        presetManager->removeListener(this);
    presetManager = newPresetManager;
    if (presetManager != nullptr)
        presetManager->addListener(this);
}

// Registries ----------------------------------------------------------------

void PraxelController::registerModels()
{
    // Each registry is sorted afterwards, so the rows' order does not show.
    for (const Praxel::ModelTable::Row& row : Praxel::ModelTable::rows)
        registerModel(row.value, row.slotType, PraxelModelFactories::getFactory(row.value));
    for (auto& registry : registries)
        if (registry.size() > 1)
            sortRegistry(registry, 0, static_cast<int>(registry.size()) - 1);
}

// Rows with an invalid section or without a descriptor are skipped. The section can therefore
// index the registries directly, and each entry takes its name from a descriptor.
void PraxelController::registerModel(Praxel::Model::Value model, int slotType, PraxelModule::Factory factory)
{
    if (! Praxel::Slot::Type::isValid(slotType) || Praxel::Model::getDescriptor(model) == nullptr)
        return;
    registries[static_cast<size_t>(slotType)].emplace_back(model, static_cast<Praxel::Slot::Type::Value>(slotType),
                                                           modelName(model), std::move(factory));
}

bool PraxelController::isModelRegistered(Praxel::Model::Value model) const
{
    return findModule(model) != nullptr;
}

const PraxelModule* PraxelController::findModuleByName(const Corvane::String& name) const
{
    // An empty name finds nothing, so metadata with an empty model name leaves its slot without a
    // module.
    if (name.isNullOrEmpty())
        return nullptr;
    for (const auto& registry : registries)
        for (const PraxelModule& entry : registry)
            if (entry.getName() == name)
                return &entry;
    return nullptr;
}

// The pointer refers into the registry vector and is not owned by the caller. Null means the model
// was not registered.
const PraxelModule* PraxelController::findModule(Praxel::Model::Value model) const
{
    for (const auto& registry : registries)
        for (const PraxelModule& entry : registry)
            if (entry.getModel() == model)
                return &entry;
    return nullptr;
}

const std::vector<PraxelModule>& PraxelController::getRegistry(int slotType) const
{
    // The method returns a reference, so the empty list for an invalid section must outlive the
    // call.
    static const std::vector<PraxelModule> none;
    return Praxel::Slot::Type::isValid(slotType) ? registries[static_cast<size_t>(slotType)] : none;
}

bool PraxelController::isSlotName(const Corvane::String& text)
{
    for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
        if (text == Corvane::String(Praxel::Slot::getName(slot)))
            return true;
    return false;
}

// Accepts any int: -1, the slot of a pooled instance or of a host parameter outside the slots,
// gives null like an empty slot does. The instance stays owned by the slot.
PraxelController::Instance* PraxelController::getSlotInstance(int slot) const
{
    return Praxel::Slot::isValid(slot) ? slots[static_cast<size_t>(slot)].get() : nullptr;
}

// Visits the slots only. Pooled instances gave back their processing storage in addToPool.
void PraxelController::releaseIdleStorage()
{
    for (const auto& instance : slots)
        if (instance != nullptr)
            for (int p = 0; p < 2; ++p)
                if (Instance::Processor* processor = instance->getProcessor(p))
                    processor->releaseIdleStorage();
}

PraxelController::Instance* PraxelController::getPooledInstance(int index) const
{
    return index >= 0 && index < getNumPooledInstances() ? sparePool[static_cast<size_t>(index)].get() : nullptr;
}

// Slots -----------------------------------------------------------------------

namespace
{
// A slot change is the message thread's own work: an offline render's audio
// thread runs no deferred handler meanwhile.
using SlotWork = Corvane::juce_ext::AudioApplication::MessageThreadWork;
} // namespace

PraxelController::Instance* PraxelController::setSlotModel(Praxel::Model::Value model, Praxel::Slot::Value slot,
                                                           const Corvane::Program* program)
{
    // An unknown model returns null before the slot is touched.
    const PraxelModule* entry = findModule(model);
    if (entry == nullptr)
        return nullptr;
    return setSlotModule(*entry, slot, program);
}

PraxelController::Instance* PraxelController::setSlotModuleFromProgram(const Corvane::Program& program,
                                                                       Praxel::Slot::Value slot)
{
    // The name is checked before it is converted, so a program that names no known model returns
    // null and leaves the slot as it was.
    const juce::String name = Corvane::juce_ext::toJuce(program.getModel());
    if (! Praxel::Model::isModelName(name))
        return nullptr;
    return setSlotModel(Praxel::Model::fromName(name), slot, &program);
}

// Returns the instance now in the slot, or null when nothing was changed. Without a program the
// module gets its model's default settings, which for an instance from acquireModuleInstance are
// already loaded.
PraxelController::Instance* PraxelController::setSlotModule(const PraxelModule& entry, Praxel::Slot::Value slot,
                                                            const Corvane::Program* program)
{
    const SlotWork work(application);
    // A module goes only into a slot of its own section; the cabinet slot holds none.
    if (! Praxel::Slot::isValid(slot) || slot == Praxel::Slot::Cabinet
        || entry.getSlotType() != Praxel::Slot::getType(slot))
        return nullptr;

    Instance* current = slots[static_cast<size_t>(slot)].get();
    // The slot already holds this model: the running instance is kept and only its settings
    // change. As its slot number is not negative, loading the defaults leaves its signal state
    // alone.
    if (current != nullptr && modelName(current->getModel()) == entry.getName())
    {
        if (program != nullptr)
            loadIntoProcessors(*current, *program, false);
        else
            loadModelDefaultSettings(*current);
        publishSlotParameters(slot, current);
        writeSlotMetadata(slot);
        return current;
    }

    // Made first, so a model that cannot be made leaves the slot as it was.
    Instance* made = acquireModuleInstance(entry.getModel());
    if (made == nullptr)
        return nullptr;
    // acquireModuleInstance gives up ownership, so the instance is owned here at once. The raw
    // pointer stays usable after the move below, because the slot then owns the same object.
    std::unique_ptr<Instance> incoming(made);
    incoming->setSlot(slot);
    if (program != nullptr)
        loadIntoProcessors(*incoming, *program, false);

    // Slot number and settings are set before this call, since from here on audio blocks may run
    // the instance. Publishing and metadata follow because they describe what is now in the slot.
    placeInSlot(slot, std::move(incoming));
    publishSlotParameters(slot, made);
    writeSlotMetadata(slot);
    return made;
}

void PraxelController::placeInSlot(int slot, std::unique_ptr<Instance> incoming)
{
    // The leaving instance stays where the top processor runs it until the new
    // one has replaced it there, which returns once no block can still be
    // inside it; only then is it pooled.
    Instance* made = incoming.get();
    // Held in a local so that it lives through the exchange in the processor. Assigning straight
    // over the slot would destroy an instance that a block may still be running.
    std::unique_ptr<Instance> leaving = std::move(slots[static_cast<size_t>(slot)]);
    slots[static_cast<size_t>(slot)] = std::move(incoming);
    if (processor != nullptr)
        processor->setSlotModule(slot, made);
    if (leaving != nullptr)
        addToPool(std::move(leaving));
}

// Call only after the processor has replaced or cleared the slot. The instance is kept rather than
// destroyed, and acquireModuleInstance hands it out again when the same model is wanted. Slot -1
// marks it as waiting, which lets loadModelDefaultSettings reset its signal state.
void PraxelController::addToPool(std::unique_ptr<Instance> leaving)
{
    // No block can reach it any more: what only processing needs (a delay's
    // lines) is given back until the instance is taken again.
    leaving->setSlot(-1);
    for (int p = 0; p < 2; ++p)
        if (Instance::Processor* pooled = leaving->getProcessor(p))
            pooled->releaseProcessingStorage();
    sparePool.push_back(std::move(leaving));
}

void PraxelController::resetSlotToDefaultSettings(Praxel::Slot::Value slot)
{
    const SlotWork work(application);
    Instance* instance = getSlotInstance(slot);
    if (instance == nullptr)
        return;
    // The instance stays in its slot while this runs, so its parameters change but its processors
    // are not reset.
    loadModelDefaultSettings(*instance);
    publishSlotParameters(slot, instance);
}

void PraxelController::removeSlotModule(Praxel::Slot::Value slot)
{
    const SlotWork work(application);
    if (getSlotInstance(slot) == nullptr)
        return;
    poolSlotInstance(slot);
    // Without this the program would still name the model, and the next loadSlotsFromProgram would
    // bring it back.
    clearSlotMetadata(slot);
}

// Empties a slot without touching the program metadata, because loadSlotsFromProgram uses it while
// that metadata is the source being read. removeSlotModule clears the metadata itself.
void PraxelController::poolSlotInstance(int slot)
{
    std::unique_ptr<Instance> leaving = std::move(slots[static_cast<size_t>(slot)]);
    // Returns once no block can still be inside the instance.
    if (processor != nullptr)
        processor->clearSlot(slot);
    if (leaving != nullptr)
        addToPool(std::move(leaving));
}

void PraxelController::moveSlotModule(Praxel::Slot::Value from, Praxel::Slot::Value to)
{
    const SlotWork work(application);
    // Within one section only, and never the cabinet slot.
    if (! Praxel::Slot::isValid(from) || ! Praxel::Slot::isValid(to) || from == to
        || from == Praxel::Slot::Cabinet || to == Praxel::Slot::Cabinet
        || Praxel::Slot::getType(from) != Praxel::Slot::getType(to) || slots[static_cast<size_t>(from)] == nullptr)
        return;

    // The processor keeps its own slot list and must make the same move. Processing is suspended
    // around that move, so no block runs while its list is being rearranged.
    moveFillingGap(slots, from, to);
    if (application != nullptr)
        application->suspendProcessing(true);
    if (processor != nullptr)
        processor->moveSlotModule(from, to);
    if (application != nullptr)
        application->suspendProcessing(false);

    // One move can shift several modules: in a full section, going from slot 0 to slot 3 changes
    // slots 0 to 3. Host parameters and metadata belong to the position and not to the module, so
    // each slot is numbered, stored and published again.
    for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
    {
        Instance* instance = slots[static_cast<size_t>(slot)].get();
        if (instance != nullptr)
        {
            instance->setSlot(slot);
            writeSlotMetadata(slot);
            publishSlotParameters(slot, instance);
        }
        else
            clearSlotMetadata(slot);
    }
}

// The cabinet slot and invalid slots have none, which makes publishSlotParameters return without
// writing.
int PraxelController::getSlotParameterCount(int slot) noexcept
{
    if (! Praxel::Slot::isValid(slot) || slot == Praxel::Slot::Cabinet)
        return 0;
    return slot == Praxel::Slot::Amplifier ? PraxelHostParameters::amplifierSlotParameters
                                           : PraxelHostParameters::stompboxOrEffectSlotParameters;
}

// Lets code that is called during a publish tell these writes from a change made by the user or
// the host.
bool PraxelController::isPublishingOnThisThread() noexcept
{
    return publishingOnThisThread;
}

// Copies a module's current values to its slot's host parameters. The first processor is the
// source; both processors are loaded with the same settings, so it speaks for the pair.
void PraxelController::publishSlotParameters(int slot, const Instance* instance)
{
    if (instance == nullptr || application == nullptr || instance->getProcessor(0) == nullptr)
        return;
    // A slot has a fixed number of host parameters and a module may have fewer. A module with 5
    // parameters writes 0 to 4 and leaves the slot's others as they were.
    const int n = std::min(getSlotParameterCount(slot), instance->getProcessor(0)->getNumParameters());
    if (n <= 0)
        return;

    // Clears the flag when the method is left, by an exception as well, so later changes on this
    // thread are not taken for publishing.
    struct Mark
    {
        Mark() { publishingOnThisThread = true; }
        ~Mark() { publishingOnThisThread = false; }
    } mark;
    const juce::Array<juce::AudioProcessorParameter*>& parameters = application->getParameters();
    const Instance::Processor& source = *instance->getProcessor(0);
    for (int i = 0; i < n; ++i)
    {
        const int host = getHostParameterIndex(slot, i);
        if (host >= 0 && host < parameters.size())
            application->setParameterNotifyingHost(host, source.getParameterValue(i));
    }
    application->setParameterBroadcastEnabled(true);
}

// Gives an instance of the model with its defaults loaded, from the pool if one is waiting and
// otherwise from the factory. The caller owns the result and must take it into a unique_ptr at
// once. Null means the model is unknown or could not be made; the slots are not touched either
// way.
PraxelController::Instance* PraxelController::acquireModuleInstance(Praxel::Model::Value model)
{
    std::unique_ptr<Instance> instance;
    for (auto it = sparePool.begin(); it != sparePool.end(); ++it)
        if ((*it)->getModel() == model)
        {
            // Moved out before the erase, which would otherwise destroy the instance and also
            // invalidates the iterator; the loop therefore ends right after.
            instance = std::move(*it);
            sparePool.erase(it);
            // Back before any block can reach it; the reset below clears it anyway.
            for (int p = 0; p < 2; ++p)
                if (Instance::Processor* taken = instance->getProcessor(p))
                    taken->restoreProcessingStorage();
            break;
        }

    if (instance == nullptr)
    {
        const PraxelModule* entry = findModule(model);
        if (entry == nullptr)
            return nullptr;
        try
        {
            instance.reset(entry->createInstance());
        }
        catch (...)
        {
            // A model that cannot be made leaves its slot empty.
            return nullptr;
        }
        if (instance == nullptr)
            return nullptr;
    }

    attachModuleEditor(*instance);
    // A pooled instance still carries the settings and signal state of its last use. Its slot is
    // -1 here, so this replaces the settings and resets the processors as well.
    loadModelDefaultSettings(*instance);
    return instance.release();
}

// Connects a module's editor to this controller and to the main editor. With no main editor yet
// the application editor is null, and setEditor calls this again for every instance.
void PraxelController::attachModuleEditor(Instance& instance)
{
    PraxelModuleEditor* moduleEditor = instance.getEditor();
    if (moduleEditor == nullptr)
        return;
    moduleEditor->setApplicationEditor(editor != nullptr ? editor->getApplicationEditor() : nullptr);
    moduleEditor->setBindingMode(Corvane::juce_ext::AudioProcessorEditor::BindingMode::Components);
    moduleEditor->addListener(this);
}

// Makes the slots match the program that was just loaded. The metadata is only read here and not
// written back; the host parameters are published from the loaded modules.
void PraxelController::loadSlotsFromProgram()
{
    if (application == nullptr)
        return;
    for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
    {
        const Corvane::Variant value = application->getProgramMetadata(Praxel::Slot::getName(slot));
        // Metadata that is not an object, or whose "Model" is not a string, gives no entry, and
        // the slot is emptied below.
        const Corvane::Variant* modelValue = value.isObject() ? Corvane::getMember(value.getObjectMembers(), "Model")
                                                              : &Corvane::Variant::null;
        const PraxelModule* entry = modelValue->isString() ? findModuleByName(modelValue->getString()) : nullptr;
        // A model from another section, or any model in the cabinet slot, is no module for the slot.
        if (entry != nullptr
            && (slot == Praxel::Slot::Cabinet
                || entry->getSlotType() != Praxel::Slot::getType(static_cast<Praxel::Slot::Value>(slot))))
            entry = nullptr;

        Instance* current = slots[static_cast<size_t>(slot)].get();
        if (entry == nullptr)
        {
            if (current != nullptr)
                poolSlotInstance(slot);
            else if (processor != nullptr)
                processor->clearSlot(slot);
            continue;
        }

        const Corvane::Program program = Corvane::Program::createFromJSON(value);
        // The same model stays in place, so changing between programs that share a module does not
        // exchange the instance. This is the one load that passes true for byName; new arrivals
        // have just had their defaults loaded and pass false.
        if (current != nullptr && modelName(current->getModel()) == entry->getName())
        {
            loadIntoProcessors(*current, program, true);
            publishSlotParameters(slot, current);
            continue;
        }

        Instance* made = acquireModuleInstance(entry->getModel());
        if (made == nullptr)
        {
            // Unlike setSlotModule, a failure empties the slot: the old module belongs to the
            // previous program and must not play on in this one.
            if (current != nullptr)
                poolSlotInstance(slot);
            continue;
        }
        std::unique_ptr<Instance> incoming(made);
        incoming->setSlot(slot);
        loadIntoProcessors(*incoming, program, false);
        placeInSlot(slot, std::move(incoming));
        publishSlotParameters(slot, made);
    }
    // Once, after the last slot, so the views are not rebuilt from a half-loaded program.
    if (editor != nullptr)
        editor->refreshViews();
}

// Parameter edits go to the processors and not to the metadata, so this has to run before the
// program is stored, or the store would hold older values.
void PraxelController::writeSlotsToProgramMetadata()
{
    for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
    {
        if (slots[static_cast<size_t>(slot)] != nullptr)
            writeSlotMetadata(slot);
        else
            clearSlotMetadata(slot);
    }
}

void PraxelController::writeSlotMetadata(int slot)
{
    const Instance* instance = getSlotInstance(slot);
    // An instance without a first processor has no program to write, and the slot's metadata stays
    // as it is.
    if (application == nullptr || instance == nullptr || instance->getProcessor(0) == nullptr)
        return;
    Corvane::Variant value(Corvane::Variant::Type::Object);
    instance->getProcessor(0)->getProgram().toJSON(value);
    application->setProgramMetadata(Praxel::Slot::getName(slot), value);
}

void PraxelController::clearSlotMetadata(int slot)
{
    // An empty value is not an object, so loadSlotsFromProgram reads it as an empty slot.
    if (application != nullptr)
        application->setProgramMetadata(Praxel::Slot::getName(slot), Corvane::Variant());
}

// Both processors of an instance get the same program, so they stay alike; either may be absent.
void PraxelController::loadIntoProcessors(Instance& instance, const Corvane::Program& program, bool byName)
{
    for (int i = 0; i < 2; ++i)
        if (Instance::Processor* target = instance.getProcessor(i))
            target->loadProgram(program, byName);
}

void PraxelController::resetProcessors(Instance& instance)
{
    for (int i = 0; i < 2; ++i)
        if (Instance::Processor* target = instance.getProcessor(i))
            target->reset();
}

// Model default settings ----------------------------------------------------

void PraxelController::loadModelDefaultSettings(Instance& instance)
{
    // The signal state of an instance that blocks may be running is theirs:
    // only one waiting outside the slots is reset.
    const bool running = instance.getSlot() >= 0;
    // The sources are tried in order: the cache, then the model's saved file, then the built-in
    // defaults.
    DefaultModelSettingsCache& cache = DefaultModelSettingsCache::getInstance();
    std::optional<Corvane::Program> cached = cache.find(instance.getModel());
    if (! cached.has_value())
    {
        // A file that is missing, unreadable or not JSON gives the built-in
        // defaults and is looked for again next time.
        Corvane::String text;
        Corvane::Variant json;
        if (PresetTextFile::read(defaultSettingsFile(instance.getModel()), text).ok
            && Corvane::JSON::parse(text, json).ok)
        {
            cached = Corvane::Program::createFromJSON(json);
            // Only a file that was read and parsed is cached, so a file that appears later is
            // still picked up.
            cache.put(instance.getModel(), *cached);
        }
    }
    if (! cached.has_value())
    {
        // Each processor loads its own default program.
        for (int i = 0; i < 2; ++i)
            if (Instance::Processor* target = instance.getProcessor(i))
                target->loadProgram(target->getDefaultProgram(), false);
    }
    else
        loadIntoProcessors(instance, *cached, false);
    if (! running)
        resetProcessors(instance);
}

// Goes straight to the built-in defaults, passing over both the cache and the saved file. The rule
// for the reset is the same: only an instance outside the slots has its signal state cleared.
void PraxelController::resetToBuiltInDefaults(Instance& instance)
{
    for (int i = 0; i < 2; ++i)
        if (Instance::Processor* target = instance.getProcessor(i))
            target->loadProgram(target->getDefaultProgram(), false);
    if (instance.getSlot() < 0)
        resetProcessors(instance);
}

// Stores the first processor's settings as the defaults for every later instance of the model. An
// empty slot counts as success and writes nothing.
Corvane::Result PraxelController::saveSlotSettingsAsDefault(Praxel::Slot::Value slot)
{
    const Instance* instance = getSlotInstance(slot);
    if (instance == nullptr || instance->getProcessor(0) == nullptr)
        return Corvane::Result(true, "OK", 0);
    const Corvane::File& folder = PluginProperties::getModelSettingsFolder();
    // The folder must exist before the file is written; if it cannot be created, its error is
    // returned and the cache is left alone.
    if (! folder.isDirectory())
    {
        const Corvane::Result created = folder.createDirectory();
        if (! created.ok)
            return created;
    }
    const Corvane::Program& program = instance->getProcessor(0)->getProgram();
    Corvane::Variant json(Corvane::Variant::Type::Object);
    program.toJSON(json);
    const Corvane::String text = Corvane::JSON::toString(json);

    // The old file stays whole unless the new one was written completely,
    // and only a written file is cached.
    const Corvane::Result written = PresetTextFile::write(defaultSettingsFile(instance->getModel()), text);
    // After a failed write the cache keeps the earlier defaults, so it does not run ahead of the
    // file.
    if (! written.ok)
        return written;
    // What the file holds, so this process loads the defaults as the next one
    // will: parameters that are not saved (a Comp's Attack) keep their values.
    DefaultModelSettingsCache::getInstance().put(instance->getModel(), Corvane::Program::createFromJSON(json));
    return Corvane::Result(true, "OK", 0);
}

// Host parameter maps -------------------------------------------------------

int PraxelController::getHostParameterIndex(int slot, int moduleParameter) noexcept
{
    return PraxelHostParameters::getSlotParameterIndex(slot, moduleParameter);
}

// Turns a host index into the module's own parameter index, or -1 outside the slot ranges. A
// slot's parameters lie in two blocks: stompboxes and effects have 12 in the first and 40 in the
// second, the amplifier 48 and 48. Index 20 gives (20 - 6) % 12 = 2, and index 310 gives 12 + (310
// - 264) % 40 = 18.
int PraxelController::getModuleParameterIndex(int h) noexcept
{
    if (h >= 6 && h <= 101)
        return (h - 6) % 12;
    if (h >= 102 && h <= 149)
        return h - 102;
    if (h >= 150 && h <= 245)
        return (h - 150) % 12;
    if (h >= 264 && h <= 583)
        return 12 + (h - 264) % 40;
    if (h >= 584 && h <= 631)
        return 48 + (h - 584);
    if (h >= 632 && h <= 951)
        return 12 + (h - 632) % 40;
    return -1;
}

// The companion of getModuleParameterIndex; the ranges in both must agree. Index 20 gives (20 - 6)
// / 12 = slot 1 and index 310 gives (310 - 264) / 40 = slot 1, so both belong to the same module.
// Indices such as 0 to 5 and 246 to 263 belong to no slot and give -1.
int PraxelController::getSlotOfHostParameter(int h) noexcept
{
    if (h >= 6 && h <= 101)
        return (h - 6) / 12;
    if ((h >= 102 && h <= 149) || (h >= 584 && h <= 631))
        return Praxel::Slot::Amplifier;
    if (h >= 150 && h <= 245)
        return Praxel::Slot::Effect1 + (h - 150) / 12;
    if (h >= 264 && h <= 583)
        return (h - 264) / 40;
    if (h >= 632 && h <= 951)
        return Praxel::Slot::Effect1 + (h - 632) / 40;
    return -1;
}

// The name depends on what is loaded: index 20 shows the module in slot 1 and its parameter 2,
// joined by a slash. It becomes "Unused" when that slot is empty or its module has fewer
// parameters.
Corvane::String PraxelController::getParameterDisplayName(int h) const
{
    if (h < 0 || application == nullptr)
        return "-";
    const int slot = getSlotOfHostParameter(h);
    if (slot >= 0)
    {
        const int i = getModuleParameterIndex(h);
        const Instance* instance = getSlotInstance(slot);
        const Instance::Processor* first = instance != nullptr ? instance->getProcessor(0) : nullptr;
        if (first != nullptr && i >= 0 && i < first->getNumParameters())
            return first->getName() + "/" + first->getParameterName(i);
        return "Unused";
    }
    // Parameters outside the slots use the name held by the application's parameter, limited to 36
    // characters; an index past the end gives "-".
    const juce::Array<juce::AudioProcessorParameter*>& parameters = application->getParameters();
    if (h >= parameters.size())
        return "-";
    return Corvane::juce_ext::fromJuce(parameters.getUnchecked(h)->getName(36));
}

// Messages ------------------------------------------------------------------

void PraxelController::onMessage(Corvane::MessageBroadcaster* sender, const Corvane::Message& message)
{
    // Senders are told apart by address. The cast to the broadcaster base is needed for the
    // comparison, as the base part may lie at another address than the whole object.
    if (application != nullptr && sender == static_cast<Corvane::MessageBroadcaster*>(application))
    {
        onApplicationMessage(message);
        return;
    }
    if (editor != nullptr && sender == static_cast<Corvane::MessageBroadcaster*>(editor))
    {
        // Going: forgotten without leaving its listeners during the dispatch,
        // which would make the listener after this one miss the message.
        if (message.type == PraxelMainEditorPeer::destroyingMessage)
            editor = nullptr;
        else if (message.type == PraxelMainEditorPeer::writeSlotsMessage)
            writeSlotsToProgramMetadata();
        return;
    }
    // Before a preset is stored the slots are written to the metadata, so it holds the modules'
    // current settings. When the manager is going, its pointer is dropped so that the destructor
    // does not use it.
    if (presetManager != nullptr && sender == static_cast<Corvane::MessageBroadcaster*>(presetManager))
    {
        if (PraxelPresetManagerPeer::isAboutToStoreMessage(message.type))
            writeSlotsToProgramMetadata();
        else if (message.type == PraxelPresetManagerPeer::destroyingMessage)
            presetManager = nullptr;
        return;
    }
    // There are many module editors, so they are recognised by the sender's name, compared as text
    // and not as a pointer. Which slot it is gets worked out in onModuleEditorMessage.
    if (message.sender != nullptr && juce::String(message.sender) == PraxelModuleEditor::senderName)
        onModuleEditorMessage(sender, message);
}

void PraxelController::onApplicationMessage(const Corvane::Message& message)
{
    switch (message.type)
    {
        case PraxelAudioApplication::programReloadedMessage:
            loadSlotsFromProgram();
            break;
        case PraxelAudioApplication::beforeStateSaveMessage:
            writeSlotsToProgramMetadata();
            break;
        case PraxelAudioApplication::parameterMessage:
            if (message.payload != nullptr)
            {
                // The payload is untyped, and the message type alone tells what it points to, so
                // this cast is valid only in this case.
                const auto& payload = *static_cast<const PraxelAudioApplication::ParameterMessage*>(message.payload);
                applyHostParameterToModule(payload.index, payload.value);
            }
            break;
        case PraxelAudioApplication::tunerToggleMessage:
            if (editor != nullptr)
                editor->toggleTunerVisibility();
            break;
        case PraxelAudioApplication::metronomeToggleMessage:
        {
            const Corvane::Variant& status = application->getSessionMetadata("MetronomeStatus");
            // A status that was never set or is not a bool counts as off, so the first toggle
            // turns it on.
            const bool on = status.isBool() && status.getBool();
            application->setSessionMetadata("MetronomeStatus", Corvane::Variant(! on));
            break;
        }
        case PraxelAudioApplication::banksLoadedMessage:
            postPresetSelectorRefresh();
            break;
        default:
            break;
    }
}

void PraxelController::postPresetSelectorRefresh()
{
    // The controller may be gone before the call runs (a host that scans the
    // plug-in destroys it at once): the call holds a weak reference.
    // The application's gate keeps the call out once the instance is being
    // destroyed on another thread, which a weak reference alone cannot.
    juce::WeakReference<PraxelController> self(this);
    // The shared pointer travels with the call and keeps the gate alive, even if the application
    // is gone when the call runs.
    std::shared_ptr<Corvane::CallbackGate> gate = application != nullptr ? application->getCallbackGate() : nullptr;
    juce::MessageManager::callAsync([self, gate]() {
        std::optional<Corvane::CallbackGate::Pass> pass;
        if (gate != nullptr)
        {
            // The pass lives until the end of the call and so covers the use of the controller
            // below. If the gate refuses it, nothing of the controller is touched.
            pass.emplace(*gate);
            if (! *pass)
                return;
        }
        if (PraxelController* controller = self.get())
            if (controller->editor != nullptr)
                controller->editor->refreshPresetSelector(true);
    });
}

// Carries one host parameter change into the module that occupies its slot. Indices outside the
// slots, empty slots and indices beyond the module's parameters are ignored.
void PraxelController::applyHostParameterToModule(int hostIndex, float value)
{
    const int slot = getSlotOfHostParameter(hostIndex);
    const int i = getModuleParameterIndex(hostIndex);
    if (slot < 0 || i < 0)
        return;
    Instance* instance = getSlotInstance(slot);
    Instance::Processor* first = instance != nullptr ? instance->getProcessor(0) : nullptr;
    if (first == nullptr || i >= first->getNumParameters())
        return;
    // A parameter marked Locked in the module's default program keeps its value whatever the host
    // sends.
    if ((first->getDefaultProgram().getParameter(i).flags & Corvane::ParametricComponent::Flag::Locked) != 0)
        return;
    first->setParameterValue(i, value);
    // The second processor, where there is one, gets the same value so that the pair does not
    // drift apart.
    if (Instance::Processor* second = instance->getProcessor(1))
        second->setParameterValue(i, value);
}

void PraxelController::markProgramModified()
{
    if (application == nullptr)
        return;
    Corvane::ProgramBankAggregator& aggregator = application->getProgramBankAggregator();
    // With no bank or no current program there is nothing to mark.
    if (aggregator.hasCurrentBank() && aggregator.getCurrentBank().hasCurrentProgram())
        aggregator.getCurrentBank().getCurrentProgram().setModified();
}

void PraxelController::onModuleEditorMessage(Corvane::MessageBroadcaster* sender, const Corvane::Message& message)
{
    // Stays -1 when the editor belongs to no slot, as for a pooled instance, whose editor keeps
    // this listener.
    int slot = -1;
    for (int s = 0; s < Praxel::Slot::numSlots; ++s)
        if (slots[static_cast<size_t>(s)] != nullptr
            && static_cast<Corvane::MessageBroadcaster*>(slots[static_cast<size_t>(s)]->getEditor()) == sender)
        {
            slot = s;
            break;
        }

    switch (message.type)
    {
        case PraxelModuleEditor::parameterChangedMessage:
        {
            // Done before the payload check, so the program counts as modified even when the
            // message carries no value.
            markProgramModified();
            if (message.payload == nullptr || application == nullptr)
                return;
            const auto& payload = *static_cast<const PraxelModuleEditor::ParameterMessage*>(message.payload);
            const int host = getHostParameterIndex(slot, payload.index);
            const juce::Array<juce::AudioProcessorParameter*>& parameters = application->getParameters();
            // The edit goes through the host parameter rather than straight to the processors, so
            // the host is told of it and can record it as automation.
            if (host >= 0 && host < parameters.size())
                parameters.getUnchecked(host)->setValueNotifyingHost(payload.value);
            return;
        }
        case PraxelModuleEditor::metadataChangedMessage:
            markProgramModified();
            return;
        case PraxelModuleEditor::presetMidiLearnMessage:
        case PraxelModuleEditor::globalMidiLearnMessage:
        {
            if (message.payload == nullptr || application == nullptr)
                return;
            const auto& payload = *static_cast<const PraxelModuleEditor::MidiLearnMessage*>(message.payload);
            const int host = getHostParameterIndex(slot, payload.index);
            // The first argument is 1 for global learning and 0 for learning within the preset;
            // the rest of the two cases is the same.
            if (host >= 0)
                application->startMidiLearn(message.type == PraxelModuleEditor::globalMidiLearnMessage ? 1 : 0, host,
                                            payload.minimum, payload.maximum, payload.data, payload.tap, nullptr);
            return;
        }
        default:
            return;
    }
}
