/*
 * Stores parameters by index and metadata by key, each with a current and a saved value. Setters
 * that take a name look up the index and call the setter for that index, which checks it; values
 * are brought into 0 to 1 on the way in. Name lookups use a map built on demand: declaring or
 * appending parameters marks it dirty, and the next lookup or prepareNameIndex builds a new one.
 * revertToSaved and markAsSaved copy between the two values of every entry.
 */
#include "framework/components/ParametricComponent.h"

#include "core/misc/Assert.h"
#include "core/values/NamedVariant.h"
#include "framework/components/MapIteration.h"

#include <cmath>

namespace Corvane
{
ParametricComponent::ParametricComponent() : parameters(16) {}

ParametricComponent::ParametricComponent(const ParametricComponent& other) : parameters(16)
{
    copyFrom(other);
}

ParametricComponent& ParametricComponent::operator=(const ParametricComponent& other)
{
    // copyFrom clears this object's lists before it reads the other's, so assigning an object to
    // itself would empty it.
    if (this != &other)
        copyFrom(other);
    return *this;
}

ParametricComponent::~ParametricComponent() = default;

void ParametricComponent::copyFrom(const ParametricComponent& other)
{
    parameters.clear();
    // Each record is duplicated, so a later change to a value in one component does not reach the
    // other.
    for (int i = 0; i < other.parameters.size(); ++i)
        parameters.add(new Parameter(*other.parameters.get(i)));

    metadata.clear();
    forEachEntry(other.metadata, [this](const String& key, const Metadata& entry) { metadata.set(key, entry); });

    // Same names in the same places: the copy reads the source's index.
    nameIndex = other.nameIndexDirty ? nullptr : other.nameIndex;
    // A copy of a dirty source gets no map and builds its own at the first name lookup.
    nameIndexDirty = other.nameIndexDirty;
}

namespace
{
// Each record, string and array is a block of its own, with the allocator's overhead.
constexpr std::size_t blockCost = 32;

// Copies share their text: withText false counts a copy's records alone.
std::size_t valueFootprint(const Variant& value, bool withText = true)
{
    if (value.isString())
        return sizeof(String) + 2 * blockCost
             + (withText ? std::size_t(value.getStringReference().getSizeInBytes(false)) : 0);
    // Numbers and other plain values add nothing, because the caller has already counted the
    // record that holds the Variant.
    std::size_t bytes = 0;
    if (value.isArray())
    {
        // An array of two numbers comes to one block of 32 bytes plus two Variants.
        bytes += blockCost;
        const Array<Variant>& elements = value.getArrayElements();
        for (int i = 0; i < elements.size(); ++i)
            bytes += sizeof(Variant) + valueFootprint(elements.get(i), withText);
    }
    else if (value.isObject())
    {
        bytes += blockCost;
        const Array<NamedVariant>& members = value.getObjectMembers();
        for (int i = 0; i < members.size(); ++i)
            bytes += sizeof(NamedVariant) + valueFootprint(members.get(i).value, withText);
    }
    return bytes;
}
} // namespace

// An estimate in bytes. For parameters it covers the records and the label objects, but not the
// text of names, units or labels.
std::size_t ParametricComponent::memoryFootprint() const
{
    std::size_t bytes = 0;
    for (int i = 0; i < parameters.size(); ++i)
        bytes += sizeof(Parameter*) + sizeof(Parameter) + blockCost
               + std::size_t(parameters.get(i)->labels.size()) * sizeof(String);
    forEachEntry(metadata, [&bytes](const String&, const Metadata& entry) {
        // The saved value is most often a copy of the value.
        bytes += sizeof(Metadata) + 2 * sizeof(void*) + blockCost + valueFootprint(entry.value)
               + valueFootprint(entry.savedValue, ! (entry.savedValue == entry.value));
    });
    return bytes;
}

float ParametricComponent::sanitiseNormalised(float value, float fallback) noexcept
{
    // NaN has to be caught first, since both comparisons below are false for it and it would be
    // returned as it is. The fallback is limited too: NaN with a fallback of 1.5 gives 1.
    if (std::isnan(value))
        value = std::isnan(fallback) ? 0.0f : fallback;
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

ParametricComponent::Parameter* ParametricComponent::getParameterRecord(int index) noexcept
{
    CORVANE_ASSERT(isValidIndex(index));
    // The setters take the null as a reason to do nothing, so a bad index that gets past the
    // assert changes nothing.
    return isValidIndex(index) ? parameters.get(index) : nullptr;
}

const ParametricComponent::Parameter& ParametricComponent::getParameter(int index) const
{
    CORVANE_ASSERT(isValidIndex(index));
    // A reference has no null to return, so the index must be valid. getParameterRange and
    // getParameterSavedRealValue carry the same precondition.
    return *parameters.get(index);
}

void ParametricComponent::setParameterValue(const String& name, float value)
{
    const int index = indexOfParameter(name);
    // An unknown or null name is ignored without an assert, unlike a bad index.
    if (index >= 0)
        setParameterValue(index, value);
}

void ParametricComponent::setParameterValue(int index, float value)
{
    // A NaN puts the parameter back to its saved value and does not keep the current one.
    if (Parameter* p = getParameterRecord(index))
        p->value = sanitiseNormalised(value, p->savedValue);
}

void ParametricComponent::setParameterSavedValue(const String& name, float value)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        setParameterSavedValue(index, value);
}

void ParametricComponent::setParameterSavedValue(int index, float value)
{
    // Here a NaN changes nothing, as the fallback is the field being written.
    if (Parameter* p = getParameterRecord(index))
        p->savedValue = sanitiseNormalised(value, p->savedValue);
}

void ParametricComponent::setParameterRange(const String& name, const ParameterRange& range)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        setParameterRange(index, range);
}

