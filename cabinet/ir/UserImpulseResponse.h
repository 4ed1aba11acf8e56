#pragma once

#include "core/Result.h"
#include "core/text/String.h"

#include <vector>

namespace Corvane
{

/** An impulse response as read from the user's WAV or AIFF file: the first
    channel's first frames at the file's own rate. It is kept in memory, so a
    change of processing rate resamples from it without reading the file
    again, and a file that has since gone keeps playing correctly. */
class UserImpulseResponse
{
public:
    /** Frames read from a file, per channel. */
    static constexpr int maximumFrames = 20000;
    /** File rates accepted; outside them the resampled response would be absurdly long or short. */
    static constexpr int minimumSampleRate = 8000;
    static constexpr int maximumSampleRate = 768000;
    /** A file whose largest sample magnitude is below this is refused as silent. */
    static constexpr float silencePeak = 1e-6f;

    /** Reads and checks a file. A failure names the file and says what is wrong;
        this object is left as it was. */
    Result load(const String& path);

    /** The response at the processing rate, normalised to a magnitude sum of 4
        with the first of its extreme samples positive. Empty when nothing is loaded. */
    std::vector<float> renderAt(float processingRate) const;

    /** In place: scales to a magnitude sum of 4 and turns the polarity so
        that of the largest and the smallest sample the earlier is positive.
        False, with the samples untouched, when there is nothing to scale. */
    static bool normalise(float* samples, int count) noexcept;

    /** Samples at the processing rate for count samples at fileRate (single precision, as stored files expect). */
    static int resampledLength(int count, int fileRate, float processingRate) noexcept;

    bool isLoaded() const noexcept { return ! samples.empty(); }
    const String& getPath() const noexcept { return path; }
    const std::vector<float>& getSamples() const noexcept { return samples; }
    int getSampleRate() const noexcept { return sampleRate; }

private:
    String path;
    std::vector<float> samples;
    int sampleRate = 0;
};

} // namespace Corvane
