#include "tools/cabinets/generator/CabinetDesign.h"

#include <cmath>

namespace Corvane::generator
{
namespace
{
// Four 8-ohm twelve-inch speakers wired series-parallel: about 6.4 ohms of
// voice coil, the free-air resonance near 95 Hz (L2 and C1 resonate at
// 1 / (2 pi sqrt(L2 C1))), and a lossy voice-coil inductance that makes the
// impedance rise above a few hundred hertz. The output tubes' plate
// resistance and transconductance stay those of the amplifier's default.
std::array<double, 11> fourByTwelveLoad(double resonanceHz)
{
    const double c1 = 0.0004;
    const double twoPiF = 2.0 * 3.14159265358979323846 * resonanceHz;
    // Rounded to four figures so that the text in the archive is the value.
    const double exact = 1.0 / (twoPiF * twoPiF * c1);
    const double scale = std::pow(10.0, 3 - std::floor(std::log10(exact)));
    const double l2 = std::round(exact * scale) / scale;
    return { 32.0, 6.4, 30.0, 42.0, 12.0, 14382.0, 0.0105, c1, 0.0008, l2, 0.002 };
}
} // namespace

CabinetDesign CabinetDesign::tollanDynamic()
{
    CabinetDesign d;
    d.name = "4X12 TOLLAN 69V T12M - DYN 7";
    d.microphone = Microphone::dynamic;
    d.load = fourByTwelveLoad(d.coneResonanceHz);
    return d;
}

CabinetDesign CabinetDesign::tollanRibbon()
{
    CabinetDesign d;
    d.name = "4X12 TOLLAN 69V T12M - RIB 12";
    d.microphone = Microphone::ribbon;
    d.gridGain = 1.5f;
    d.wGainLoss = 1.0f;
    d.load = fourByTwelveLoad(d.coneResonanceHz);
    return d;
}

CabinetDesign CabinetDesign::testFixture()
{
    CabinetDesign d;
    d.name = "Fixture";
    d.rings = 3;
    d.angles = 2;
    d.distances = 2;
    d.micAngles = 2;
    d.length = 128;
    d.load = fourByTwelveLoad(100.0);
    return d;
}
} // namespace Corvane::generator
