#include "effects/pedals/scream/RU7InputBuffer.h"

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
}

void RU7InputBuffer::reset() noexcept
{
    m = 4.5;
    e = 3.86075;
    previousInput = 0.0;
    o = 4.5;
    inputCapacitorCurrent = 0.0;
    outputCapacitorCurrent = 0.0;
}

double RU7InputBuffer::process(double x) noexcept
{
    const double vCin = previousInput - m;
    const double b = (Kin * Gs * (x - vCin) - Gs * inputCapacitorCurrent + Gb * Vbias * (Gs + Kin)) / baseDenominator;
    const double mNew = Rs * ((Gs + Gb) * b - Gb * Vbias);
    const double vCout = e - o;
    const double outputSlope = Kout / (Kout + Gout);
    auto outputOf = [&](double emitter) {
        return (Kout * (emitter - vCout) - outputCapacitorCurrent + Gout * Vbias) / (Kout + Gout);
    };

    double emitter = ((-0.001072 * b + 0.01882) * b + 0.8821) * b - 0.3925;
    double delta = 0.0;
    for (int step = 0; step < 100; ++step)
    {
        const double ex = Is * std::exp(k * (b - emitter));
        const double f = (ex - Is) - Ge * emitter - Gout * (outputOf(emitter) - Vbias);
        const double slope = -k * ex - Ge - Gout * outputSlope;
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
    const double oNew = outputOf(emitter);
    inputCapacitorCurrent = Kin * ((x - mNew) - vCin) - inputCapacitorCurrent;
    outputCapacitorCurrent = Kout * ((emitter - oNew) - vCout) - outputCapacitorCurrent;
    previousInput = x;
    m = mNew;
    e = emitter;
    o = oNew;
    return oNew;
}
} // namespace Corvane
