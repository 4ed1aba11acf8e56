/*
 * Applies changes to a live program and keeps a second program of defaults beside it. A setter
 * checks the lock, validates, calls the before-hook, stores, calls the after-hook and then tells
 * the listeners, all on the calling thread. Flags and ranges are read from the default program and
 * current values from the live one, so declarations, flags and ranges are written to both.
 * Listener slots are walked without a lock; adding and removing take a mutex, and removal also
 * waits on the reader gate.
 */
#include "framework/components/ProgrammableComponent.h"

#include "core/misc/Assert.h"
#include "framework/components/MapIteration.h"


namespace Corvane
{
ProgrammableComponent::ProgrammableComponent(const String& componentName, int numParameters)
    : name(componentName),
      program("Default", numParameters, componentName, String()),
      defaultProgram("Default", numParameters, componentName, String())
{
}

ProgrammableComponent::~ProgrammableComponent() = default;

bool ProgrammableComponent::isLocked(int index) const noexcept
{
    return (defaultProgram.getParameter(index).flags & ParametricComponent::Flag::Locked) != 0;
}

namespace
{
// Notifications the calling thread is inside: a listener that removes itself
// from within one must not wait for that very notification.
thread_local int notificationDepth = 0;
} // namespace

template <typename Call>
void ProgrammableComponent::notifyListeners(Call&& call)
{
    // The pass must be held before the first slot is read and until the last call returns: a
    // removal that clears a slot meanwhile then finds this reader counted and waits for it.
    const ReaderGate::Pass pass(notifiers);
    ++notificationDepth;
    // The acquire load pairs with the release store made on registration, so a listener's
    // construction is visible before it is called.
    for (auto& slot : listeners)
        if (ParameterChangeListener* listener = slot.load(std::memory_order_acquire))
            call(*listener);
    --notificationDepth;
}

void ProgrammableComponent::notifyParameterListeners(int index, float value)
{
    notifyListeners([&](ParameterChangeListener& l) { l.onParameterValueChanged(*this, index, value); });
}

// Returns false, with nothing stored and nobody told, for a bad index, a locked parameter or a
// vetoed value. Clamping comes before validation, so a value of 1.7 reaches the validator, hooks,
// program and listeners as 1; NaN becomes the default.
bool ProgrammableComponent::setParameterValue(int index, float value)
{
    CORVANE_ASSERT(defaultProgram.isValidIndex(index));
    if (! defaultProgram.isValidIndex(index) || isLocked(index))
        return false;

    // Out-of-range and NaN values never reach the model.
    value = ParametricComponent::sanitiseNormalised(value, defaultProgram.getParameter(index).savedValue);
    if (! validateParameter(index, value))
        return false;

    // The before-hook runs while the program still holds the old value, so an override can read it
    // through getParameterValue.
    parameterWillChange(index, value);
    program.setParameterValue(index, value);
    parameterChanged(index, value);
    notifyParameterListeners(index, value);
    return true;
}

// Runs the stored value through the hooks again. With force set, neither the lock nor validation
// is consulted, so a locked parameter can be reapplied too.
bool ProgrammableComponent::reapplyParameterValue(int index, bool force, bool notifyListeners)
{
    CORVANE_ASSERT(defaultProgram.isValidIndex(index));
    if (! defaultProgram.isValidIndex(index))
        return false;

    const float value = program.getParameterValue(index);
    if (! force && (isLocked(index) || ! validateParameter(index, value)))
        return false;

    parameterWillChange(index, value);
    program.setParameterValue(index, value);
    parameterChanged(index, value);
    if (notifyListeners)
        notifyParameterListeners(index, value);
    return true;
}

bool ProgrammableComponent::setParameterRealValue(int index, float real)
{
    if (! defaultProgram.isValidIndex(index))
        return false;
    return setParameterValue(index, defaultProgram.getParameterRange(index).realToNormalised(real));
}

// Leaves the live value alone and does not consult the lock, so a locked parameter can still be
// given a new default.
bool ProgrammableComponent::setParameterDefaultValue(int index, float value)
{
    CORVANE_ASSERT(defaultProgram.isValidIndex(index));
    if (! defaultProgram.isValidIndex(index))
        return false;

    value = ParametricComponent::sanitiseNormalised(value, defaultProgram.getParameter(index).savedValue);
    if (! validateParameter(index, value))
        return false;

    // Both programs refuse saved-value changes themselves when read-only.
    program.setParameterSavedValue(index, value);
    defaultProgram.setParameterSavedValue(index, value);
    // The default program's current value moves with its saved one, since loadProgram with notify
    // reads current values from its source.
    defaultProgram.setParameterValue(index, value);
    parameterDefaultChanged(index, value);
    return true;
}

void ProgrammableComponent::addParameterFlags(int index, uint64 flags)
{
    program.addParameterFlags(index, flags);
    defaultProgram.addParameterFlags(index, flags);
    parameterFlagsChanged(index, flags);
}

Result ProgrammableComponent::setMetadataValue(const String& key, const Variant& value)
{
    if ((getMetadataFlags(key) & ParametricComponent::Flag::Locked) != 0)
        return Result(false, "Metadata locked");

    Result r = validateMetadata(key, value);
    if (! r.ok)
        return r;

    metadataWillChange(key, value);
    program.setMetadataValue(key, value);
    metadataChanged(key, value);
    notifyListeners([&](ParameterChangeListener& l) { l.onMetadataValueChanged(*this, key, value); });
    return r;
}

void ProgrammableComponent::addMetadataFlags(const String& key, uint64 flags)
{
    program.addMetadataFlags(key, flags);
    defaultProgram.addMetadataFlags(key, flags);
    metadataFlagsChanged(key, flags);
}

String ProgrammableComponent::getParameterName(int index) const
{
    return defaultProgram.getParameter(index).name;
}

float ProgrammableComponent::getParameterDefaultValue(int index) const
{
    return defaultProgram.getParameter(index).savedValue;
}

float ProgrammableComponent::getParameterValue(int index) const
{
    return program.getParameterValue(index);
}

float ProgrammableComponent::getParameterRealValue(int index) const
{
    return defaultProgram.getParameterRange(index).normalisedToReal(program.getParameterValue(index));
}

uint64 ProgrammableComponent::getParameterFlags(int index) const
{
    return defaultProgram.getParameter(index).flags;
}

ParameterRange ProgrammableComponent::getParameterRange(int index) const
{
    return defaultProgram.getParameterRange(index);
}

const ParametricComponent::MetadataMap& ProgrammableComponent::getMetadata() const
{
    return program.getMetadata();
}

Variant ProgrammableComponent::getMetadataValue(const String& key) const
{
    return program.getMetadataValue(key);
}

uint64 ProgrammableComponent::getMetadataFlags(const String& key) const
{
    const ParametricComponent::Metadata* entry = defaultProgram.findMetadata(key);
    return entry != nullptr ? entry->flags : 0;
}

// Makes the live values the new defaults. Each program is tested for read-only separately, so one
// may take the values while the other does not; the revert and defaultsStored run in either case.
void ProgrammableComponent::storeCurrentAsDefault()
{
    if (! program.isReadOnly())
        program.markAsSaved();

    if (! defaultProgram.isReadOnly())
    {
        for (int i = 0; i < program.getNumParameters(); ++i)
            defaultProgram.setParameterSavedValue(i, program.getParameterValue(i));
        forEachEntry(program.getMetadata(), [this](const String& key, const ParametricComponent::Metadata& entry) {
            defaultProgram.setMetadataSavedValue(key, entry.value);
        });
    }

    defaultProgram.revertToSaved(true);
    defaultsStored();
}

// Sends every stored value through the after-hooks alone: no validation, before-hooks or
// listeners, and locked entries are included.
void ProgrammableComponent::applyAll()
{
    for (int i = 0; i < program.getNumParameters(); ++i)
        parameterChanged(i, program.getParameterValue(i));
    forEachEntry(program.getMetadata(), [this](const String& key, const ParametricComponent::Metadata& entry) {
        metadataChanged(key, entry.value);
    });
}

void ProgrammableComponent::resetToDefault()
{
    loadProgram(defaultProgram, false);
}

// With notify off, values are taken over in bulk and only the after-hooks run, which is how
// resetToDefault works. With it on, each entry goes through the full setter, so locked or vetoed
// ones keep their value while the rest load.
void ProgrammableComponent::loadProgram(const Program& source, bool notify)
{
    if (! notify)
    {
        program.applyValuesFrom(source);
        applyAll();
        return;
    }

    for (int i = 0; i < source.getNumParameters(); ++i)
    {
        const ParametricComponent::Parameter& p = source.getParameter(i);
        // Matched by name, since the source may order its parameters differently: a name at index
        // 2 there and 5 here sets index 5. An unknown name gives -1 and is skipped.
        const int index = program.indexOfParameter(p.name);
        if (index >= 0)
            setParameterValue(index, p.value);
    }
    forEachEntry(source.getMetadata(), [this](const String& key, const ParametricComponent::Metadata& entry) {
        if (program.hasMetadata(key))
            setMetadataValue(key, entry.value);
    });
}

void ProgrammableComponent::setParameterRange(int index, const ParameterRange& range)
{
    program.setParameterRange(index, range);
    defaultProgram.setParameterRange(index, range);
    parameterRangeChanged(index, range);
}

void ProgrammableComponent::declareParameter(int index, const String& parameterName, float defaultValue,
                                             const ParameterRange& range)
{
    program.declareParameter(index, parameterName, defaultValue, range);
    defaultProgram.declareParameter(index, parameterName, defaultValue, range);
}

void ProgrammableComponent::declareMetadata(const String& key, const Variant& value)
{
    program.declareMetadata(key, value);
    defaultProgram.declareMetadata(key, value);
}

bool ProgrammableComponent::addParameterChangeListener(ParameterChangeListener* listener)
{
    if (listener == nullptr)
        return false;
    const std::lock_guard<std::mutex> registration(registrationLock);
    std::atomic<ParameterChangeListener*>* free = nullptr;
    // The scan goes on after a gap is found, as the listener may sit further along: with slots
    // {empty, A}, adding A returns true at the second slot and leaves the first empty.
    for (auto& slot : listeners)
    {
        ParameterChangeListener* present = slot.load(std::memory_order_relaxed);
        if (present == listener)
            return true;
        if (present == nullptr && free == nullptr)
            free = &slot;
    }
    if (free == nullptr)
        return false;
    free->store(listener, std::memory_order_release);
    return true;
}

void ProgrammableComponent::removeParameterChangeListener(ParameterChangeListener* listener)
{
    // Held through the wait at the end too, since ReaderGate needs its writers one at a time.
    const std::lock_guard<std::mutex> registration(registrationLock);
    bool removed = false;
    for (auto& slot : listeners)
    {
        if (slot.load(std::memory_order_relaxed) == listener)
        {
            // Cleared before the wait, so a notification that starts once the gate has switched
            // generations no longer finds the listener.
            slot.store(nullptr, std::memory_order_seq_cst);
            removed = true;
        }
    }
    // Inside a notification this thread may hold a pass itself, and waiting for its own count to
    // drain would never end.
    if (!removed || notificationDepth > 0)
        return;
    notifiers.waitForEarlierReaders();
}

int ProgrammableComponent::getNumParameterChangeListeners() const noexcept
{
    int count = 0;
    for (const auto& slot : listeners)
        if (slot.load(std::memory_order_relaxed) != nullptr)
            ++count;
    return count;
}

Result ProgrammableComponent::validateMetadataValue(const String& key, const Variant& value)
{
    return validateMetadata(key, value);
}

// From setParameterValue and setParameterDefaultValue the value arrives already clamped to 0..1;
// reapplyParameterValue passes on what is stored.
bool ProgrammableComponent::validateParameter(int index, float value)
{
    return true;
}

Result ProgrammableComponent::validateMetadata(const String& key, const Variant& value)
{
    return Result(true, "OK");
}
} // namespace Corvane
