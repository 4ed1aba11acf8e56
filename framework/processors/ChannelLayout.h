#pragma once

namespace Corvane
{
/** How a processor's channels are wired: how many it reads, how many it
    writes, and whether a pair is processed together or each on its own. */
struct ChannelLayout
{
    enum Value
    {
        Mono = 0,
        MonoToDualMono = 1,
        MonoToStereo = 2,
        Stereo = 3,
        DualMono = 4
    };

    static constexpr int count = 5;
};
} // namespace Corvane
