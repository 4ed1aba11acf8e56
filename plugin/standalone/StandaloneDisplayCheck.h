#pragma once

namespace Corvane
{

// Stops the standalone program before JUCE starts where no X display can be
// opened: JUCE's window system would crash there instead of saying why.
class StandaloneDisplayCheck
{
public:
    StandaloneDisplayCheck();

    static bool isDisplayReachable();
};

} // namespace Corvane
