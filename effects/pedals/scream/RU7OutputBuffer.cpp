#include "effects/pedals/scream/RU7OutputBuffer.h"

namespace Corvane
{
RU7OutputBuffer::RU7OutputBuffer(double fs) noexcept : sampleRate(fs)
{
    setSampleRate(fs);
}

void RU7OutputBuffer::setSampleRate(double fs) noexcept
{
    sampleRate = fs;
    Kc = 2.0 * fs * C;
    loadDenominator = G6 * GL + Kc * GL + G6 * Kc;
    invLoadDenominator = 1.0 / loadDenominator;
    loadSlope = G6 * Kc * invLoadDenominator;
    loadCurrentGain = G6 * invLoadDenominator;
    loadRatio = GL / G6;
    emitterConductance = 1.0 / Re2 + GL * loadSlope;
}

void RU7OutputBuffer::reset() noexcept
{
    p = 3.86075;
    r = 0.0;
    baseEmitter = previousBaseEmitter = restBaseEmitter;
    capacitorCurrent = 0.0;
}
} // namespace Corvane
