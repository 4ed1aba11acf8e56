#pragma once

#include "core/containers/Array.h"
#include "core/containers/HashMap.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/misc/IntTypes.h"
#include "core/text/String.h"
#include "core/values/Variant.h"
#include "framework/components/ParameterRange.h"

#include <cstddef>
#include <memory>

namespace Corvane
{
// The ordered parameters (normalised values) and named metadata of a setting,
// each with a current and a saved value and a set of flags. Base of every program.
class ParametricComponent
{
public:
    struct Flag
    {
        enum Value : uint64
        {
            NotSaved = 2, // left out of the program format
            Locked = 4,   // refused by a component's setParameterValue / setMetadataValue
            // Its change handler locks, allocates or renders: a change made on the
            // audio thread (MIDI, automation) is handed to the message thread.
            MessageThread = 8
        };
    };

    struct Parameter
    {
        String name;
        float value = 0.5f;
        float savedValue = 0.5f;
        ParameterRange range;
        int32 kind = 1;
        int32 decimals = 2;
        String unit;
        Array<String> labels { 0 }; // most parameters have none: no storage until needed
        uint64 flags = 0;
    };

    struct Metadata
    {
        String name;
        Variant value;
        Variant savedValue;
        uint64 flags = 0;
    };

    using MetadataMap = HashMap<String, Metadata>;

    ParametricComponent();
    ParametricComponent(const ParametricComponent& other);
    ParametricComponent& operator=(const ParametricComponent& other);
    virtual ~ParametricComponent();

    virtual void setParameterValue(const String& name, float value);
    virtual void setParameterValue(int index, float value);
    virtual void setParameterSavedValue(const String& name, float value);
    virtual void setParameterSavedValue(int index, float value);
    virtual void setParameterRange(const String& name, const ParameterRange& range);
    virtual void setParameterRange(int index, const ParameterRange& range);
    virtual void setParameterRealValue(const String& name, float real);
    virtual void setParameterRealValue(int index, float real);
    virtual void addParameterFlags(const String& name, uint64 flags);
    virtual void addParameterFlags(int index, uint64 flags);
    virtual void setMetadataValue(const String& key, const Variant& value);
    virtual void setMetadataSavedValue(const String& key, const Variant& value);
    virtual void addMetadataFlags(const String& key, uint64 flags);
    virtual void revertToSaved(bool notify);
    virtual void markAsSaved();

    int getNumParameters() const noexcept { return parameters.size(); }
    bool isValidIndex(int index) const noexcept { return index >= 0 && index < parameters.size(); }
    const Parameter& getParameter(int index) const;
    float getParameterValue(int index) const;
    // The name should exist; an unknown name reads as 0.
    float getParameterValue(const String& name) const;
    const ParameterRange& getParameterRange(int index) const;
    float getParameterSavedRealValue(int index) const;

    // Index of the first parameter with that name; -1 for none (and for a null name).
    int indexOfParameter(const String& name) const;
    // Builds the name index now, so that the copies made afterwards share it
    // rather than each building its own (a bank's presets all copy one prototype).
    void prepareNameIndex() const;

    // What the component's records take on the heap, near enough to bound a bank
    // set by: every parameter and metadata entry with the values it holds.
    std::size_t memoryFootprint() const;

    const MetadataMap& getMetadata() const noexcept { return metadata; }
    bool hasMetadata(const String& key) const;
    // The key should exist; an unknown key reads as null.
    const Variant& getMetadataValue(const String& key) const;
    const Metadata* findMetadata(const String& key) const;

    void declareParameter(int index, const String& name, float defaultValue, const ParameterRange& range);
    void declareMetadata(const String& key, const Variant& value);

    // A normalised value as stored: clamped to 0..1, NaN replaced by the fallback.
    static float sanitiseNormalised(float value, float fallback) noexcept;

protected:
    Parameter* getParameterRecord(int index) noexcept;
    Metadata* findMetadataRecord(const String& key);
    void appendPlaceholderParameters(int count);

    // An owned array rather than a set: records are unique by construction, and a
    // set would scan for duplicates on every add and shift on every delete.
    OwnedPointersArray<Parameter> parameters;
    MetadataMap metadata;

private:
    void copyFrom(const ParametricComponent& other);
    void rebuildNameIndex() const;

    // Program files name each of up to a thousand parameters: looked up by hash, not
    // by a walk. Rebuilt lazily after declarations, which may replace names.
    // Copies share it until one of them declares parameters anew.
    mutable std::shared_ptr<const HashMap<String, int32>> nameIndex;
    mutable bool nameIndexDirty = true;
};
} // namespace Corvane
