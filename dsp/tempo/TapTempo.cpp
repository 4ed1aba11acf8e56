/*
 * Keeps the latest tap times, newest first, and turns a full history of close enough taps into an
 * average interval. tap() stamps the current time and passes it to tapAt(), which updates the
 * average that getBpm() converts.
 */
#include "dsp/tempo/TapTempo.h"

#include "core/memory/AlignedMemory.h"

#include <cassert>
#include <chrono>

namespace Corvane
{
TapTempo::TapTempo(int numTaps, int64 maxIntervalMs, double minBpm, double maxBpm)
    : numTaps(numTaps), maxInterval(maxIntervalMs), minBpm(minBpm), maxBpm(maxBpm),
      history(allocateAligned<int64>(numTaps > 0 ? static_cast<std::size_t>(numTaps) : 0)),
      historyCapacity(numTaps > 0 ? numTaps : 0)
{
    assert(numTaps >= 2);
}

TapTempo::~TapTempo()
{
    freeAligned(history);
}

int64 TapTempo::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TapTempo::tap()
{
    return tapAt(nowMs());
}

bool TapTempo::tapAt(int64 timeMs)
{
    if (historyCapacity < 2)
        return false;
    if (numRegistered > 0 && timeMs <= history[0])
        return false;

    for (int32 i = historyCapacity - 1; i > 0; --i)
        history[i] = history[i - 1];
    history[0] = timeMs;
    if (numRegistered < historyCapacity)
        ++numRegistered;

    int64 sum = 0;
    for (int32 i = 1; i < numRegistered; ++i)
    {
        const int64 interval = history[i - 1] - history[i];
        // The tap stays registered, so a long pause blocks the result until it has left the
        // history: with four taps, until the fourth tap after the pause.
        if (interval > maxInterval)
            return false;
        sum += interval;
    }
    if (numRegistered < historyCapacity)
        return false;

    // Taps at 0, 500, 1000 and 1500 ms sum to 1500 over 3 intervals: 500 ms, or 120 BPM.
    averageInterval = static_cast<double>(sum) / static_cast<double>(historyCapacity - 1);
    return true;
}

double TapTempo::getBpm() const noexcept
{
    // The initial average of -1 gives a negative tempo, which falls through to minBpm.
    const double bpm = 60000.0 / averageInterval;
    if (minBpm < bpm)
        return bpm < maxBpm ? bpm : maxBpm;
    return minBpm;
}
} // namespace Corvane
