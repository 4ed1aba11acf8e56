/*
 * Keeps a sliding window of three tap times and turns the mean of its two intervals into a
 * position between two limits.
 */
#include "framework/midi/TapTempoHistory.h"

namespace Corvane
{
bool TapTempoHistory::addTap(int64 timeMilliseconds, float shortest, float longest, float& value) noexcept
{
    stamps[2] = stamps[1];
    stamps[1] = stamps[0];
    stamps[0] = timeMilliseconds;
    if (count < 3)
        ++count;
    // Stamps never taken are not taps: the first two taps of a run do not act.
    if (count < 3)
        return false;

    const int64 newest = stamps[0] - stamps[1];
    const int64 older = stamps[1] - stamps[2];
    // After a long pause, the tap that ends it and the next one both fail here.
    if (newest > maximumIntervalMilliseconds || older > maximumIntervalMilliseconds)
        return false;

    // Taps at 1000, 1500 and 2100 average 550; limits of 100 and 1000 give 450 / 900 = 0.5.
    value = valueOfInterval(static_cast<float>(newest + older) / 2.0f, shortest, longest);
    return true;
}

float TapTempoHistory::valueOfInterval(float averageMilliseconds, float shortest, float longest) noexcept
{
    if (averageMilliseconds > longest)
        return 1.0f;
    if (averageMilliseconds < shortest)
        return 0.0f;
    if (longest > shortest)
        return (averageMilliseconds - shortest) / (longest - shortest);
    return 1.0f;
}
} // namespace Corvane
