/*
 * Converts sample rates with the soxr library, either one mono buffer at a time or planar channels
 * in blocks. The one-shot functions share convert(). StreamingResampler keeps one soxr engine
 * across calls: push() feeds it through run(), emit() hands converted frames to the sink and
 * counts them in produced, and finish(), called last, drives out the filter's tail with silence. A
 * failure stays in status, and later push() and finish() calls return it without converting
 * anything.
 */
#include "core/audio/Resample.h"

#include <algorithm>
#include <cmath>
#include <soxr.h>
#include <string>
#include <vector>

namespace Corvane
{
namespace
{
// The conversion's one setting, shared by the one-shot and the streaming form.
soxr_t createResampler(double sourceRate, double targetRate, unsigned channels, soxr_datatype_t inputType,
                       soxr_datatype_t outputType, soxr_error_t& error)
{
    const soxr_io_spec_t io = soxr_io_spec(inputType, outputType);
    // The recipe fills the whole structure, so the two fields below must be set after it.
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
    quality.passband_end = 0.98;
    quality.precision = 30; // about 180 dB of stop-band rejection
    error = nullptr;
    return soxr_create(sourceRate, targetRate, channels, &error, &io, &quality, nullptr);
}

// outputType has to match Sample, because soxr writes through an untyped pointer and the compiler
// cannot check it. With one channel, interleaved data is plain contiguous samples.
template <typename Sample>
Result convert(const float* input, int inputLength, Sample* output, int outputLength, double sourceRate,
               double targetRate, soxr_datatype_t outputType)
{
    if (output == nullptr || outputLength <= 0)
        return Result(true, "OK", 0);
    // Clearing comes before the other checks, so the early returns, a short copy and a conversion
    // that stops early all leave silence in the rest.
    std::fill(output, output + outputLength, Sample(0));
    if (input == nullptr || inputLength <= 0)
        return Result(true, "OK", 0);
    if (! std::isfinite(sourceRate) || ! std::isfinite(targetRate) || sourceRate <= 0 || targetRate <= 0)
        return Result(false, "Invalid sample rates for resampling", 0);

    if (sourceRate == targetRate)
    {
        std::copy(input, input + std::min(inputLength, outputLength), output);
        return Result(true, "OK", 0);
    }

    // Pad with silence so the converted length reaches outputLength.
    const double needed = std::ceil(static_cast<double>(outputLength) * sourceRate / targetRate) + 16.0;
    // For 480 output samples from 44100 to 48000, needed is 441 + 16 = 457: an input of 400 is
    // copied into a zeroed buffer of 457, while one of 457 or more is read in place.
    std::vector<float> padded;
    const float* source = input;
    std::size_t sourceLength = static_cast<std::size_t>(inputLength);
    if (needed > static_cast<double>(inputLength))
    {
        padded.assign(static_cast<std::size_t>(needed), 0.0f);
        std::copy(input, input + inputLength, padded.begin());
        source = padded.data();
        sourceLength = padded.size();
    }

    soxr_error_t error = nullptr;
    soxr_t resampler = createResampler(sourceRate, targetRate, 1, SOXR_FLOAT32_I, outputType, error);
    if (resampler == nullptr || error != nullptr)
    {
        soxr_delete(resampler);
        return Result(false, String((std::string("Resampling failed: ") + (error != nullptr ? error : "")).c_str()), 0);
    }

    // Streamed rather than one-shot: the one-shot call flushes the filter
    // only when it takes all the input, so a longer input would leave the
    // last output samples (all of them, for short material) unwritten.
    const std::size_t wanted = static_cast<std::size_t>(outputLength);
    std::size_t produced = 0;
    std::size_t left = sourceLength;
    // Once left is 0, the null input tells soxr that the input has ended and makes it flush. Four
    // rounds in a row that neither take nor give samples end the loop, so it cannot hang.
    for (int idleRounds = 0; produced < wanted && idleRounds < 4 && error == nullptr;)
    {
        std::size_t used = 0, written = 0;
        error = soxr_process(resampler, left > 0 ? source : nullptr, left, &used, output + produced, wanted - produced, &written);
        source += used;
        left -= used;
        produced += written;
        idleRounds = used == 0 && written == 0 ? idleRounds + 1 : 0;
    }
    soxr_delete(resampler);
    if (error != nullptr)
    {
        // Rounds before the error may have written samples, and a failure has to return silence.
        std::fill(output, output + outputLength, Sample(0));
        return Result(false, String((std::string("Resampling failed: ") + error).c_str()), 0);
    }
    return Result(true, "OK", 0);
}
} // namespace

Result resample(const float* input, int inputLength, float* output, int outputLength, float sourceRate, float targetRate)
{
    return convert(input, inputLength, output, outputLength, sourceRate, targetRate, SOXR_FLOAT32_I);
}

Result resampleToNewBuffer(const float* input, int inputLength, double* output, int outputLength, float sourceRate,
                           float targetRate)
{
    return convert(input, inputLength, output, outputLength, sourceRate, targetRate, SOXR_FLOAT64_I);
}

// Streaming ---------------------------------------------------------------------

namespace
{
constexpr int streamBlock = 8192;

// A soxr error is a C string, null when there is none; null must not reach std::string.
Result failure(const char* what, soxr_error_t error)
{
    return Result(false, String((std::string(what) + (error != nullptr ? error : "")).c_str()), 0);
}
} // namespace

struct StreamingResampler::Engine
{
    soxr_t soxr = nullptr;
    ~Engine() { soxr_delete(soxr); }
};

// Failures go into status, since a constructor has no result; the next push() or finish() returns
// them.
StreamingResampler::StreamingResampler(double sourceRate, double targetRate, int channels, int64 length)
    : numChannels(channels), outputLength(length > 0 ? length : 0), status(true, "OK", 0)
{
    if (channels <= 0 || ! std::isfinite(sourceRate) || ! std::isfinite(targetRate) || sourceRate <= 0
        || targetRate <= 0)
    {
        status = Result(false, "Invalid sample rates for resampling", 0);
        return;
    }
    // Allocated before the pass-through return because finish() pads equal-rate streams from these
    // buffers too. outputPointers keeps their addresses, so the vectors must not be resized later.
    outputs.assign(static_cast<std::size_t>(channels), std::vector<float>(streamBlock, 0.0f));
    for (auto& o : outputs)
        outputPointers.push_back(o.data());
    passThrough = sourceRate == targetRate;
    inputPerOutput = sourceRate / targetRate;
    if (passThrough)
        return;
    engine = std::make_unique<Engine>();
    soxr_error_t error = nullptr;
    engine->soxr = createResampler(sourceRate, targetRate, static_cast<unsigned>(channels), SOXR_FLOAT32_S,
                                   SOXR_FLOAT32_S, error);
    if (engine->soxr == nullptr || error != nullptr)
        status = failure("Resampling failed: ", error);
}

// Defined here because unique_ptr needs the complete Engine to delete it.
StreamingResampler::~StreamingResampler() = default;

// Cuts the block to the frames still owed: with 100 to go, 8192 become 100. Having nothing to pass
// is a success without a sink call. A block that the sink refuses is still counted in produced.
bool StreamingResampler::emit(int frames, const Sink& sink)
{
    const int64 room = outputLength - produced;
    const int n = static_cast<int>(std::min<int64>(frames, room));
    if (n <= 0)
        return true;
    produced += n;
    return sink(outputPointers.data(), n);
}

Result StreamingResampler::run(const float* const* channels, int numFrames, const Sink& sink)
{
    if (! status.ok)
        return status;
    if (passThrough)
    {
        if (channels == nullptr || numFrames <= 0 || produced >= outputLength)
            return status;
        // The sink receives the caller's own pointers here, without a copy.
        const int n = static_cast<int>(std::min<int64>(numFrames, outputLength - produced));
        produced += n;
        if (! sink(channels, n))
            status = Result(false, "Resampling stopped", 0);
        return status;
    }

    std::vector<const float*> inputs(static_cast<std::size_t>(numChannels), nullptr);
    std::size_t left = static_cast<std::size_t>(numFrames);
    std::size_t offset = 0;
    // Output is limited to streamBlock frames a round, so soxr may take only part of the input;
    // when the rate doubles, 8192 frames can need several rounds. The channel pointers therefore
    // advance by offset. No null input is passed, so the filter keeps its state for the next
    // block.
    for (int idleRounds = 0; left > 0 && produced < outputLength && idleRounds < 4;)
    {
        for (int c = 0; c < numChannels; ++c)
            inputs[static_cast<std::size_t>(c)] = channels[c] + offset;
        std::size_t used = 0, written = 0;
        soxr_error_t error = soxr_process(engine->soxr, inputs.data(), left, &used, outputPointers.data(),
                                          streamBlock, &written);
        if (error != nullptr)
            return status = failure("Resampling failed: ", error);
        offset += used;
        left -= used;
        if (! emit(static_cast<int>(written), sink))
            return status = Result(false, "Resampling stopped", 0);
        idleRounds = used == 0 && written == 0 ? idleRounds + 1 : 0;
    }
    return status;
}

Result StreamingResampler::push(const float* const* channels, int numFrames, const Sink& sink)
{
    // Also keeps a negative count from becoming a huge unsigned one in run().
    if (channels == nullptr || numFrames <= 0)
        return status;
    return run(channels, numFrames, sink);
}

Result StreamingResampler::finish(const Sink& sink)
{
    if (! status.ok)
        return status;
    if (! passThrough)
    {
        // Silence after the input, as the one-shot form pads it, so the last
        // frames hold the filter's tail as longer input would give it.
        std::vector<float> zeros(streamBlock, 0.0f);
        std::vector<const float*> silent(static_cast<std::size_t>(numChannels), zeros.data());
        // Silence for the frames still owed, plus two blocks of margin: 1000 frames at a ratio of
        // 2 give 2000 + 16384 = 18384, so at most three blocks are fed.
        const double needed = static_cast<double>(outputLength - produced) * inputPerOutput + 2.0 * streamBlock;
        for (double fed = 0; produced < outputLength && fed < needed; fed += streamBlock)
            if (! run(silent.data(), streamBlock, sink).ok)
                return status;
    }
    // The buffers still hold the last converted block, so they are cleared before being sent as
    // silence. Each pass below adds at least one frame, which ends the loop.
    for (auto& o : outputs)
        std::fill(o.begin(), o.end(), 0.0f);
    while (produced < outputLength)
        if (! emit(streamBlock, sink))
            return status = Result(false, "Resampling stopped", 0);
    return status;
}
} // namespace Corvane
