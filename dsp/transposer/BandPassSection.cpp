/*
 * Turns band edges into the coefficients of one lane, and keeps centre and bandwidth so that a new
 * sample rate can be applied without the edges.
 */
#include "dsp/transposer/BandPassSection.h"

#include <cmath>

namespace Corvane
{
void BandPassSection::design(int32 lane, float lo, float hi, float fs) noexcept
{
    sampleRate = fs;
    // Geometric mean of the edges: 100 and 400 Hz give a centre of 200 Hz and a bandwidth of 300
    // Hz.
    centre[lane] = std::exp((std::log(lo) + std::log(hi)) / 2.0f);
    bandwidth[lane] = std::fabs(hi - lo);
    computeLane(lane);
}

void BandPassSection::setSampleRate(float fs) noexcept
{
    sampleRate = fs;
    for (int32 lane = 0; lane < 4; ++lane)
        computeLane(lane);
}

void BandPassSection::computeLane(int32 lane) noexcept
{
    const float pi = 3.14159265358979f;
    const float k = std::tan(pi * bandwidth[lane] / sampleRate);
    const float omega = 2.0f * pi * centre[lane] / sampleRate;
    // Equals k / (1 + k), the common normalising factor of all three coefficients.
    const float c = 1.0f / (1.0f / k + 1.0f);
    b0[lane] = c;
    a1[lane] = -(1.0f / k) * 2.0f * std::cos(omega) * c;
    a2[lane] = (1.0f / k - 1.0f) * c;
}

void BandPassSection::reset() noexcept
{
    for (int32 lane = 0; lane < 4; ++lane)
    {
        w1[lane] = 0.0f;
        w2[lane] = 0.0f;
    }
}
} // namespace Corvane
