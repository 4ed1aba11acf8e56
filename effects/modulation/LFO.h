#pragma once

#include "effects/modulation/Oscillator.h"

namespace Corvane
{
/** Low-frequency oscillator: an oscillator whose sine starts at its lowest
    point, so a modulation begins at offset - amplitude. */
template <typename T>
class LFO : public Oscillator<T>
{
public:
    LFO(int32 waveformCode = Oscillator<T>::Sine, double hz = 1.0, float rate = 44100.0f, double amplitudeValue = 1.0,
        double offsetValue = 0.0)
        : Oscillator<T>(waveformCode, hz, rate, amplitudeValue, offsetValue)
    {
        this->startPhases[Oscillator<T>::Sine] = 0.75;
        Oscillator<T>::reset();
    }
};
} // namespace Corvane
