#pragma once

// The serial number of the next request JUCE's connection to the X server
// will send: the difference over a stretch is the number of requests made
// meanwhile. 0 while JUCE has no display open.
namespace Corvane::test
{
unsigned long nextJuceXRequest();
} // namespace Corvane::test