void ParametricComponent::setParameterRange(int index, const ParameterRange& range)
{
    // The normalised value stays put, so its real meaning moves with the range: with a linear
    // taper, 0.5 means 5 in 0 to 10 but 50 in 0 to 100.
    if (Parameter* p = getParameterRecord(index))
        p->range = range;
}

void ParametricComponent::setParameterRealValue(const String& name, float real)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        setParameterRealValue(index, real);
}

void ParametricComponent::setParameterRealValue(int index, float real)
{
    // Going through setParameterValue gives the converted value the same limits and NaN handling
    // as a normalised one.
    if (Parameter* p = getParameterRecord(index))
        setParameterValue(index, p->range.realToNormalised(real));
}

void ParametricComponent::addParameterFlags(const String& name, uint64 flags)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        addParameterFlags(index, flags);
}

void ParametricComponent::addParameterFlags(int index, uint64 flags)
{
    if (Parameter* p = getParameterRecord(index))
        p->flags |= flags;
}

void ParametricComponent::setMetadataValue(const String& key, const Variant& value)
{
    // A key has to be declared first; setting an unknown one neither adds it nor asserts.
    if (Metadata* m = findMetadataRecord(key))
        m->value = value;
}

void ParametricComponent::setMetadataSavedValue(const String& key, const Variant& value)
{
    if (Metadata* m = findMetadataRecord(key))
        m->savedValue = value;
}

void ParametricComponent::addMetadataFlags(const String& key, uint64 flags)
{
    if (Metadata* m = findMetadataRecord(key))
        m->flags |= flags;
}

void ParametricComponent::revertToSaved(bool notify)
{
    // All fields are restored directly before any setter is called, so code that reacts to a
    // setter finds every value already reverted and not a mix of old and new.
    for (int i = 0; i < parameters.size(); ++i)
        parameters.get(i)->value = parameters.get(i)->savedValue;
    forEachEntry(metadata, [](const String&, Metadata& entry) { entry.value = entry.savedValue; });

    if (! notify)
        return;

    for (int i = 0; i < parameters.size(); ++i)
        setParameterValue(i, parameters.get(i)->value);
    // The map is being iterated, so nothing called from this setter may declare or remove
    // metadata.
    forEachEntry(metadata, [this](const String& key, Metadata& entry) {
        // A copy, because the setter assigns to this same entry and would otherwise get a
        // reference to its own target.
        const Variant value(entry.value);
        setMetadataValue(key, value);
    });
}

void ParametricComponent::markAsSaved()
{
    // From here on, revertToSaved and the NaN fallback lead back to these values.
    for (int i = 0; i < parameters.size(); ++i)
        parameters.get(i)->savedValue = parameters.get(i)->value;
    forEachEntry(metadata, [](const String&, Metadata& entry) { entry.savedValue = entry.value; });
}

float ParametricComponent::getParameterValue(int index) const
{
    CORVANE_ASSERT(isValidIndex(index));
    return isValidIndex(index) ? parameters.get(index)->value : 0.0f;
}

