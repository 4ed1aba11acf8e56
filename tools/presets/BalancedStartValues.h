#pragma once

#include "ui/catalogue/PraxelModel.h"

#include <span>

// The reviewed settings of the factory program "Balanced Start". Parameters are
// named as their owners declare them and given as normalised values; whatever
// is not listed keeps its declared default.
namespace BalancedStartValues
{
struct Value
{
    const char* name;
    float value;
};

struct SlotSetting
{
    int slot; // Praxel::Slot numbering
    Praxel::Model::Value model;
    std::span<const Value> values;
    const char* modelVariant; // the module's "Model" metadata, or null to keep its own
};

// Host parameters outside the module slots.
std::span<const Value> getHostValues();
// The occupied slots; every other slot is empty.
std::span<const SlotSetting> getSlots();

inline constexpr char cabinet1Model[] = "4X12 TOLLAN 69V T12M - DYN 7";
inline constexpr char cabinet2Model[] = "4X12 TOLLAN 69V T12M - RIB 12";
inline constexpr char bank[] = "Varrowen";
inline constexpr int version = 300;
} // namespace BalancedStartValues
