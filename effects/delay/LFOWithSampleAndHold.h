#pragma once

#include "effects/delay/OscillatorWithSampleAndHold.h"

namespace Corvane
{
/** The sample-and-hold oscillator in its low-frequency role: the delay's flutter source. */
template <typename T>
class LFOWithSampleAndHold : public OscillatorWithSampleAndHold<T>
{
public:
    using OscillatorWithSampleAndHold<T>::OscillatorWithSampleAndHold;
};
} // namespace Corvane