float ParametricComponent::getParameterValue(const String& name) const
{
    const int index = indexOfParameter(name);
    // Reading an unknown name asserts and then gives 0, whereas the setters ignore such a name
    // silently.
    CORVANE_ASSERT(index >= 0);
    return index >= 0 ? parameters.get(index)->value : 0.0f;
}

const ParameterRange& ParametricComponent::getParameterRange(int index) const
{
    return getParameter(index).range;
}

float ParametricComponent::getParameterSavedRealValue(int index) const
{
    const Parameter& p = getParameter(index);
    // Works from the saved value, so a change that is not yet marked as saved does not show.
    return p.range.normalisedToReal(p.savedValue);
}

int ParametricComponent::indexOfParameter(const String& name) const
{
    if (name.isNull())
        return -1;
    // Although const, a lookup may write here: the first one after a declaration rebuilds the map.
    if (nameIndexDirty)
        rebuildNameIndex();
    return nameIndex->containsKey(name) ? nameIndex->get(name) : -1;
}

// Does the rebuild ahead of time, so that threads which afterwards just look up names do not race
// to do it. The next declaration makes it necessary again.
void ParametricComponent::prepareNameIndex() const
{
    if (nameIndexDirty)
        rebuildNameIndex();
}

void ParametricComponent::rebuildNameIndex() const
{
    // A new map each time: copies made by copyFrom may still share the old one, and refilling it
    // would change their lookups.
    auto index = std::make_shared<HashMap<String, int32>>();
    // Walk from the end so that the first of several equal names is the one kept.
    for (int i = parameters.size(); --i >= 0;)
    {
        const String& name = parameters.get(i)->name;
        // A parameter without a name can be reached by index only. For the names A, B, A, the
        // entry for A is first 2 and then 0.
        if (! name.isNull())
            index->set(name, i);
    }
    nameIndex = std::move(index);
    nameIndexDirty = false;
}

const ParametricComponent::Metadata* ParametricComponent::findMetadata(const String& key) const
{
    // Null is turned away before the map is asked, because the map cannot hash it.
    if (key.isNull() || ! metadata.containsKey(key))
        return nullptr;
    // Points into the map itself, so it must not be kept past a clear, such as the one in
    // copyFrom.
    return &metadata.get(key);
}

ParametricComponent::Metadata* ParametricComponent::findMetadataRecord(const String& key)
{
    if (key.isNull() || ! metadata.containsKey(key))
        return nullptr;
    return &metadata.get(key);
}

bool ParametricComponent::hasMetadata(const String& key) const
{
    return findMetadata(key) != nullptr;
}

const Variant& ParametricComponent::getMetadataValue(const String& key) const
{
    const Metadata* m = findMetadata(key);
    CORVANE_ASSERT(m != nullptr);
    // The shared null Variant outlives the call, which a temporary returned by reference would
    // not.
    return m != nullptr ? m->value : Variant::null;
}

void ParametricComponent::declareParameter(int index, const String& name, float defaultValue,
                                           const ParameterRange& range)
{
    const int count = parameters.size();
    // Fills a slot that already exists: with 8 parameters, indices 0 to 7 are accepted and 8 is
    // ignored. An empty list takes index 0 alone, as its first entry.
    if (index < 0 || (count > 0 && index >= count) || (count == 0 && index != 0))
        return;

    auto* p = new Parameter();
    p->name = name;
    // Both values start at the default, so reverting before the first save leads back to it. A NaN
    // default becomes 0.
    p->value = p->savedValue = sanitiseNormalised(defaultValue, 0.0f);
    p->range = range;
    p->unit = String::empty;

    if (count == 0)
        parameters.add(p);
    else
        parameters.set(index, p);
    // The name in this slot may be different now, so the old map can no longer be used.
    nameIndexDirty = true;
}

void ParametricComponent::declareMetadata(const String& key, const Variant& value)
{
    if (key.isNull())
        return;
    Metadata entry;
    entry.name = key;
    entry.value = value;
    entry.savedValue = value;
    entry.flags = 0;
    // Declaring a key again replaces the whole entry, its saved value and flags included.
    metadata.set(key, entry);
}

void ParametricComponent::appendPlaceholderParameters(int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto* p = new Parameter();
        // Numbering starts at 0 on each call, so two calls produce Parameter 0 twice, and a name
        // lookup finds the first.
        p->name = String("Parameter ") + String(i, "%i");
        p->unit = String::empty;
        parameters.add(p);
    }
    nameIndexDirty = true;
}
} // namespace Corvane
