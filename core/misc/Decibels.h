#pragma once

#include <cmath>

namespace Corvane
{

/** Level conversions for gain controls given in decibels. */
class Decibels
{
public:
    /** The linear gain of a level in dB (0 dB is unity). */
    template <typename T>
    static T toGain(T decibels) noexcept
    {
        return std::pow(T(10), decibels * T(0.05));
    }
};

} // namespace Corvane
