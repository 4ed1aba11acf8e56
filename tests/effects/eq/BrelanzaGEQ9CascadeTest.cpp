#include "effects/eq/BrelanzaGEQ9.h"

#include "effects/PedalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvane
{
namespace
{
// The equaliser against the nine sections run one after another over the whole
// signal in direct form I, from the published designs. Rounding may differ in
// the last bits only: within 1e-12 of the signal's peak.
std::vector<double> plainCascade(const BrelanzaGEQ9& eq, const std::vector<double>& x)
{
    std::vector<double> y = x;
    for (int band = 0; band < BrelanzaGEQ9::numBands; ++band)
    {
        const MatchedBiquad& d = eq.getBandDesign(band);
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (double& s : y)
        {
            const double out = d.b0 * s + d.b1 * x1 + d.b2 * x2 - d.a1 * y1 - d.a2 * y2;
            x2 = x1;
            x1 = s;
            y2 = y1;
            y1 = out;
            s = out;
        }
    }
    for (double& s : y)
        s *= eq.getLevelGain();
    return y;
}

std::vector<double> inBlocks(BrelanzaGEQ9& eq, const std::vector<double>& x, int block)
{
    eq.reset();
    eq.setBlockSize(block);
    std::vector<double> y(x.size());
    for (std::size_t start = 0; start < x.size(); start += static_cast<std::size_t>(block))
    {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - start));
        eq.processMono(x.data() + start, y.data() + start, n);
    }
    return y;
}

TEST(BrelanzaGEQ9Cascade, AnyBlockSizeGivesThePlainCascade)
{
    BrelanzaGEQ9 eq("Brelanza GEQ-9", 48000.0f);
    for (int band = 0; band < BrelanzaGEQ9::numBands; ++band)
        eq.setParameterRealValue(BrelanzaGEQ9::firstGainParameter + band, band % 2 ? 9.0f : -7.5f);
    eq.setParameterRealValue(BrelanzaGEQ9::levelParameter, 3.0f);
    std::vector<double> x = test::sine(0.7, 97.0, 48000.0, 3000);
    const auto chirp = test::sine(0.3, 5100.0, 48000.0, 3000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += chirp[i] + (i == 1500 ? 1.0 : 0.0);

    const auto reference = plainCascade(eq, x);
    double peak = 0.0;
    for (const double v : reference)
        peak = std::max(peak, std::abs(v));
    const auto whole = inBlocks(eq, x, static_cast<int>(x.size()));
    // Blocks shorter than, equal to and just past the nine sections, and odd sizes.
    for (const int block : {1, 2, 7, 8, 9, 10, 17, 64, 256, 1000})
    {
        const auto y = inBlocks(eq, x, block);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_NEAR(y[i], reference[i], 1e-12 * peak) << "block " << block << " sample " << i;
            // The histories carry over exactly, so the partition changes nothing.
            ASSERT_EQ(y[i], whole[i]) << "block " << block << " sample " << i;
        }
    }
}
} // namespace
} // namespace Corvane
