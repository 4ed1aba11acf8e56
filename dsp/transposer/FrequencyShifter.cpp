#include "dsp/transposer/FrequencyShifter.h"

#include <cmath>

namespace Corvane
{
namespace
{
constexpr double twoPi = 2.0 * 3.14159265358979323846;
}

FrequencyShifter::FrequencyShifter(const float* shifts, float fs, int32 n) : sampleRate(fs), blockSize(n)
{
    setShifts(shifts);
}

void FrequencyShifter::setShifts(const float* shifts) noexcept
{
    for (int32 lane = 0; lane < 4; ++lane)
        shift[lane] = shifts[lane];
    recompute();
}

void FrequencyShifter::setSampleRate(float fs) noexcept
{
    if (fs == sampleRate)
        return;
    sampleRate = fs;
    recompute();
}

void FrequencyShifter::advance(int32 n) noexcept
{
    for (int32 lane = 0; lane < 4; ++lane)
        phase[lane] = std::remainder(phase[lane] + n * increment[lane], twoPi);
    for (int32 lane = 0; lane < 4; ++lane)
    {
        sine[lane] = static_cast<float>(std::sin(phase[lane]));
        cosine[lane] = static_cast<float>(std::cos(phase[lane]));
    }
}

void FrequencyShifter::recompute() noexcept
{
    for (int32 lane = 0; lane < 4; ++lane)
    {
        increment[lane] = static_cast<double>(shift[lane]) * twoPi / sampleRate;
        sine[lane] = static_cast<float>(std::sin(phase[lane]));
        cosine[lane] = static_cast<float>(std::cos(phase[lane]));
        stepSine[lane] = static_cast<float>(std::sin(increment[lane]));
        stepCosine[lane] = static_cast<float>(std::cos(increment[lane]));
        // Advance by the angle the single-precision rotation really turns,
        // so the exact phase at a block's end meets the recursion's.
        increment[lane] = std::atan2(static_cast<double>(stepSine[lane]), static_cast<double>(stepCosine[lane]));
    }
}
} // namespace Corvane
