/*
 * Checks the pentode plate, screen and grid current models against laws written out here, at five
 * operating points and in cut-off. The laws share the argument order Vg1, Vk, Vg2, Vp, which lets
 * numericSlopes differentiate each of them by index. For the plate and screen, the separate calls
 * are first compared with the law and then serve as the reference for the combined evaluate.
 */
#include "amp/devices/KorenPentodePlateCurrentModel.h"
#include "amp/devices/KorenPentodeScreenCurrentModel.h"
#include "amp/devices/ZoelzerPentodeGridCurrentModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Corvane;

namespace
{
// A power-pentode-like set; the checks hold for any positive set.
const KorenPentodePlateRecord kPlate { 8.7, 1.35, 1460.0, 4500.0, 48.0, 12.0, 0.0 };
const KorenPentodeScreenRecord kScreen { 8.7, 1.35, 4500.0 };
const ZoelzerPentodeGridRecord kGrid { 6e-4, 2.0, 1.5, 0.0 };

double plateLaw(double Vg1, double Vk, double Vg2, double Vp)
{
    const double Vg1k = Vg1 - Vk, Vg2k = Vg2 - Vk, Vpk = Vp - Vk;
    // For a large exponent, log(1 + exp(x)) is close to x, and E1 tends to Vg2k / mu + Vg1k + Vct.
    // Towards cut-off it fades smoothly to zero instead of stopping at a corner. Vg2k is a
    // divisor, so the screen must not sit at the cathode voltage.
    const double E1 = Vg2k / kPlate.Kp * std::log(1.0 + std::exp(kPlate.Kp * (1.0 / kPlate.mu + (Vg1k + kPlate.Vct) / Vg2k)));
    if (E1 <= 0.0)
        return 0.0;
    return 2.0 * std::pow(E1, kPlate.Ex) / kPlate.Kg1 * std::atan(Vpk / kPlate.Kvb);
}

double screenLaw(double Vg1, double Vk, double Vg2, double)
{
    // This law has a hard edge at D = 0. At the first table point D is 438 / 8.7 - 36, about 14.3.
    // The plate voltage plays no part, so its slope must be exactly zero.
    const double D = (Vg2 - Vk) / kScreen.mu + (Vg1 - Vk);
    return D > 0.0 ? std::pow(D, kScreen.Ex) / kScreen.Kg2 : 0.0;
}

double gridLaw(double Vg1, double Vk, double, double)
{
    // Well above zero bias the logarithm divided by Cg is close to Vg1 - Vk, which leaves a plain
    // power law. Only that difference enters, so the slope by Vk is the exact negative of the
    // slope by Vg1.
    return kGrid.Gg * std::pow(std::log(1.0 + std::exp(kGrid.Cg * (Vg1 - Vk))) / kGrid.Cg, kGrid.xi) + kGrid.Ig0;
}

using Law = std::function<double(double, double, double, double)>;

// Central differences by (Vg1, Vk, Vg2, Vp).
void numericSlopes(const Law& f, const double v[4], double out[4])
{
    // A much smaller step would lose digits when two nearly equal currents are subtracted; a much
    // larger one would add curvature error.
    const double h = 1e-5;
    for (int j = 0; j < 4; ++j)
    {
        double up[4] = { v[0], v[1], v[2], v[3] }, down[4] = { v[0], v[1], v[2], v[3] };
        up[j] += h, down[j] -= h;
        out[j] = (f(up[0], up[1], up[2], up[3]) - f(down[0], down[1], down[2], down[3])) / (2 * h);
    }
}

// (Vg1, Vk, Vg2, Vp): normal class-AB region, low plate, grid current, near cut-off.
const double kPoints[][4] = { { -36.0, 0.0, 438.0, 440.0 }, { -20.0, 0.5, 400.0, 60.0 }, { 3.0, 0.2, 420.0, 120.0 },
                              { -10.0, 0.0, 300.0, 350.0 }, { 1.0, 0.0, 438.0, 5.0 } };
} // namespace

