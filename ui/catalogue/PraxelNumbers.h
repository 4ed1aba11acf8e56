#pragma once

// The numbers that layers above and below the application share: where each
// host parameter sits, the main editor's views and the routing modes. Plain
// data without JUCE, so that a layer that cannot include app/ or editor/ names
// them instead of repeating them.
namespace Praxel
{
// The product's 992 host parameters, by index. Hosts save automation and
// projects by these indices: they never move.
struct HostParameterIndices
{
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
    // Cabinets are counted from 0 here: cabinets[0] is "Cab1".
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
        {246, 247, 248, 249, 250, 251, 252, 253, 952, 954, 956, 975},
        {254, 255, 256, 257, 258, 259, 260, 261, 953, 955, 965, 978},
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
};

// The main editor's module views, in the order of the footer's view buttons.
struct View
{
    enum Value : int
    {
        stompboxView = 0,
        amplifierView = 1,
        cabinetView = 2,
        equalizerView = 3,
        effectsView = 4
    };
    static constexpr int numViews = 5;
};

// How blocks run the chain: one channel in and out, one channel in and two
// out, or two in and out. One output channel plays mono whatever is chosen.
struct Routing
{
    enum Value : int
    {
        mono = 0,
        monoToStereo = 1,
        stereo = 2
    };
    static constexpr int numModes = 3;
};
} // namespace Praxel
