#pragma once

#include "core/misc/IntTypes.h"

#include <vector>

namespace Corvane
{
// Synthesises a velvet-noise room tail: one pulse of +1 or -1 in every
// interval of the pulse spacing, its place and sign drawn from two seeded
// Mersenne Twisters, normalised and shaped by an exponential decay. The same
// settings give the same response sample for sample.
class VelvetNoiseSequence
{
public:
    // decay is the envelope's time constant as a fraction of the length; 0
    // or less leaves the pulse train flat. Settings that give no whole pulse
    // interval (a density of 0 or less, a length shorter than one spacing, a
    // length that is not finite) give a short silent response instead.
    static std::vector<float> generate(float sampleRate, int32 pulsesPerSecond, float lengthMs, float decay, uint32 seed);

    // Samples of the response, 0 when the settings give none.
    static int64 lengthInSamples(float sampleRate, float lengthMs);
    // Samples between interval starts.
    static double pulseSpacing(float sampleRate, int32 pulsesPerSecond);
};
} // namespace Corvane
