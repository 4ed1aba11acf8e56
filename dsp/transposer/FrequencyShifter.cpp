/*
 * Keeps the phase, step and tracked frequency of four oscillators between kernel runs. After a
 * run, renormalise turns the averaged cross product of each lane's analytic pair into a frequency,
 * then derives from it the shift, the per-sample step and a fresh sine and cosine. reset, setRatio
 * and setSampleRate call settlePhase before they change a step, because the samples already run
 * must be credited at the step they ran with.
 */
#include "dsp/transposer/FrequencyShifter.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr double twoPi = 2.0 * 3.14159265358979323846;
// Time constant of the frequency tracking.
constexpr double trackingSeconds = 0.01;
// Below this cross power (about -140 dB per band) a band carries nothing worth tracking.
constexpr float silentCross = 1e-14f;
} // namespace

FrequencyShifter::FrequencyShifter(const float* centres, const float* lows, const float* highs, float r, float fs,
                                   int32 n)
    : sampleRate(fs), blockSize(n), ratio(r)
{
    for (int32 lane = 0; lane < 4; ++lane)
    {
        centre[lane] = centres[lane];
        // A partial just outside the band still dominates it; allow one
        // bandwidth either side.
        const float width = highs[lane] - lows[lane];
        lowest[lane] = std::max(0.0f, lows[lane] - width);
        highest[lane] = highs[lane] + width;
    }
    // The factor falls to 1/e over 10 ms of samples: at 44100 Hz it is exp(-1/441), about 0.9977.
    trackingDecay = static_cast<float>(std::exp(-1.0 / (trackingSeconds * fs)));
    reset();
}

void FrequencyShifter::reset() noexcept
{
    for (int32 lane = 0; lane < 4; ++lane)
    {
        tracked[lane] = centre[lane];
        previousU[lane] = previousV[lane] = 0.0f;
        crossRe[lane] = crossIm[lane] = 0.0f;
    }
    settlePhase();
    updateShifts();
}

void FrequencyShifter::setRatio(float r) noexcept
{
    settlePhase();
    ratio = r;
    updateShifts();
}

void FrequencyShifter::setSampleRate(float fs) noexcept
{
    if (fs == sampleRate)
        return;
    settlePhase();
    sampleRate = fs;
    trackingDecay = static_cast<float>(std::exp(-1.0 / (trackingSeconds * fs)));
    updateShifts();
}

float FrequencyShifter::getHighestShift(int32 lane) const noexcept
{
    // Below unity the shifts are negative, so the lowest frequency gives the highest one: ratio
    // 0.5 over 100 to 200 Hz gives -50 Hz.
    return (ratio - 1.0f) * (ratio >= 1.0f ? highest[lane] : lowest[lane]);
}

void FrequencyShifter::settlePhase() noexcept
{
    for (int32 lane = 0; lane < 4; ++lane)
    {
        const double advanced = phase[lane] + pending * increment[lane];
        // Wrapping to within half a turn of zero keeps the phase from growing until it loses
        // precision.
        phase[lane] = advanced - twoPi * std::nearbyint(advanced / twoPi);
    }
    pending = 0;
}

void FrequencyShifter::renormalise() noexcept
{
    settlePhase();
    for (int32 lane = 0; lane < 4; ++lane)
    {
        // The analytic pair's phase advance per sample, power-weighted.
        const float re = crossRe[lane];
        const float im = crossIm[lane];
        // A near-silent band keeps its last tracked frequency, since the angle of so small a
        // vector is mostly noise.
        if (re * re + im * im > silentCross * silentCross)
        {
            const double f = std::atan2(static_cast<double>(im), static_cast<double>(re)) * sampleRate / twoPi;
            tracked[lane] = static_cast<float>(std::clamp<double>(f, lowest[lane], highest[lane]));
        }
    }
    updateShifts();
}

void FrequencyShifter::updateShifts() noexcept
{
    for (int32 lane = 0; lane < 4; ++lane)
        shift[lane] = (ratio - 1.0f) * tracked[lane];
    recompute();
}

void FrequencyShifter::recompute() noexcept
{
    for (int32 lane = 0; lane < 4; ++lane)
    {
        sine[lane] = static_cast<float>(std::sin(phase[lane]));
        cosine[lane] = static_cast<float>(std::cos(phase[lane]));
        setStep(lane, static_cast<double>(shift[lane]) * twoPi / sampleRate);
    }
}

void FrequencyShifter::setStep(int32 lane, double wanted) noexcept
{
    stepSine[lane] = static_cast<float>(std::sin(wanted));
    stepCosine[lane] = static_cast<float>(std::cos(wanted));
    increment[lane] = wanted;
}

float FrequencyShifter::getLevel(int32 lane) const noexcept
{
    return std::hypot(crossRe[lane], crossIm[lane]);
}

// Leaves phase, sine and cosine alone, so the output does not jump. Samples still pending would be
// credited at the new increment, so call it when none are, as just after renormalise.
void FrequencyShifter::steer(int32 lane, double newIncrement) noexcept
{
    setStep(lane, newIncrement);
    shift[lane] = static_cast<float>(increment[lane] * sampleRate / twoPi);
}
} // namespace Corvane
