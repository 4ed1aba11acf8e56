#include "tools/cabinets/generator/CabinetResponseModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using Corvane::generator::CabinetDesign;
using Corvane::generator::CabinetResponseModel;

namespace
{
// Level in dB of the response at one frequency, by a direct Fourier sum.
double levelDb(const std::vector<double>& h, double hz, double fs)
{
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(n) / fs);
    return 20.0 * std::log10(std::abs(sum));
}
} // namespace

// The synthetic cabinets must behave like a microphone in front of a
// speaker, or the grid's axes would mean nothing to the player.
TEST(CabinetResponseModel, AxesChangeTheToneTheWayAMicrophoneMoveDoes)
{
    for (const CabinetDesign& d : { CabinetDesign::tollanDynamic(), CabinetDesign::tollanRibbon() })
    {
        const double fs = d.sampleRate;
        const auto centre = CabinetResponseModel::gridResponse(d, 0, 0, 0, 0);
        const auto edge = CabinetResponseModel::gridResponse(d, d.rings - 1, 0, 0, 0);
        const auto far = CabinetResponseModel::gridResponse(d, 0, 0, d.distances - 1, 0);
        const auto angled = CabinetResponseModel::gridResponse(d, 0, 0, 0, d.micAngles - 1);

        // Off the cap and off axis the top end falls (beaming).
        EXPECT_LT(levelDb(edge, 6000.0, fs), levelDb(centre, 6000.0, fs) - 3.0) << d.name;
        EXPECT_LT(levelDb(angled, 6000.0, fs), levelDb(centre, 6000.0, fs) - 3.0) << d.name;
        // Proximity: close up, the bass is stronger relative to the mids.
        const double closeTilt = levelDb(centre, 100.0, fs) - levelDb(centre, 1000.0, fs);
        const double farTilt = levelDb(far, 100.0, fs) - levelDb(far, 1000.0, fs);
        EXPECT_GT(closeTilt, farTilt + 3.0) << d.name;
        // Below the cone's resonance the speaker rolls off.
        EXPECT_LT(levelDb(centre, 30.0, fs), levelDb(centre, 200.0, fs) - 6.0) << d.name;
    }
}

TEST(CabinetResponseModel, RibbonIsDarkerThanDynamic)
{
    const auto dynamic = CabinetResponseModel::gridResponse(CabinetDesign::tollanDynamic(), 0, 0, 1, 0);
    const auto ribbon = CabinetResponseModel::gridResponse(CabinetDesign::tollanRibbon(), 0, 0, 1, 0);
    const double fs = 44100.0;
    const double dynamicTilt = levelDb(dynamic, 8000.0, fs) - levelDb(dynamic, 1000.0, fs);
    const double ribbonTilt = levelDb(ribbon, 8000.0, fs) - levelDb(ribbon, 1000.0, fs);
    EXPECT_LT(ribbonTilt, dynamicTilt - 3.0);
}
