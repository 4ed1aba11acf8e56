// The JUCE modules every target above the signal-processing layers includes,
// parsed once per build into a precompiled header instead of once per source
// file: most of a user-interface source's compile time went into them.
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_cryptography/juce_cryptography.h>
#include <juce_dsp/juce_dsp.h>
