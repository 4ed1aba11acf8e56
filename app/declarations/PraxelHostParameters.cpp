/*
 * Gives host parameter indices their names and defaults and maps them to slots and to the top
 * processor. Fixed parameters come from three tables addressed by position; the names of slot
 * parameters are computed from slotBlocks. getName and getDeclaredDefault both ask findFixed
 * first, declare uses the two to fill a program, and flagMessageThreadHandlers then marks the
 * declared parameters. getSlotParameterIndex repeats the layout of slotBlocks in its own numbers,
 * so the two have to change together.
 */
#include "app/declarations/PraxelHostParameters.h"

#include "framework/binders/ParameterBinder.h"
#include "framework/programs/Program.h"
#include "ui/catalogue/PraxelSlot.h"

#include <string>

using Corvane::String;

namespace
{
// Holds no index: a row belongs to the table's first index plus the row's position, so moving a
// row gives a parameter another name and default.
struct NamedDefault
{
    const char* name;
    float value;
};

// From unusedParameter: the single parameters and the section switches.
constexpr NamedDefault headParameters[] = {
    {"UNUSED", 0.5f},        {"Noise Gate Threshold", 0.0f}, {"Stomps Status", 1.0f},
    {"Amplifier Status", 1.0f}, {"Cabinet Status", 1.0f},    {"Effects Status", 1.0f},
};

// From the first cabinet's microphone X to the output level.
constexpr NamedDefault cabinetParameters[] = {
    {"Cab1 Mic X Position", 0.5f}, {"Cab1 Mic Y Position", 0.5f}, {"Cab1 Mic Z Position", 0.0f},
    {"Cab1 Mic Angle", 0.0f},      {"Cab1 HPF", 0.0f},            {"Cab1 LPF", 1.0f},
    {"Cab1 Phase", 0.0f},          {"Cab1 Level", 0.5f},          {"Cab2 Mic X Position", 0.5f},
    {"Cab2 Mic Y Position", 0.5f}, {"Cab2 Mic Z Position", 0.0f}, {"Cab2 Mic Angle", 0.0f},
    {"Cab2 HPF", 0.0f},            {"Cab2 LPF", 1.0f},            {"Cab2 Phase", 0.0f},
    {"Cab2 Level", 0.5f},          {"Cabs Balance", 0.0f},        {"Output Level", 0.5f},
};

// From the first cabinet's room to the equaliser's level.
constexpr NamedDefault tailParameters[] = {
    {"Cab1 Room", 0.0f},          {"Cab2 Room", 0.0f},          {"Cab1 Panning", 0.0f},
    {"Cab2 Panning", 1.0f},       {"Cab1 Peak Freq 1", 0.495f}, {"Cab1 Peak Freq 2", 0.55f},
    {"Cab1 Peak Freq 3", 0.335f}, {"Cab1 Peak Gain 1", 0.5f},   {"Cab1 Peak Gain 2", 0.5f},
    {"Cab1 Peak Gain 3", 0.5f},   {"Cab1 Peak BW 1", 0.195f},   {"Cab1 Peak BW 2", 0.195f},
    {"Cab1 Peak BW 3", 0.195f},   {"Cab2 Peak Freq 1", 0.495f}, {"Cab2 Peak Freq 2", 0.55f},
    {"Cab2 Peak Freq 3", 0.335f}, {"Cab2 Peak Gain 1", 0.5f},   {"Cab2 Peak Gain 2", 0.5f},
    {"Cab2 Peak Gain 3", 0.5f},   {"Cab2 Peak BW 1", 0.195f},   {"Cab2 Peak BW 2", 0.195f},
    {"Cab2 Peak BW 3", 0.195f},   {"Cabs Processing Mode", 0.0f}, {"Cab1 Peak Status 1", 1.0f},
    {"Cab1 Peak Status 2", 1.0f}, {"Cab1 Peak Status 3", 1.0f}, {"Cab2 Peak Status 1", 1.0f},
    {"Cab2 Peak Status 2", 1.0f}, {"Cab2 Peak Status 3", 1.0f}, {"GEQ Status", 1.0f},
    {"GEQ Gain 1", 0.5f},         {"GEQ Gain 2", 0.5f},         {"GEQ Gain 3", 0.5f},
    {"GEQ Gain 4", 0.5f},         {"GEQ Gain 5", 0.5f},         {"GEQ Gain 6", 0.5f},
    {"GEQ Gain 7", 0.5f},         {"GEQ Gain 8", 0.5f},         {"GEQ Gain 9", 0.5f},
    {"GEQ Level", 0.5f},
};

// A run of slot parameters: the name is the prefix of its slot followed by the
// parameter number from 1. Slot-less runs (the amplifier) have one slot.
struct SlotBlock
{
    int first;
    int slots;
    int perSlot;
    const char* prefix; // "%d" stands for the slot number
};

// The blocks must not overlap: 6 + 8 * 12 = 102 starts the amplifier, 102 + 48 = 150 the effects,
// and 264 + 8 * 40 = 584 the second amplifier run. Indices 246 to 263 belong to no block.
constexpr SlotBlock slotBlocks[] = {
    {6, 8, 12, "SBX%d P"},
    {102, 1, 48, "AMP P"},
    {150, 8, 12, "EFX%d P"},
    {264, 8, 40, "EXT1 SBX%d P"},
    {584, 1, 48, "EXT1 AMP P"},
    {632, 8, 40, "EXT1 EFX%d P"},
};

template <int N>
const NamedDefault* findFixed(const NamedDefault (&table)[N], int first, int index)
{
    // Both bounds are tested before the subscript, so an index outside the table gives null
    // instead of reading beyond it.
    return index >= first && index < first + N ? &table[index - first] : nullptr;
}

// Null means that no table covers the index: it is a slot parameter or out of range.
const NamedDefault* findFixed(int index)
{
    using Host = PraxelHostParameters;
    if (const auto* p = findFixed(headParameters, Host::unusedParameter, index))
        return p;
    if (const auto* p = findFixed(cabinetParameters, Host::cabinets[0].micX, index))
        return p;
    return findFixed(tailParameters, Host::cabinets[0].room, index);
}

// Index 30 is offset 24 in the first block: 24 / 12 + 1 = 3 and 24 % 12 + 1 = 1, so its name is
// "SBX3 P1".
String slotParameterName(const SlotBlock& block, int offset)
{
    const int slot = offset / block.perSlot + 1;
    const int number = offset % block.perSlot + 1;
    std::string name(block.prefix);
    // The amplifier prefixes have no "%d"; their slot is always 1 and stays out of the name.
    if (const auto at = name.find("%d"); at != std::string::npos)
        name.replace(at, 2, std::to_string(slot));
    name += std::to_string(number);
    return String(name.c_str());
}

// These catch a missing or extra row, which would shift the rows after it onto wrong indices. They
// compare counts only, so two swapped rows would still compile.
static_assert(sizeof(headParameters) / sizeof(NamedDefault) == PraxelHostParameters::effectsStatusParameter + 1);
static_assert(sizeof(cabinetParameters) / sizeof(NamedDefault)
              == PraxelHostParameters::outputLevelParameter + 1 - PraxelHostParameters::cabinets[0].micX);
static_assert(sizeof(tailParameters) / sizeof(NamedDefault)
              == PraxelHostParameters::numParameters - PraxelHostParameters::cabinets[0].room);
static_assert(PraxelHostParameters::equaliserLevelParameter
              == PraxelHostParameters::equaliserFirstGainParameter + PraxelHostParameters::equaliserNumBands);
} // namespace

