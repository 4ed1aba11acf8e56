#pragma once

// The eighteen module slots of the rack and their four kinds. Plain data
// without JUCE, so the signal path and the controller can share it.
namespace Praxel
{
class Slot
{
public:
    enum Value : int
    {
        Stompbox1 = 0,
        Stompbox2,
        Stompbox3,
        Stompbox4,
        Stompbox5,
        Stompbox6,
        Stompbox7,
        Stompbox8,
        Amplifier = 8,
        Cabinet = 9,
        Effect1 = 10,
        Effect2,
        Effect3,
        Effect4,
        Effect5,
        Effect6,
        Effect7,
        Effect8,
    };

    static constexpr int numSlots = 18;
    static constexpr int numStompboxSlots = 8;
    static constexpr int numEffectSlots = 8;

    // The section a slot belongs to; its name is also the folder name of the
    // section's block presets.
    class Type
    {
    public:
        enum Value : int
        {
            Stompbox = 0,
            Amplifier = 1,
            Cabinet = 2,
            Effect = 3,
        };

        static constexpr int numTypes = 4;

        static constexpr bool isValid(int type) noexcept { return type >= 0 && type < numTypes; }

        // "Stompbox", "Amplifier", "Cabinet", "Effect"; null outside 0..3.
        static constexpr const char* getName(int type) noexcept
        {
            constexpr const char* names[numTypes] = {"Stompbox", "Amplifier", "Cabinet", "Effect"};
            return isValid(type) ? names[type] : nullptr;
        }

        // The catalogue's slot-mask bit of the section: 1, 2, 4 or 16; 0 outside 0..3.
        static constexpr unsigned long long getSlotMaskBit(int type) noexcept
        {
            constexpr unsigned long long bits[numTypes] = {1, 2, 4, 16};
            return isValid(type) ? bits[type] : 0;
        }
    };

    static constexpr bool isValid(int slot) noexcept { return slot >= 0 && slot < numSlots; }

    // "Stompbox 1".."Stompbox 8", "Amplifier", "Cabinet", "Effect 1".."Effect 8";
    // also the slot's metadata key in the top program. Null outside 0..17.
    static constexpr const char* getName(int slot) noexcept
    {
        constexpr const char* names[numSlots] = {
            "Stompbox 1", "Stompbox 2", "Stompbox 3", "Stompbox 4", "Stompbox 5", "Stompbox 6",
            "Stompbox 7", "Stompbox 8", "Amplifier",  "Cabinet",    "Effect 1",   "Effect 2",
            "Effect 3",   "Effect 4",   "Effect 5",   "Effect 6",   "Effect 7",   "Effect 8"};
        return isValid(slot) ? names[slot] : nullptr;
    }

    // The section of a slot; the caller passes a valid slot.
    static constexpr Type::Value getType(Value slot) noexcept
    {
        if (slot < Amplifier)
            return Type::Stompbox;
        if (slot == Amplifier)
            return Type::Amplifier;
        if (slot == Cabinet)
            return Type::Cabinet;
        return Type::Effect;
    }

    // The slot-mask bit a model must carry to go into the slot; 0 outside 0..17.
    static constexpr unsigned long long getSlotMaskBit(int slot) noexcept
    {
        return isValid(slot) ? Type::getSlotMaskBit(getType(static_cast<Value>(slot))) : 0;
    }
};
} // namespace Praxel
