#pragma once

#include <vector>

namespace Corvane::generator
{
// Encodes mono 32-bit float WAV files, so that decoded samples equal the
// generated ones exactly.
class WavWriter
{
public:
    static std::vector<unsigned char> encodeMonoFloat(const std::vector<float>& samples, int sampleRate);
};
} // namespace Corvane::generator