// An index that neither a table nor a block covers gets an empty name.
String PraxelHostParameters::getName(int index)
{
    if (const NamedDefault* fixed = findFixed(index))
        return String(fixed->name);
    for (const SlotBlock& block : slotBlocks)
        if (index >= block.first && index < block.first + block.slots * block.perSlot)
            return slotParameterName(block, index - block.first);
    return String();
}

// Slot parameters have no table row, so they start at 0, as does an index out of range.
float PraxelHostParameters::getDeclaredDefault(int index)
{
    const NamedDefault* fixed = findFixed(index);
    return fixed != nullptr ? fixed->value : 0.0f;
}

void PraxelHostParameters::declare(Corvane::Program& program)
{
    for (int i = 0; i < numParameters; ++i)
        program.declareParameter(i, getName(i), getDeclaredDefault(i), Corvane::ParameterRange());
}

bool PraxelHostParameters::isHandledOnAnyThread(int index) noexcept
{
    return index == unusedParameter || index == outputLevelParameter;
}

// Belongs after declare: the loop ends at the first index the program does not have, so parameters
// declared later stay unflagged.
void PraxelHostParameters::flagMessageThreadHandlers(Corvane::Program& program)
{
    for (int i = 0; i < numParameters && program.isValidIndex(i); ++i)
        if (! isHandledOnAnyThread(i))
            program.addParameterFlags(i, Corvane::ParametricComponent::Flag::MessageThread);
}

