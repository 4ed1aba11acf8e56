#pragma once

#include "ui/catalogue/PraxelSlot.h"

#include <iterator>

// The models the product offers, one row each, in value order. Plain data
// without JUCE, so that every layer reads the same rows: the catalogue builds
// its descriptors from them, the controller registers them, the factories bind
// each to its processors and editor, and the resource tools name the image
// archives after them. Stored presets name their models: append a row, never
// rename or renumber one.
namespace Praxel
{
class ModelTable
{
public:
    // A fixed underlying type: any integer read from a file is a value of the
    // type, and find tells whether it names a model.
    enum Value : int
    {
        Zuza = 0,
        Comp = 1,
        Scream = 2,
        Rattus = 3,
        BrelanzaTollanOverdrive = 4,
        DualDelay = 5,
        Reverb = 6,
        Chorus = 7,
    };

    struct Row
    {
        Value value;
        // The display name; also a module program's "Model", the stem of the
        // model's ".default" file and the name of its image archive.
        const char* name;
        // The one kind of slot that takes the model.
        Slot::Type::Value slotType;
        const char* description;
        // Split at every "," (double quotes protect a part) into the tags.
        const char* tagsText;
        const char* sinceVersion;
        bool oversampling;

        // The image archive with the model's pictures ("Selector.png" and the
        // editor's own) is named after the model.
        constexpr const char* archiveName() const noexcept { return name; }
        // The catalogue's slot-mask bit of its slot kind.
        constexpr unsigned long long slotMaskBits() const noexcept { return Slot::Type::getSlotMaskBit(slotType); }
    };

    static constexpr Row rows[] = {
        {Zuza, "Zuza", Slot::Type::Stompbox, "Based on a dual-channel boutique overdrive", "Overdrive,Distortion", "",
         true},
        {Comp, "Comp", Slot::Type::Stompbox, "3 knobs guitar compressor", "Dynamics", "", true},
        {Scream, "Scream", Slot::Type::Stompbox, "Based on a classic mid-boost overdrive", "Overdrive", "", true},
        {Rattus, "Rattus", Slot::Type::Stompbox, "Based on a classic op-amp distortion", "Distortion", "", true},
        {BrelanzaTollanOverdrive, "Brelanza Tollan Overdrive", Slot::Type::Amplifier,
         "Based on a Brelanza Tollan Overdrive", "Modern,High-Watt,Head,Class AB,Metal,Rock", "2024.03", true},
        {DualDelay, "Dual Delay", Slot::Type::Effect, "Stereo Delay with filters and modulation", "Ambience", "",
         false},
        {Reverb, "Reverb", Slot::Type::Effect, "Multi-model reverb", "Ambience", "", false},
        {Chorus, "Chorus", Slot::Type::Effect, "Multivoiced Creative Chorus", "Ambience,Modulation", "", false},
    };

    static constexpr int numModels = static_cast<int>(std::size(rows));

    // The row of a model value; null for any integer that names no model.
    static constexpr const Row* find(int value) noexcept
    {
        return value >= 0 && value < numModels ? &rows[value] : nullptr;
    }

    ModelTable() = delete;
};

namespace detail
{
constexpr bool everyRowAtItsValue() noexcept
{
    for (int i = 0; i < ModelTable::numModels; ++i)
        if (ModelTable::rows[i].value != i)
            return false;
    return true;
}
} // namespace detail

static_assert(detail::everyRowAtItsValue(), "a model's row sits at its value");
} // namespace Praxel
