#pragma once

/** The looper's fader law: position 0..1 to -90..+12 dB, 0 dB at 0.75. */
float levelToDecibels(float position);
float levelToGain(float position);

/** A fader position any caller may hand in, made usable: clamped to 0..1,
    a NaN becomes the default position 0.75. */
float sanitiseLevel(float position);
