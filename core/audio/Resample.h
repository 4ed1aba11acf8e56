#pragma once

#include "core/Result.h"
#include "core/misc/IntTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace Corvane
{
// One-shot sample-rate conversion of short material (impulse responses,
// clicks, takes): linear phase, very high quality, passband up to 98 % of the
// lower Nyquist frequency. Exactly outputLength samples are written, aligned
// with the input (the filter's delay is removed); input past its end counts
// as silence. Equal rates copy. Bad arguments give a failure and silence.
Result resample(const float* input, int inputLength, float* output, int outputLength, float sourceRate, float targetRate);

// The same, writing double samples.
Result resampleToNewBuffer(const float* input, int inputLength, double* output, int outputLength, float sourceRate,
                           float targetRate);

// The same conversion for material too long to hold twice in memory (a
// rendered mix): the input arrives in blocks of any size, planar channels,
// and the output leaves in blocks through a sink. With the same settings and
// the same alignment as resample(), exactly outputLength frames come out in
// all, the last ones once finish() is called; input past the end counts as
// silence. Equal rates pass the input through.
class StreamingResampler
{
public:
    // Receives each run of converted frames, one pointer per channel; false stops the conversion.
    using Sink = std::function<bool(const float* const* channels, int numFrames)>;

    StreamingResampler(double sourceRate, double targetRate, int numChannels, int64 outputLength);
    ~StreamingResampler();
    StreamingResampler(const StreamingResampler&) = delete;
    StreamingResampler& operator=(const StreamingResampler&) = delete;

    // A failure from construction (bad rates or channels) or from a later call.
    const Result& getStatus() const noexcept { return status; }

    Result push(const float* const* channels, int numFrames, const Sink& sink);
    // The rest up to outputLength: the filter's tail, then silence.
    Result finish(const Sink& sink);

    int64 getFramesProduced() const noexcept { return produced; }

private:
    Result run(const float* const* channels, int numFrames, const Sink& sink);
    bool emit(int frames, const Sink& sink);

    struct Engine;
    std::unique_ptr<Engine> engine;
    int numChannels = 0;
    int64 outputLength = 0;
    int64 produced = 0;
    bool passThrough = false;
    double inputPerOutput = 1.0;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> outputPointers;
    Result status;
};
} // namespace Corvane
