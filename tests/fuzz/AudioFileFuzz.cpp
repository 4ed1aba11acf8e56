#include "core/audio/AudioFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes, read as a WAV or AIFF image with and without a frame range, must
// give a result code and finite samples inside the announced block, never a
// crash or a read out of bounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    for (unsigned start : { 0u, 3u })
    {
        Corvane::AudioFile file;
        const int result = file.loadFromMemory(bytes, static_cast<unsigned>(size), start, start == 0 ? 0u : 64u, 0);
        if (result > 0)
            std::abort();
        if (result != 0)
            continue;
        for (int c = 0; c < file.getNumChannels(); ++c)
            if (const float* samples = file.getChannelData(static_cast<unsigned>(c), false))
                for (int k = 0; k < file.getNumSamples(); ++k)
                    if (! std::isfinite(samples[k]))
                        std::abort();
        if (file.getSampleRate() <= 0)
            std::abort();
    }
    return 0;
}
