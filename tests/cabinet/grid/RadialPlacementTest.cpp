/*
 * Checks how a pad position with Z and W settings becomes grid cells and weights, and how the
 * weighted cells add up to one response. Each test builds a grid, calls update to fill the
 * brackets and the sixteen weights, then reads those fields or calls sumResponse with the same
 * grid. The update has to come first, because the sum uses the cells and weights held in the
 * placement. Grids filled from a linear function give expected values that can be worked out by
 * hand.
 */
#include "cabinet/grid/RadialPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using Corvane::RadialIRGrid;
using Corvane::RadialPlacement;

namespace
{
// A grid whose every cell is a constant response: the value of a linear
// function of the cell's coordinates, so that interpolation between cells
// must give the same function of the placement.
struct LinearGrid
{
    LinearGrid(int rings, int angles, int zs, int ws) : grid(rings, angles, zs, ws, 4, 44100.0f)
    {
        samples.resize(static_cast<std::size_t>(grid.getNumCells()));
        for (int r = 0; r < rings; ++r)
            for (int a = 0; a < angles; ++a)
                for (int z = 0; z < zs; ++z)
                    for (int w = 0; w < ws; ++w)
                    {
                        auto& s = samples[static_cast<std::size_t>(grid.getCellIndex(r, a, z, w))];
                        // Four equal samples match the grid's response length of 4, so a single
                        // output sample tells the whole blend.
                        s.assign(4, static_cast<float>(value(r, a, z, w)));
                        grid.setIR(s.data(), r, a, z, w);
                    }
    }
    // Takes doubles so that a test can ask for points between cells. On whole cells, value(2, 7,
    // 0, 0) is 10.5 and value(2, 0, 0, 0) is 7.0.
    static double value(double r, double a, double z, double w) { return 1.0 + 3.0 * r + 0.5 * a + 7.0 * z + 11.0 * w; }
    // Ring 0 is a single point: setIR fills every angle of it from the last
    // call, so the tests keep away from the centre when the angle matters.
    RadialIRGrid grid;
    std::vector<std::vector<float>> samples;
};

float weightSum(const RadialPlacement& p)
{
    float s = 0.0f;
    for (float w : p.weights)
        s += w;
    return s;
}
} // namespace

