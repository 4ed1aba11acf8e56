/*
 * Prepares the coefficients and the state that the per-sample solve works with. The coefficients
 * must exist before history is set, since history is scaled by Kc, so the constructor calls
 * updateCoefficients before reset.
 */
#include "effects/pedals/scream/RU7OutputBuffer.h"

namespace Corvane
{
RU7OutputBuffer::RU7OutputBuffer(double fs) noexcept : sampleRate(fs)
{
    updateCoefficients(fs);
    reset();
}

void RU7OutputBuffer::updateCoefficients(double fs) noexcept
{
    sampleRate = fs;
    Kc = 2.0 * fs * C;
    loadDenominator = G6 * GL + Kc * GL + G6 * Kc;
    const double invLoadDenominator = 1.0 / loadDenominator;
    loadSlope = G6 * Kc * invLoadDenominator;
    loadCurrentGain = G6 * invLoadDenominator;
    twoGL = 2.0 * GL;
    emitterConductance = 1.0 / Re2 + GL * loadSlope;
}

void RU7OutputBuffer::setSampleRate(double fs) noexcept
{
    // Both are recovered with the old Kc, before updateCoefficients replaces it; the rebuilt
    // history then stands for the same voltage and current at the new rate.
    const double current = GL * r;
    const double voltage = (history - current) / Kc;
    updateCoefficients(fs);
    history = Kc * voltage + current;
}

void RU7OutputBuffer::reset() noexcept
{
    // At rest the capacitor holds the emitter's 3.86075 V and carries no current.
    r = 0.0;
    history = Kc * 3.86075;
    baseEmitter = previousBaseEmitter = restBaseEmitter;
}
} // namespace Corvane
