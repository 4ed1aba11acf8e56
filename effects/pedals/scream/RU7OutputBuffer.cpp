#include "effects/pedals/scream/RU7OutputBuffer.h"

#include "effects/pedals/scream/RU7JunctionStart.h"

#include <cmath>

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
}

void RU7OutputBuffer::reset() noexcept
{
    p = 3.86075;
    r = 0.0;
    baseEmitter = previousBaseEmitter = restBaseEmitter;
    capacitorCurrent = 0.0;
}

double RU7OutputBuffer::process(double u) noexcept
{
    const double vC = p - r;
    // The output is linear in the emitter: r = rFixed + loadSlope e.
    const double loadSlope = G6 * Kc * invLoadDenominator;
    const double rFixed = -G6 * (Kc * vC + capacitorCurrent) * invLoadDenominator;
    const double fixedCurrent = Is + GL * rFixed;
    const double emitterConductance = 1.0 / Re2 + GL * loadSlope;

    // As in the input buffer: the extrapolated junction voltage is the closer start.
    double emitter = u - startBaseEmitter(baseEmitter, previousBaseEmitter, restBaseEmitter);
    double delta = 0.0;
    for (int step = 0; step < 100; ++step)
    {
        const double ex = Is * std::exp(k * (u - emitter));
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
        return 0.0;
    }
    previousBaseEmitter = baseEmitter;
    baseEmitter = u - emitter;
    r = rFixed + loadSlope * emitter;
    p = emitter - r * GL / G6;
    capacitorCurrent = Kc * ((p - r) - vC) - capacitorCurrent;
    return r;
}
} // namespace Corvane