TEST(RadialPlacement, BracketsFollowThePolarRules)
{
    struct Case
    {
        const char* what;
        int rings, angles, zs, ws;
        float x, y, z, w;
        int ringLow, ringHigh, angleLow, angleHigh, zLow, zHigh, wLow, wHigh;
        float radius, angle;
    };
    // 0.95 of a turn over 8 angles is position 7.6, past the last angle, so the upper neighbour
    // must be angle 0.
    const float a95 = 0.95f * 2.0f * std::numbers::pi_v<float>;
    // Along rings, Z and W the low index stops one short of the end so that the high index stays
    // inside the grid: with 5 rings, radius 1 lands on 4 and gives rings 3 and 4. The corner (1,
    // 1) has length 1.41, which is held to 1, and its eighth of a turn times 8 angles gives angle
    // 1.
    const std::vector<Case> cases = {
        { "centre", 5, 2, 3, 3, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 1, 0, 1, 0, 1, 0.0f, 0.0f },
        { "corner takes the outer rings", 5, 8, 3, 3, 1.0f, 1.0f, 0.0f, 0.0f, 3, 4, 1, 2, 0, 1, 0, 1, 1.0f, 0.125f },
        { "last sector wraps to angle 0", 5, 8, 3, 3, 0.5f * std::cos(a95), 0.5f * std::sin(a95), 0.0f, 0.0f, 2, 3, 7, 0, 0, 1, 0, 1, 0.5f, 0.95f },
        { "positive x is angle 0", 5, 2, 3, 3, 1.0f, 0.0f, 0.0f, 0.0f, 3, 4, 0, 1, 0, 1, 0, 1, 1.0f, 0.0f },
        { "down is three quarters", 5, 2, 3, 3, 0.0f, -1.0f, 0.0f, 0.0f, 3, 4, 1, 0, 0, 1, 0, 1, 1.0f, 0.75f },
        { "Z = 1 with four points", 5, 2, 4, 3, 0.0f, 0.0f, 1.0f, 0.5f, 0, 1, 0, 1, 2, 3, 1, 2, 0.0f, 0.0f },
        { "out of range Z and W are held to the grid", 5, 2, 3, 3, 0.0f, 0.0f, 7.0f, -2.0f, 0, 1, 0, 1, 1, 2, 0, 1, 0.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        RadialIRGrid grid(c.rings, c.angles, c.zs, c.ws, 4, 44100.0f);
        RadialPlacement p;
        p.update(grid, c.x, c.y, c.z, c.w);
        EXPECT_EQ(p.ringLow, c.ringLow) << c.what;
        EXPECT_EQ(p.ringHigh, c.ringHigh) << c.what;
        EXPECT_EQ(p.angleLow, c.angleLow) << c.what;
        EXPECT_EQ(p.angleHigh, c.angleHigh) << c.what;
        EXPECT_EQ(p.zLow, c.zLow) << c.what;
        EXPECT_EQ(p.zHigh, c.zHigh) << c.what;
        EXPECT_EQ(p.wLow, c.wLow) << c.what;
        EXPECT_EQ(p.wHigh, c.wHigh) << c.what;
        EXPECT_NEAR(p.radius, c.radius, 1e-6f) << c.what;
        EXPECT_NEAR(p.angle, c.angle, 1e-6f) << c.what;
        EXPECT_NEAR(weightSum(p), 1.0f, 1e-6f) << c.what;
    }
}

TEST(RadialPlacement, EndsOfAnAxisGiveFullWeightToTheEndPoint)
{
    RadialIRGrid grid(5, 2, 4, 3, 4, 44100.0f);
    RadialPlacement p;
    // Corner of the pad: tr = 1; Z = 1: tz = 1; W = 0: tw = 0.
    p.update(grid, 1.0f, 1.0f, 1.0f, 0.0f);
    for (int corner = 0; corner < 16; ++corner)
    {
        // Bits of the corner number pick the high end of ring, Z and W. The bit of value 2 is left
        // out because the angle is not at an end here, so corners 5 and 7 may share the weight.
        const bool ringHigh = corner & 1, zHigh = corner & 4, wHigh = corner & 8;
        if (! ringHigh || ! zHigh || wHigh)
        {
            EXPECT_NEAR(p.weights[corner], 0.0f, 1e-6f) << corner;
        }
    }
}

TEST(RadialPlacement, InterpolationReproducesALinearFieldOfTheGrid)
{
    LinearGrid g(5, 8, 3, 4);
    struct Case
    {
        float radius, turn, z, w;
    };
    // Turns stay inside one sector pair that does not wrap (below 7/8).
    for (const Case& c : { Case { 0.3f, 0.1f, 0.2f, 0.9f }, Case { 0.77f, 0.6f, 0.5f, 0.0f }, Case { 1.0f, 0.3f, 1.0f, 1.0f },
                           Case { 0.26f, 0.86f, 0.01f, 0.34f }, Case { 0.5f, 0.45f, 0.75f, 0.66f } })
    {
        const float t = c.turn * 2.0f * std::numbers::pi_v<float>;
        RadialPlacement p;
        p.update(g.grid, c.radius * std::cos(t), c.radius * std::sin(t), c.z, c.w);
        float out[4];
        p.sumResponse(g.grid, out);
        // Open axes scale by their count minus one, the circular angle by its full count. The
        // first case gives 1.2, 0.8, 0.4 and 2.7, hence 1 + 3.6 + 0.4 + 2.8 + 29.7 = 37.5.
        const double expected = LinearGrid::value(c.radius * 4.0, c.turn * 8.0, c.z * 2.0, c.w * 3.0);
        EXPECT_NEAR(out[0], expected, 2e-4 * expected) << c.radius << " " << c.turn;
        EXPECT_EQ(out[3], out[0]);
    }
}

TEST(RadialPlacement, LastSectorBlendsBackToAngleZero)
{
    LinearGrid g(3, 8, 2, 2);
    // 0.9375 times 8 is 7.5, so angles 7 and 0 weigh half each: (10.5 + 7.0) / 2 = 8.75.
    const float t = 0.9375f * 2.0f * std::numbers::pi_v<float>;
    RadialPlacement p;
    p.update(g.grid, std::cos(t), std::sin(t), 0.0f, 0.0f);
    float out[4];
    p.sumResponse(g.grid, out);
    // Halfway between angle 7 and angle 0 on the outer ring.
    const double expected = 0.5 * (LinearGrid::value(2, 7, 0, 0) + LinearGrid::value(2, 0, 0, 0));
    EXPECT_NEAR(out[0], expected, 1e-3);
}

TEST(RadialPlacement, CentreDoesNotDependOnTheAngle)
{
    std::vector<float> centre(4, 0.25f), other(4, 1.0f);
    RadialIRGrid grid(3, 4, 2, 2, 4, 44100.0f);
    for (int z = 0; z < 2; ++z)
        for (int w = 0; w < 2; ++w)
        {
            // Only angle 3 of ring 0 is written, while a placement at the centre uses angles 0 and
            // 1. The outer rings hold 1.0, so weight leaking to them would lift the result above
            // 0.25.
            grid.setIR(centre.data(), 0, 3, z, w);
            for (int r = 1; r < 3; ++r)
                for (int a = 0; a < 4; ++a)
                    grid.setIR(other.data(), r, a, z, w);
        }
    RadialPlacement p;
    p.update(grid, 0.0f, 0.0f, 0.3f, 0.6f);
    float out[4];
    p.sumResponse(grid, out);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
}
