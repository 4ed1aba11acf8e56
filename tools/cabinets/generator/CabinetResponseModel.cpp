#include "tools/cabinets/generator/CabinetResponseModel.h"

#include "tools/cabinets/generator/Biquad.h"

#include <algorithm>
#include <cmath>

namespace Corvane::generator
{
namespace
{
constexpr double speedOfSound = 343.1;
// Height of the microphone's axis above the floor, for the floor bounce.
constexpr double axisHeight = 0.45;

double fraction(int index, int count)
{
    return count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
}
} // namespace

std::vector<double> CabinetResponseModel::gridResponse(const CabinetDesign& d, int ring, int angle, int z, int w)
{
    const double fs = d.sampleRate;
    const double radius = fraction(ring, d.rings);
    const double distance01 = fraction(z, d.distances);
    const double micAngle = fraction(w, d.micAngles);
    const double metres = d.zMin + (d.zMax - d.zMin) * distance01;
    const bool ribbon = d.microphone == CabinetDesign::Microphone::ribbon;

    std::vector<double> x(static_cast<std::size_t>(d.length), 0.0);
    if (x.empty())
        return x;
    x[0] = 1.0;
    // Floor bounce: the longer path arrives later and weaker; close to the
    // cone the direct sound dominates.
    const double extraPath = std::sqrt(metres * metres + 4 * axisHeight * axisHeight) - metres;
    const auto bounce = static_cast<std::size_t>(std::lround(extraPath / speedOfSound * fs));
    if (bounce < x.size())
        x[bounce] += 0.2 * metres / (metres + extraPath);

    Biquad::highPass(fs, d.coneResonanceHz, 1.3).apply(x);
    Biquad::peaking(fs, d.cabinetResonanceHz, 2.5, 4.0).apply(x);
    // Cone break-up is strongest on the cap and thins out towards the edge;
    // the two sides of the cone differ a little (the seam of the dust cap).
    Biquad::peaking(fs, d.breakUpHz * (angle == 0 ? 1.0 : 1.06), 1.8, 5.0 * (1.0 - 0.5 * radius)).apply(x);
    Biquad::peaking(fs, 4200.0, 3.0, angle == 0 ? 3.0 : 1.5).apply(x);
    const double beaming = std::min(0.45 * fs, d.beamingHz * (1.0 - 0.55 * radius) * (1.0 - 0.45 * micAngle) + 1200.0);
    Biquad::lowPass(fs, beaming, 0.7).apply(x);
    Biquad::lowPass(fs, std::min(0.45 * fs, 1.3 * beaming), 0.6).apply(x);
    // A figure-of-eight ribbon has the stronger proximity effect.
    const double proximityDb = (ribbon ? 14.0 : 10.0) * (1.0 - distance01) * (1.0 - distance01);
    Biquad::lowShelf(fs, 250.0, proximityDb).apply(x);
    if (ribbon)
    {
        Biquad::highShelf(fs, 7000.0, -4.0).apply(x);
        Biquad::lowPass(fs, std::min(0.45 * fs, 11000.0), 0.6).apply(x);
    }
    else
    {
        Biquad::peaking(fs, 5000.0, 1.2, 4.0).apply(x);
        Biquad::lowPass(fs, std::min(0.45 * fs, 14000.0), 0.7).apply(x);
    }
    return x;
}

std::vector<double> CabinetResponseModel::filterResponse(const CabinetDesign& d)
{
    std::vector<double> x(static_cast<std::size_t>(d.length), 0.0);
    if (x.empty())
        return x;
    x[0] = 1.0;
    Biquad::highPass(d.sampleRate, 45.0, 0.707).apply(x);
    Biquad::lowPass(d.sampleRate, std::min(0.45 * d.sampleRate, 12000.0), 0.707).apply(x);
    return x;
}
} // namespace Corvane::generator
