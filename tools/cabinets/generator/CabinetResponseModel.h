#pragma once

#include "tools/cabinets/generator/CabinetDesign.h"

#include <vector>

namespace Corvane::generator
{
// Synthesises the impulse response of a microphone in front of a
// loudspeaker cabinet: cone resonance and break-up, the box's resonance,
// beaming (a low-pass that falls with the distance from the centre and the
// microphone's angle), proximity bass that fades with distance, a floor
// reflection that grows with distance, and the microphone's own colour.
class CabinetResponseModel
{
public:
    // ring, angle, z and w are grid indices; the response has design.length
    // samples at design.sampleRate, not yet normalised.
    static std::vector<double> gridResponse(const CabinetDesign& design, int ring, int angle, int z, int w);

    // The cabinet's filter response: a gentle band limit the whole grid goes
    // through.
    static std::vector<double> filterResponse(const CabinetDesign& design);
};
} // namespace Corvane::generator
