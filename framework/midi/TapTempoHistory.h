#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
// The last three tap times of a tap binding, and the value that their average
// interval gives within the binding's shortest and longest interval.
class TapTempoHistory
{
public:
    // Maximum gap between two taps that still belong to one tempo.
    static constexpr int64 maximumIntervalMilliseconds = 3000;

    // Takes a tap at a monotonic time; true with the value when the last three
    // taps each came within the maximum gap of the one before.
    bool addTap(int64 timeMilliseconds, float shortest, float longest, float& value) noexcept;

    // The value of an averaged interval between the shortest and the longest,
    // linear as a delay time is, so that a tap binding and a tap button given
    // the same taps set the same value.
    static float valueOfInterval(float averageMilliseconds, float shortest, float longest) noexcept;

private:
    int64 stamps[3] = { 0, 0, 0 };
    int32 count = 0;
};
} // namespace Corvane
