#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// What the JACK library says while the program looks for its devices. Without
// a server, each start would print its failed connection attempts; the
// program says once instead that JACK is not running.
namespace JackMessages
{
// Before the device manager first scans: the JACK library's own messages go
// nowhere. False when the library is not installed.
bool quieten();

// After the scan: one line when the library is there and no JACK server
// answered. The text, or empty when there is nothing to say.
juce::String reportServer(juce::AudioDeviceManager& deviceManager);
} // namespace JackMessages
