#include "effects/pedals/scream/RU7InputBuffer.h"

namespace Corvane
{
RU7InputBuffer::RU7InputBuffer(double fs) noexcept : sampleRate(fs)
{
    setSampleRate(fs);
}

void RU7InputBuffer::setSampleRate(double fs) noexcept
{
    sampleRate = fs;
    Kin = 2.0 * fs * Cin;
    Kout = 2.0 * fs * Cout;
    baseDenominator = Kin * Gb + Gs * Gb + Kin * Gs;
    invOutputSum = 1.0 / (Kout + Gout);
    baseGain = Kin * Gs / baseDenominator;
    baseCurrentGain = Gs / baseDenominator;
    baseOffset = Gb * Vbias * (Gs + Kin) / baseDenominator;
    mGain = Rs * (Gs + Gb);
    mOffset = Rs * Gb * Vbias;
    outputSlope = Kout * invOutputSum;
    oOffset = Gout * Vbias * invOutputSum;
    emitterConductance = Ge + Gout * outputSlope;
}

void RU7InputBuffer::reset() noexcept
{
    m = 4.5;
    e = 3.86075;
    previousInput = 0.0;
    o = 4.5;
    baseEmitter = previousBaseEmitter = restBaseEmitter;
    inputCapacitorCurrent = 0.0;
    outputCapacitorCurrent = 0.0;
}
} // namespace Corvane