TEST(PentodeModels, AllThreeFollowTheirLawsAndSlopesOverATableOfVoltages)
{
    const KorenPentodePlateCurrentModel plate(kPlate);
    const KorenPentodeScreenCurrentModel screen(kScreen);
    const ZoelzerPentodeGridCurrentModel grid(kGrid);
    for (const auto& v : kPoints)
    {
        SCOPED_TRACE(testing::Message() << v[0] << " " << v[1] << " " << v[2] << " " << v[3]);
        double s[4];

        numericSlopes(plateLaw, v, s);
        const double Ip = plateLaw(v[0], v[1], v[2], v[3]);
        EXPECT_NEAR(plate.current(v[0], v[1], v[2], v[3]), Ip, 1e-12 + 1e-11 * Ip);
        EXPECT_NEAR(plate.dCurrentdVg1(v[0], v[1], v[2], v[3]), s[0], 1e-8);
        EXPECT_NEAR(plate.dCurrentdVk(v[0], v[1], v[2], v[3]), s[1], 1e-8);
        EXPECT_NEAR(plate.dCurrentdVg2(v[0], v[1], v[2], v[3]), s[2], 1e-8);
        EXPECT_NEAR(plate.dCurrentdVp(v[0], v[1], v[2], v[3]), s[3], 1e-8);
        double I, a, b, c, d;
        // The plate model's evaluate takes the plate voltage third and returns the plate slope
        // third, while the screen model's has the screen in both places. All are doubles, so a
        // swapped pair compiles without complaint.
        plate.evaluate(v[0], v[1], v[3], v[2], I, a, b, c, d); // plate before screen
        EXPECT_EQ(I, plate.current(v[0], v[1], v[2], v[3]));
        EXPECT_EQ(a, plate.dCurrentdVg1(v[0], v[1], v[2], v[3]));
        EXPECT_EQ(b, plate.dCurrentdVk(v[0], v[1], v[2], v[3]));
        EXPECT_EQ(c, plate.dCurrentdVp(v[0], v[1], v[2], v[3]));
        EXPECT_EQ(d, plate.dCurrentdVg2(v[0], v[1], v[2], v[3]));

        numericSlopes(screenLaw, v, s);
        EXPECT_NEAR(screen.current(v[0], v[1], v[2], v[3]), screenLaw(v[0], v[1], v[2], v[3]), 1e-12);
        EXPECT_NEAR(screen.dCurrentdVg1(v[0], v[1], v[2], v[3]), s[0], 1e-8);
        EXPECT_NEAR(screen.dCurrentdVk(v[0], v[1], v[2], v[3]), s[1], 1e-8);
        EXPECT_NEAR(screen.dCurrentdVg2(v[0], v[1], v[2], v[3]), s[2], 1e-8);
        EXPECT_EQ(screen.dCurrentdVp(v[0], v[1], v[2], v[3]), 0.0);
        screen.evaluate(v[0], v[1], v[2], v[3], I, a, b, c, d); // screen before plate
        EXPECT_EQ(I, screen.current(v[0], v[1], v[2], v[3]));
        EXPECT_EQ(c, screen.dCurrentdVg2(v[0], v[1], v[2], v[3]));
        EXPECT_EQ(b, screen.dCurrentdVk(v[0], v[1], v[2], v[3]));

        numericSlopes(gridLaw, v, s);
        EXPECT_NEAR(grid.current(v[0], v[1], v[2], v[3]), gridLaw(v[0], v[1], v[2], v[3]), 1e-14);
        EXPECT_NEAR(grid.dCurrentdVg1(v[0], v[1], v[2], v[3]), s[0], 1e-9);
        EXPECT_EQ(grid.dCurrentdVk(v[0], v[1], v[2], v[3]), -grid.dCurrentdVg1(v[0], v[1], v[2], v[3]));
        EXPECT_EQ(grid.dCurrentdVg2(v[0], v[1], v[2], v[3]), 0.0);
    }
    EXPECT_EQ(plate.getAmplificationFactor(), 8.7);
}

TEST(PentodeModels, CutOffGivesExactZeros)
{
    const KorenPentodePlateCurrentModel plate(kPlate);
    const KorenPentodeScreenCurrentModel screen(kScreen);
    // Starting from 1 shows up an output that evaluate leaves unwritten in cut-off.
    double I = 1, a = 1, b = 1, c = 1, d = 1;
    // The smooth plate law gives an exact zero only once the exponential is too small to change
    // 1.0 when added to it. A milder negative grid would still leave a tiny positive current,
    // which is why the grid goes as low as -400.
    plate.evaluate(-400.0, 0.0, 440.0, 438.0, I, a, b, c, d);
    EXPECT_EQ(I, 0.0);
    EXPECT_EQ(a + b + c + d, 0.0);
    // 438 / 8.7 - 60 < 0: no screen current.
    screen.evaluate(-60.0, 0.0, 438.0, 440.0, I, a, b, c, d);
    EXPECT_EQ(I, 0.0);
    EXPECT_EQ(a + b + c + d, 0.0);
}
