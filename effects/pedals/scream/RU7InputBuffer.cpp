#include "effects/pedals/scream/RU7InputBuffer.h"

#include "effects/pedals/scream/RU7JunctionStart.h"

#include <cmath>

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

double RU7InputBuffer::process(double x) noexcept
{
    const double vCin = previousInput - m;
    const double b = (Kin * Gs * (x - vCin) - Gs * inputCapacitorCurrent + Gb * Vbias * (Gs + Kin)) / baseDenominator;
    const double mNew = Rs * ((Gs + Gb) * b - Gb * Vbias);
    const double vCout = e - o;
    // The output node is linear in the emitter: o = oFixed + outputSlope e.
    const double outputSlope = Kout * invOutputSum;
    const double oFixed = (Gout * Vbias - Kout * vCout - outputCapacitorCurrent) * invOutputSum;
    const double fixedCurrent = Is + Gout * (oFixed - Vbias);
    const double emitterConductance = Ge + Gout * outputSlope;

    // The junction voltage moves little and smoothly from one sample to the
    // next, so its extrapolation is a closer start than the static fit.
    double emitter = b - startBaseEmitter(baseEmitter, previousBaseEmitter, restBaseEmitter);
    double delta = 0.0;
    for (int step = 0; step < 100; ++step)
    {
        const double ex = Is * std::exp(k * (b - emitter));
        const double f = ex - fixedCurrent - emitterConductance * emitter;
        const double slope = -k * ex - emitterConductance;
        delta = f / slope;
        emitter -= delta;
        if (std::abs(delta) <= 1e-6)
            break;
    }
    if (!std::isfinite(delta) || !std::isfinite(emitter))
    {
        reset();
        return 4.5;
    }
    const double oNew = oFixed + outputSlope * emitter;
    inputCapacitorCurrent = Kin * ((x - mNew) - vCin) - inputCapacitorCurrent;
    outputCapacitorCurrent = Kout * ((emitter - oNew) - vCout) - outputCapacitorCurrent;
    previousInput = x;
    m = mNew;
    e = emitter;
    o = oNew;
    previousBaseEmitter = baseEmitter;
    baseEmitter = b - emitter;
    return oNew;
}
} // namespace Corvane
