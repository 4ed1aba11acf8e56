#pragma once

#include <array>
#include <string>

namespace Corvane::generator
{
// Everything that decides one synthetic cabinet: the loudspeaker, the box,
// the microphone, the grid it is sampled on and the render settings stored
// with it.
struct CabinetDesign
{
    enum class Microphone
    {
        dynamic,
        ribbon
    };

    std::string name;
    Microphone microphone = Microphone::dynamic;

    // Grid: rings, angles, distances (Z), microphone angles (W).
    int rings = 5;
    int angles = 2;
    int distances = 3;
    int micAngles = 3;
    int length = 2048;
    double sampleRate = 44100.0;

    // Loudspeaker and box.
    double coneResonanceHz = 95.0;
    double cabinetResonanceHz = 120.0;
    double breakUpHz = 2600.0;
    double beamingHz = 6500.0;

    // Microphone distance in metres over Z and the level lost over the axes.
    bool distanceDelay = true;
    float zMin = 0.025f;
    float zMax = 0.6f;
    float ringGainLoss = 3.0f;
    float zGainLoss = 9.0f;
    float wGainLoss = 2.0f;
    float gridGain = 0.0f;

    // "R0" .. "L3": the loudspeaker's electrical model and the output tubes.
    std::array<double, 11> load {};

    // The two cabinets we ship, and a small grid for tests.
    static CabinetDesign tollanDynamic();
    static CabinetDesign tollanRibbon();
    static CabinetDesign testFixture();
};
} // namespace Corvane::generator
