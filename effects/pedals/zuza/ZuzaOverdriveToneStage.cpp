#include "effects/pedals/zuza/ZuzaOverdriveToneStage.h"

#include "effects/pedals/common/NewtonSolve.h"
#include "effects/pedals/zuza/ZuzaOverdriveDiodes.h"

namespace Corvane
{
namespace
{
constexpr NewtonSettings settings {1e-4, true, 199};
enum { A, B, C, D, E };
} // namespace

ZuzaOverdriveToneStage::ZuzaOverdriveToneStage(double fs) noexcept
    : diodePair(&ZuzaOverdriveDiodes::nullPair()), sampleRate(fs)
{
}

void ZuzaOverdriveToneStage::reset() noexcept
{
    for (int k = 0; k < 5; ++k)
        previous[k] = beforePrevious[k] = 0.0;
    historyTone = historyPresence = 0.0;
}

double ZuzaOverdriveToneStage::process(double vin) noexcept
{
    const double Ga = seriesConductance;
    const double Gb = toneUpperConductance;
    const double Gc = toneLowerConductance;
    const double Gd = wiperConductance;
    const double Ge = presenceConductance;
    const double Gf = loadConductance;
    const double gCa = 2.0 * toneCapacitance * sampleRate;
    const double gCb = 2.0 * presenceCapacitance * sampleRate;
    const double uA = previous[C];
    const double uB = previous[E];
    const AntiparallelDiodesCurrentModel& pair = *diodePair.get();

    double x[5];
    for (int k = 0; k < 5; ++k)
        x[k] = 2.0 * previous[k] - beforePrevious[k];

    const bool solved = newtonSolve(x, settings, [&](const double (&v)[5], SmallLinearSystem<5>& s) {
        double iS, dSg, dSa;
        pair.evaluateSymmetric(0.0, v[A], iS, dSg, dSa);
        const double iCa = gCa * (v[C] - uA) - historyTone;
        const double iCb = gCb * (v[E] - uB) - historyPresence;
        for (auto& row : s.a)
            for (double& e : row)
                e = 0.0;

        s.b[A] = Ga * (vin - v[A]) - iS - Gb * (v[A] - v[B]);
        s.a[A][A] = -Ga - dSa - Gb;
        s.a[A][B] = Gb;

        s.b[B] = Gb * (v[A] - v[B]) - Gc * (v[B] - v[C]) - Gd * (v[B] - v[D]);
        s.a[B][A] = Gb;
        s.a[B][B] = -Gb - Gc - Gd;
        s.a[B][C] = Gc;
        s.a[B][D] = Gd;

        s.b[C] = Gc * (v[B] - v[C]) - iCa;
        s.a[C][B] = Gc;
        s.a[C][C] = -Gc - gCa;

        s.b[D] = Gd * (v[B] - v[D]) - Ge * (v[D] - v[E]) - Gf * v[D];
        s.a[D][B] = Gd;
        s.a[D][D] = -Gd - Ge - Gf;
        s.a[D][E] = Ge;

        s.b[E] = Ge * (v[D] - v[E]) - iCb;
        s.a[E][D] = Ge;
        s.a[E][E] = -Ge - gCb;
    });

    if (!solved)
    {
        reset();
        return 0.0;
    }
    historyTone = gCa * (x[C] - uA) - historyTone;
    historyPresence = gCb * (x[E] - uB) - historyPresence;
    for (int k = 0; k < 5; ++k)
    {
        beforePrevious[k] = previous[k];
        previous[k] = x[k];
    }
    return x[D] * outputGain;
}
} // namespace Corvane
