#pragma once

#include "ui/catalogue/PraxelModelTable.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace Praxel
{
// The catalogue of the models the product offers: how each is named, described,
// tagged and pictured, which slots take it and whether it runs oversampled.
// Static operations only; descriptors are made on first request and live until exit.
class Model
{
public:
    // The values and their rows live in the model table (PraxelModelTable.h),
    // which layers without JUCE read too.
    using Value = ModelTable::Value;
    using enum ModelTable::Value;

    static constexpr int numModels = ModelTable::numModels;

    // The slot kinds that accept a model: bit 1 the stompbox slots, 2 the
    // amplifier slot, 4 the cabinet slot, 16 the effect slots.
    class SlotMask
    {
    public:
        constexpr SlotMask() noexcept = default;
        constexpr explicit SlotMask(std::uint64_t bitsToUse) noexcept : bits(bitsToUse) {}

        constexpr std::uint64_t getBits() const noexcept { return bits; }
        constexpr bool isEmpty() const noexcept { return bits == 0; }
        // True when any of the given bits is set.
        constexpr bool intersects(std::uint64_t other) const noexcept { return (bits & other) != 0; }

        constexpr SlotMask operator&(const SlotMask& other) const noexcept { return SlotMask(bits & other.bits); }
        constexpr SlotMask operator|(const SlotMask& other) const noexcept { return SlotMask(bits | other.bits); }
        constexpr bool operator==(const SlotMask& other) const noexcept { return bits == other.bits; }
        constexpr bool operator!=(const SlotMask& other) const noexcept { return bits != other.bits; }

    private:
        std::uint64_t bits = 0;
    };

    using SelectorImageFactory = std::function<juce::Image()>;

    // One model's immutable record.
    class Descriptor
    {
    public:
        // The tags text is split at every "," (double quotes protect a part).
        Descriptor(const juce::String& name, const juce::String& description, const juce::String& tagsText,
                   const juce::String& sinceVersion, const SlotMask& slotMask, bool requiresOversampling,
                   SelectorImageFactory selectorImageFactory);

        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;

        const juce::String& getName() const noexcept { return name; }
        const juce::String& getDescription() const noexcept { return description; }
        const juce::StringArray& getTags() const noexcept { return tags; }
        const juce::String& getSinceVersion() const noexcept { return sinceVersion; }
        SlotMask getSlotMask() const noexcept { return slotMask; }
        bool requiresOversampling() const noexcept { return oversampling; }
        SelectorImageFactory getSelectorImageFactory() const { return selectorImageFactory; }

        // The tag is trimmed, then compared ignoring case.
        bool hasTag(const juce::String& tag) const;
        // True at the first text of the list among the tags, ignoring case
        // but not trimming; false for an empty list.
        bool hasAnyTag(const juce::StringArray& list) const;

    private:
        const juce::String name;
        const juce::String description;
        juce::StringArray tags;
        const juce::String sinceVersion;
        const SlotMask slotMask;
        const bool oversampling;
        const SelectorImageFactory selectorImageFactory;
    };

    Model() = delete;

    // Null for any value that names no row of the table. The same object at every
    // call, from any thread.
    static const Descriptor* getDescriptor(Value model);

    // Exact, case-sensitive match with one of the models' names.
    static bool isModelName(const juce::String& name);

    // The model of that name; Zuza (0) when no name matches. Whoever reads a
    // name from a file uses findByName instead, so that a damaged or newer
    // name is not taken for a Zuza pedal.
    static Value fromName(const juce::String& name);

    // The model of that name, or nothing when no name matches.
    static std::optional<Value> findByName(const juce::String& name);

    // The integer taken as a model value, unchecked: getDescriptor tells
    // whether it names a model.
    static constexpr Value fromIndex(int index) noexcept { return static_cast<Value>(index); }

    // The maker's web site; the same address for every model.
    static juce::String getWebPageUrl(Value model);
};
} // namespace Praxel
