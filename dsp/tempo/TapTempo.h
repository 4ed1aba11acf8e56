#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
/** Turns a series of taps into a tempo: the average of the intervals between
    the last few taps, given only when every one of them belongs to the series
    (none longer than the maximum interval). Time stamps are milliseconds on a
    monotonic clock, so a wall-clock step can never make an interval negative. */
class TapTempo
{
public:
    TapTempo(int numTaps, int64 maxIntervalMs, double minBpm, double maxBpm);
    ~TapTempo();

    TapTempo(const TapTempo&) = delete;
    TapTempo& operator=(const TapTempo&) = delete;

    /** Registers a tap now; true when it completes a series. */
    bool tap();

    /** Registers a tap at a time stamp in milliseconds. A stamp that is not
        later than the previous tap is ignored and gives false. */
    bool tapAt(int64 timeMs);

    /** The average interval of the last complete series, -1 before the first one. */
    double getAverageIntervalMs() const noexcept { return averageInterval; }

    /** 60000 / average interval, within the tempo range; the minimum before the first series. */
    double getBpm() const noexcept;

    /** Milliseconds on the monotonic clock that tap() uses. */
    static int64 nowMs();

private:
    int32 numTaps;
    int64 maxInterval;
    double minBpm;
    double maxBpm;
    int64* history;
    int32 historyCapacity;
    // Taps registered so far, up to numTaps: the series needs a full history.
    int32 numRegistered = 0;
    double averageInterval = -1.0;
};
} // namespace Corvane
