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
    if (newest > maximumIntervalMilliseconds || older > maximumIntervalMilliseconds)
        return false;

    const float average = static_cast<float>(newest + older) / 2.0f;
    if (average > longest)
        value = 1.0f;
    else if (average < shortest)
        value = 0.0f;
    else if (longest > shortest)
        value = (average - shortest) / (longest - shortest);
    else
        value = 1.0f;
    return true;
}
} // namespace Corvane
