#pragma once

namespace Corvane
{
/** What a processor outputs: its own work, its input, silence, silence while it
    warms up on the real input, or its input plus its ringing tail. */
struct ProcessingMode
{
    enum Value
    {
        Process = 10,
        Bypass = 11,
        Mute = 12,
        MutedWarmUp = 13,
        TailOut = 14
    };
};
} // namespace Corvane
