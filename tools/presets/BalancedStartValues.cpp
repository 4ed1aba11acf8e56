/*
 * Holds the settings as constant tables and hands them out as spans. The slot table refers to the
 * small value tables above it, and these can be shared between slots. All of it has static
 * storage, so the spans and the pointers in them stay valid for the whole run and nobody has to
 * free them.
 */
#include "tools/presets/BalancedStartValues.h"

#include "ui/catalogue/PraxelSlot.h"

namespace BalancedStartValues
{
namespace
{
// Names must match the host declaration exactly, since the generator looks each one up and fails
// on a miss. The numbers are normalised positions that must lie within 0..1, not hertz or
// decibels: 0.5 for an equaliser gain is the middle of its normalised range. An entry may be moved
// freely as long as its name occurs once.
constexpr Value hostValues[] = {
    {"UNUSED", 0.5f},
    {"Noise Gate Threshold", 0.175781f},
    {"Stomps Status", 1.0f},
    {"Amplifier Status", 1.0f},
    {"Cabinet Status", 1.0f},
    {"Effects Status", 1.0f},
    {"Cab1 Mic X Position", 0.386905f},
    {"Cab1 Mic Y Position", 0.49881f},
    {"Cab1 Mic Z Position", 0.0f},
    {"Cab1 Mic Angle", 0.024f},
    {"Cab1 HPF", 0.136f},
    {"Cab1 LPF", 0.376f},
    {"Cab1 Phase", 0.0f},
    {"Cab1 Level", 0.488f},
    {"Cab1 Room", 0.0f},
    {"Cab1 Panning", 0.0f},
    {"Cab2 Mic X Position", 0.391667f},
    {"Cab2 Mic Y Position", 0.513095f},
    {"Cab2 Mic Z Position", 0.0f},
    {"Cab2 Mic Angle", 0.0f},
    {"Cab2 HPF", 0.216f},
    {"Cab2 LPF", 0.376f},
    {"Cab2 Phase", 0.0f},
    {"Cab2 Level", 0.496f},
    {"Cab2 Room", 0.0f},
    {"Cab2 Panning", 1.0f},
    {"Cabs Balance", 0.175757f},
    {"Cabs Processing Mode", 0.0f},
    {"Output Level", 0.5f},
    {"Cab2 Peak Freq 3", 0.34f},
    {"GEQ Status", 1.0f},
    {"GEQ Gain 1", 0.415751f},
    {"GEQ Gain 2", 0.489011f},
    {"GEQ Gain 3", 0.478022f},
    {"GEQ Gain 4", 0.5f},
    {"GEQ Gain 5", 0.5f},
    {"GEQ Gain 6", 0.5f},
    {"GEQ Gain 7", 0.467033f},
    {"GEQ Gain 8", 0.419414f},
    {"GEQ Gain 9", 0.5f},
    {"GEQ Level", 0.5f},
};

// Shared by several slots, so an edit here reaches each slot that refers to it. Only the status is
// set; the module's other parameters keep their own defaults and are still written to the program.
constexpr Value off[] = {{"Status", 0.0f}};
constexpr Value on[] = {{"Status", 1.0f}};
// Switched off through two statuses, so the shared table with its single "Status" is not used
// here.
constexpr Value zuzaOff[] = {{"Status A", 0.0f}, {"Status B", 0.0f}};

// Given to the amplifier module one by one; a single name or value that it refuses stops the whole
// generation.
constexpr Value amplifier[] = {
    {"Status", 1.0f},      {"Channel", 0.0f},      {"Brite", 1.0f},       {"Boost", 1.0f},
    {"Drive", 0.652f},     {"Overdrive", 0.596f},  {"Extra Boost", 1.0f}, {"Bass", 0.564f},
    {"Middle", 0.556f},    {"Treble", 0.492f},     {"Volume1", 0.2f},     {"Volume2", 0.2f},
    {"Depth", 0.396f},     {"Feedback", 0.492f},   {"Presence", 0.404f},  {"Load Mix Lo", 1.0f},
    {"Load Mix Hi", 1.0f}, {"Bias", 0.8f},         {"Bleed Level", 1.0f}, {"Bleed Delay", 0.05f},
    {"Circuit", 0.0f},
};

// Repeats that sit behind the guitar: a fifth of wet level instead of half, and
// fewer of them than the engine's middle feedback.
constexpr Value dualDelay[] = {
    {"Status", 1.0f}, {"Mix A", 0.2f}, {"Mix B", 0.2f}, {"Feedback A", 0.35f}, {"Feedback B", 0.35f},
};

// A room around the amplifier rather than a wash: 0.3 wet (the default is 1.0).
constexpr Value reverb[] = {{"Status", 1.0f}, {"Wet Level", 0.15f}};

// Columns are slot, model, values and model variant. A slot that is switched off still counts as
// occupied: its module is created and its program stored. Comp appears twice, off in Stompbox1 and
// on in Stompbox5, which works because a module is created for each row. List a slot only once,
// since a second row would write over the first one's host parameters.
constexpr SlotSetting slots[] = {
    {Praxel::Slot::Stompbox1, Praxel::Model::Comp, off, nullptr},
    {Praxel::Slot::Stompbox2, Praxel::Model::Scream, off, nullptr},
    {Praxel::Slot::Stompbox3, Praxel::Model::Zuza, zuzaOff, nullptr},
    {Praxel::Slot::Stompbox4, Praxel::Model::Rattus, off, nullptr},
    {Praxel::Slot::Stompbox5, Praxel::Model::Comp, on, nullptr},
    {Praxel::Slot::Amplifier, Praxel::Model::BrelanzaTollanOverdrive, amplifier, nullptr},
    {Praxel::Slot::Effect1, Praxel::Model::Chorus, off, nullptr},
    {Praxel::Slot::Effect2, Praxel::Model::DualDelay, dualDelay, "Digital"},
    {Praxel::Slot::Effect3, Praxel::Model::Reverb, reverb, "Chamber"},
};
} // namespace

std::span<const Value> getHostValues()
{
    return hostValues;
}

// The rows are processed in this order, so the first faulty one is the one reported.
std::span<const SlotSetting> getSlots()
{
    return slots;
}
} // namespace BalancedStartValues
