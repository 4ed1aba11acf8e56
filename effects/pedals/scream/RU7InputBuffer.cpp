#include "effects/pedals/scream/RU7InputBuffer.h"

namespace Corvane
{
RU7InputBuffer::RU7InputBuffer(double fs) noexcept : sampleRate(fs)
{
    updateCoefficients(fs);
    reset();
}

void RU7InputBuffer::updateCoefficients(double fs) noexcept
{
    sampleRate = fs;
    Kin = 2.0 * fs * Cin;
    Kout = 2.0 * fs * Cout;
    // The input capacitor's current Kin (x - m) - inputHistory flows through Rs
    // and Rb, with m = Rs ((Gs + Gb) b - Gb Vbias).
    const double mGain = Rs * (Gs + Gb);
    const double mOffset = Rs * Gb * Vbias;
    const double baseDenominator = 1.0 / (Gb + Kin * mGain);
    baseInputGain = Kin * baseDenominator;
    baseHistoryGain = baseDenominator;
    baseOffset = (Kin * mOffset + Gb * Vbias) * baseDenominator;
    invOutputSum = 1.0 / (Kout + Gout);
    outputSlope = Kout * invOutputSum;
    oOffset = Gout * Vbias * invOutputSum;
    fixedCurrentOffset = Is + Gout * (oOffset - Vbias);
    fixedCurrentGain = Gout * invOutputSum;
    emitterConductance = Ge + Gout * outputSlope;
    twoGb = 2.0 * Gb;
    twoGbBias = twoGb * Vbias;
    twoGout = 2.0 * Gout;
    twoGoutBias = twoGout * Vbias;
}

void RU7InputBuffer::setSampleRate(double fs) noexcept
{
    const double b = baseEmitter + e;
    const double o = oOffset - invOutputSum * outputHistory + outputSlope * e;
    const double inputCurrent = Gb * (b - Vbias);
    const double outputCurrent = Gout * (o - Vbias);
    const double inputVoltage = (inputHistory - inputCurrent) / Kin;
    const double outputVoltage = (outputHistory - outputCurrent) / Kout;
    updateCoefficients(fs);
    inputHistory = Kin * inputVoltage + inputCurrent;
    outputHistory = Kout * outputVoltage + outputCurrent;
}

void RU7InputBuffer::reset() noexcept
{
    // At rest the input capacitor holds -4.5 V, the output one e - 4.5 V, and
    // neither carries current.
    e = 3.86075;
    baseEmitter = previousBaseEmitter = restBaseEmitter;
    inputHistory = Kin * -4.5;
    outputHistory = Kout * (e - 4.5);
}
} // namespace Corvane
