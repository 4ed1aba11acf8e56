/*
 * Turns a fader position into decibels along two power curves that meet at 0 dB, and decibels into
 * gain.
 */
#include "looper/LevelLaw.h"

#include <algorithm>
#include <cmath>

float levelToDecibels(float position)
{
    const float x = sanitiseLevel(position);
    if (x <= 0.75f)
        return static_cast<float>(-90.0 * (1.0 - std::pow(static_cast<double>(x) / 0.75, 0.29048871994018555)));
    return 12.0f * (std::pow(x, 0.29048872f) - 0.9198282f) / 0.08017182f;
}

float levelToGain(float position)
{
    // Position 0 gives -90 dB, a gain of about 0.00003 and not 0.
    return std::pow(10.0f, levelToDecibels(position) * 0.05f);
}

float sanitiseLevel(float position)
{
    // Tested first, since std::clamp would pass a NaN through.
    if (std::isnan(position))
        return 0.75f;
    return std::clamp(position, 0.0f, 1.0f);
}
