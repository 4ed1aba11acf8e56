/*
 * Builds a noise response in three steps: signed pulses at random places, scaling by their
 * absolute sum, then an optional exponential decay.
 */
#include "cabinet/reflections/VelvetNoiseSequence.h"

#include <cmath>
#include <random>

namespace Corvane
{
namespace
{
// A double in [0, 1) from two 32-bit words: 32 high bits from the second,
// 21 low bits from the top of the first.
double unitFromTwoWords(std::mt19937& engine)
{
    // Separate statements fix the order of the two draws; within one expression it would be
    // unspecified, and a seed might not repeat its response.
    const auto a = static_cast<uint32>(engine());
    const auto b = static_cast<uint32>(engine());
    return (static_cast<double>(b) * 2097152.0 + static_cast<double>(a >> 11)) * (1.0 / 9007199254740992.0);
}

constexpr std::size_t silentLength = 64;
} // namespace

int64 VelvetNoiseSequence::lengthInSamples(float sampleRate, float lengthMs)
{
    const float n = std::ceil(lengthMs * sampleRate / 1000.0f);
    // A NaN fails both comparisons and gives 0.
    return n > 0.0f && n < 2147483648.0f ? static_cast<int64>(n) : 0;
}

double VelvetNoiseSequence::pulseSpacing(float sampleRate, int32 pulsesPerSecond)
{
    // Rounded up to whole samples: 44100 / 16000 gives 3, so the real density is 14700 pulses per
    // second.
    return pulsesPerSecond > 0 ? static_cast<double>(std::ceil(sampleRate / static_cast<float>(pulsesPerSecond))) : 0.0;
}

std::vector<float> VelvetNoiseSequence::generate(float sampleRate, int32 pulsesPerSecond, float lengthMs, float decay, uint32 seed)
{
    const int64 n = lengthInSamples(sampleRate, lengthMs);
    const double spacing = pulseSpacing(sampleRate, pulsesPerSecond);
    if (! (spacing >= 1.0) || n < static_cast<int64>(spacing))
        return std::vector<float>(silentLength, 0.0f);

    std::vector<float> q(static_cast<std::size_t>(n), 0.0f);
    std::mt19937 positions(seed);
    std::mt19937 signs(seed + 1u);
    const auto pulses = static_cast<int64>(std::trunc(static_cast<double>(n) / spacing));
    for (int64 m = 0; m < pulses; ++m)
    {
        const double u = unitFromTwoWords(positions);
        // With a spacing of 3, pulse m lands on 3m, 3m + 1 or 3m + 2, so pulses never share a
        // sample or pass the end.
        const auto pos = static_cast<std::size_t>(std::round((spacing - 1.0) * u + spacing * static_cast<double>(m)));
        const double v = unitFromTwoWords(signs);
        q[pos] = static_cast<float>(2.0 * std::round(v) - 1.0);
    }

    float sum = 0.0f;
    for (float s : q)
        sum += std::fabs(s);
    // At least one pulse exists here, so sum is not 0. With 5880 pulses each becomes about 0.017
    // in size.
    const float inverse = 1.0f / sum;
    for (float& s : q)
        s = s * inverse * 100.0f;

    // For 17640 samples and a decay of 0.23, d is about 4057 samples, and the envelope ends near
    // 0.013.
    const float d = static_cast<float>(n) * decay;
    if (d > 0.0f)
        for (std::size_t i = 0; i < q.size(); ++i)
            q[i] *= std::exp(-static_cast<float>(i) / d);
    return q;
}
} // namespace Corvane
