#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
/** The metronome's two click sounds, synthesised once at first use as 16-bit
    mono 44100 Hz RIFF/WAVE images of 4411 frames (8866 bytes): a bright
    accent for the first beat of a bar and a softer, lower normal click. */
class ClickSounds
{
public:
    static constexpr int numFrames = 4411;
    static constexpr int sampleRate = 44100;
    static constexpr int imageSize = 44 + 2 * numFrames;

    static const uint8* getAccentImage();
    static const uint8* getNormalImage();

    /** The click's samples before quantisation: a decaying sine with a short
        raised-cosine onset, ending in silence. */
    static double synthesise(int frame, double frequency, double amplitude);

    static constexpr double accentFrequency = 1760.0;
    static constexpr double accentAmplitude = 0.9;
    static constexpr double normalFrequency = 1320.0;
    static constexpr double normalAmplitude = 0.6;
};
} // namespace Corvane
