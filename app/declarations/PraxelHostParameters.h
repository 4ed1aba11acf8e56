#pragma once

#include "core/text/String.h"

namespace Corvane
{
class Program;
class ParameterBinder;
} // namespace Corvane

// The product's 992 host parameters: host parameter i is parameter i of every
// program. Names, order and declared defaults are fixed, because hosts save
// automation and projects by them.
class PraxelHostParameters
{
public:
    static constexpr int numParameters = 992;

    // The fixed single parameters handled by the application.
    static constexpr int unusedParameter = 0;
    static constexpr int noiseGateThresholdParameter = 1;
    static constexpr int outputLevelParameter = 263;

    // The section switches.
    static constexpr int stompsStatusParameter = 2;
    static constexpr int amplifierStatusParameter = 3;
    static constexpr int cabinetStatusParameter = 4;
    static constexpr int effectsStatusParameter = 5;

    // The cabinet block: the indices of one cabinet's parameters ("Cab1 ...",
    // "Cab2 ..."), spread over three runs because parameters were appended.
    struct CabinetParameters
    {
        int micX, micY, micZ, micAngle, hpf, lpf, phase, level;
        int room, panning;
        // The first of nine peak-band parameters: frequency 1..3, gain 1..3, bandwidth 1..3.
        int firstPeakBand;
        // The first of the three peak bands' switches.
        int firstPeakStatus;
    };
    static constexpr int numCabinets = 2;
    static constexpr int numCabinetPeakBands = 3;
    static constexpr CabinetParameters cabinets[numCabinets] = {
        { 246, 247, 248, 249, 250, 251, 252, 253, 952, 954, 956, 975 },
        { 254, 255, 256, 257, 258, 259, 260, 261, 953, 955, 965, 978 },
    };
    static constexpr int cabinetsBalanceParameter = 262;
    static constexpr int cabinetsProcessingModeParameter = 974;

    // The graphic equaliser block: its switch, nine band gains from the first, its level.
    static constexpr int equaliserStatusParameter = 981;
    static constexpr int equaliserFirstGainParameter = 982;
    static constexpr int equaliserNumBands = 9;
    static constexpr int equaliserLevelParameter = 991;

    // Room a slot has for its module's parameters.
    static constexpr int stompboxOrEffectSlotParameters = 52;
    static constexpr int amplifierSlotParameters = 96;

    PraxelHostParameters() = delete;

    // The name of host parameter index, as the host shows it and saves it; null outside 0..991.
    static Corvane::String getName(int index);
    // The default the declaration gives; the factory program overrides it.
    static float getDeclaredDefault(int index);

    // Declares all 992 parameters in the program, over 0..1 with the default range.
    static void declare(Corvane::Program& program);

    // Whether a change of the parameter made off the message thread (host
    // automation, MIDI) may run its handler there: only where it is one plain
    // store. The others write the gates, the top processor or a module, which
    // the message thread writes too, and some of them lock or allocate.
    static bool isHandledOnAnyThread(int index) noexcept;
    // Marks the others as handled on the message thread.
    static void flagMessageThreadHandlers(Corvane::Program& program);

    // The host index that carries module parameter moduleParameter of the module in
    // a slot (a Praxel::Slot value); -1 for the cabinet slot, an invalid slot or a
    // parameter beyond the slot's room.
    static int getSlotParameterIndex(int slot, int moduleParameter) noexcept;

    // Routes the cabinet, equaliser and section switch parameters to the top
    // processor's own parameters (61 pairs; its parameters 8 and 28 stay unbound).
    static void bindTopProcessorParameters(Corvane::ParameterBinder& binder);
};