// A slot's parameters lie in two runs: the first 12 (48 for the amplifier) in a low block, the
// rest in an extended one. The result is -1 when there is no host parameter: a is negative or too
// large, or the slot is the cabinet or unknown.
int PraxelHostParameters::getSlotParameterIndex(int slot, int a) noexcept
{
    if (a < 0)
        return -1;
    // 536 is 584 - 48, so a = 47 gives 149 and a = 48 goes on at 584.
    if (slot == Praxel::Slot::Amplifier)
        return a < 48 ? 102 + a : (a < amplifierSlotParameters ? 536 + a : -1);
    int n = 0;
    int head = 0;
    int extended = 0;
    if (slot >= Praxel::Slot::Stompbox1 && slot < Praxel::Slot::Amplifier)
    {
        // The slot number serves as the block number directly, which needs Stompbox1 to be 0.
        n = slot;
        head = 6;
        extended = 264;
    }
    else if (slot >= Praxel::Slot::Effect1 && slot < Praxel::Slot::numSlots)
    {
        n = slot - Praxel::Slot::Effect1;
        head = 150;
        extended = 632;
    }
    else
        return -1;
    if (a < 12)
        return head + 12 * n + a;
    // For the third effect and a = 20 this is 632 + 40 * 2 + 8 = 720, which getName calls "EXT1
    // EFX3 P9".
    return a < stompboxOrEffectSlotParameters ? extended + 40 * n + (a - 12) : -1;
}

void PraxelHostParameters::bindTopProcessorParameters(Corvane::ParameterBinder& binder)
{
    // Host run, top-processor run, length; in the top processor's order.
    constexpr CabinetParameters cab1 = cabinets[0], cab2 = cabinets[1];
    // Each run is consecutive on both sides.
    static_assert(effectsStatusParameter == stompsStatusParameter + 3);
    // A gap inside a run would bind wrong parameters without any error at run time; these checks
    // stop the build instead.
    static_assert(cab1.micAngle == cab1.micX + 3 && cab2.micAngle == cab2.micX + 3);
    static_assert(cab1.level == cab1.hpf + 3 && cab2.level == cab2.hpf + 3);
    static_assert(cab2.firstPeakStatus == cab1.firstPeakStatus + numCabinetPeakBands);
    static_assert(equaliserLevelParameter == equaliserStatusParameter + 10);
    // Top indices 8 and 28 appear in no run, so nothing is bound to them here.
    constexpr struct
    {
        int host;
        int top;
        int count;
    } runs[] = {
        {stompsStatusParameter, 0, 4},
        {cab1.micX, 4, 4},
        {cab1.room, 9, 1},
        {cab1.hpf, 10, 4}, // filters, phase, level
        {cab1.panning, 14, 1},
        {cab1.firstPeakBand, 15, 9},
        {cab2.micX, 24, 4},
        {cab2.room, 29, 1},
        {cab2.hpf, 30, 4},
        {cab2.panning, 34, 1},
        {cab2.firstPeakBand, 35, 9},
        {cabinetsBalanceParameter, 44, 1},
        {cabinetsProcessingModeParameter, 45, 1},
        {cab1.firstPeakStatus, 46, 6}, // both cabinets' band switches
        {equaliserStatusParameter, 52, 11} // switch, gains, level
    };
    // The first run, for example, binds host parameters 2 to 5, the section switches, to top
    // parameters 0 to 3.
    for (const auto& run : runs)
        for (int i = 0; i < run.count; ++i)
            binder.bind(run.host + i, run.top + i);
}
