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
template <typename Sample>
Result convert(const float* input, int inputLength, Sample* output, int outputLength, double sourceRate,
               double targetRate, soxr_datatype_t outputType)
{
    if (output == nullptr || outputLength <= 0)
        return Result(true, "OK", 0);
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

    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, outputType);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
    quality.passband_end = 0.98;
    quality.precision = 30; // about 180 dB of stop-band rejection
    soxr_error_t error = nullptr;
    soxr_t resampler = soxr_create(sourceRate, targetRate, 1, &error, &io, &quality, nullptr);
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
} // namespace Corvane
