#include "effects/pedals/scream/RU7OutputBuffer.h"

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
}

void RU7OutputBuffer::reset() noexcept
{
    p = 3.86075;
    r = 0.0;
    capacitorCurrent = 0.0;
}

double RU7OutputBuffer::process(double u) noexcept
{
    const double vC = p - r;
    const double loadSlope = G6 * Kc / loadDenominator;
    auto outputOf = [&](double emitter) { return G6 * (Kc * (emitter - vC) - capacitorCurrent) / loadDenominator; };

    double emitter = ((-0.001114 * u + 0.01836) * u + 0.8893) * u - 0.4114;
    double delta = 0.0;
    for (int step = 0; step < 100; ++step)
    {
        const double ex = Is * std::exp(k * (u - emitter));
        const double f = (ex - Is) - emitter / Re2 - GL * outputOf(emitter);
        const double slope = -k * ex - 1.0 / Re2 - GL * loadSlope;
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
    r = outputOf(emitter);
    p = emitter - r * GL / G6;
    capacitorCurrent = Kc * ((p - r) - vC) - capacitorCurrent;
    return r;
}
} // namespace Corvane
