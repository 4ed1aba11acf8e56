#include "amp/power/BrelanzaTollanOverdrivePowerAmpReactive.h"

#include "amp/model/FivePointTaper.h"
#include "amp/power/AnalogPolynomial.h"

namespace Corvane
{
namespace
{
using P = AnalogPolynomial;

constexpr double turnsRatio = 25.0;
constexpr double depthCapacitor = 4.7e-9;
constexpr double couplingCapacitor = 1e-6;
constexpr double presenceCapacitor = 1e-7;
constexpr double feedbackNodeResistance = 4679.19;
constexpr double fixedInputResistance = 1e6;

// Phase inverter: the grid drive is A(s) times the difference between the (divided)
// input and the feedback node, whose current gamma times that difference flows into
// the feedback node. Its fixed network is fitted to the inverter's open-loop roots:
// zeros at -0.583192 and 954426 +- 9.95654e6j rad/s, a coupling pole at -6.28879 and two
// high poles that move from -332672 / -1.35136e7 (no series resistance) to
// -130390 / -4.74461e6 (1.06 Mohm), through the inverter's own 98611.23 ohm input.
constexpr double inverterInputResistance = 98611.23;
constexpr double inverterDcGain = 1.911523;
constexpr double couplingZero = 0.583192;
constexpr double couplingPole = 6.28879;
constexpr double rhpZeroReal = 954426.0;
constexpr double rhpZeroImag = 9.95654e6;
// gamma x 4679.19 ohm, placing the presence pole of the open loop at -610.595 rad/s
// with the presence pot at mid travel.
constexpr double feedbackNodeLoopGain = 0.2070756537192918;
// Weight of the feedback node against the divided input, fitted to the closed-loop
// response of the reference amplifier.
constexpr double feedbackWeight = 1.012;

struct HighPoles
{
    double c1, c2, d1, d2;
};

HighPoles highPoles() noexcept
{
    const double r0 = inverterInputResistance;
    const double c1 = r0 * (1.0 / 332672.0 + 1.0 / 1.35136e7);
    const double c2 = r0 / (332672.0 * 1.35136e7);
    const double rRef = 1.06e6;
    const double t = r0 + rRef;
    const double d1 = (t * (1.0 / 130390.0 + 1.0 / 4.74461e6) - c1) / rRef;
    const double d2 = (t / (130390.0 * 4.74461e6) - c2) / rRef;
    return { c1, c2, d1, d2 };
}

/** R in parallel with sL as N/D: (R L s) / (R + L s). */
void parallelRL(double r, double l, P& n, P& d) noexcept
{
    n = P(0.0, r * l);
    d = P(r, l);
}

/** Drops the common factors s of a ratio: a load element at 0 otherwise leaves a pole
    and a zero at DC that no cascade can run. */
void cancelCommonOrigin(P& n, P& d) noexcept
{
    while (n.c[0] == 0.0 && d.c[0] == 0.0 && n.degree > 0 && d.degree > 0)
    {
        for (int k = 0; k < P::capacity - 1; ++k)
        {
            n.c[k] = n.c[k + 1];
            d.c[k] = d.c[k + 1];
        }
        n.c[P::capacity - 1] = d.c[P::capacity - 1] = 0.0;
        --n.degree;
        --d.degree;
    }
}

void store(const P& p, double* out, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        out[k] = k <= p.degree ? p.c[k] : 0.0;
}
} // namespace

float BrelanzaTollanOverdrivePowerAmpReactive::depthTaper(float p) noexcept
{
    static constexpr FivePointTaper taper { { 0.0f, 0.055f, 0.173f, 0.483f, 1.0f } };
    return taper(p);
}

float BrelanzaTollanOverdrivePowerAmpReactive::feedbackTaper(float p) noexcept
{
    static constexpr FivePointTaper taper { { 0.0f, 0.04f, 0.12f, 0.672f, 1.0f } };
    return taper(p);
}

BrelanzaTollanOverdrivePowerAmpReactive::BrelanzaTollanOverdrivePowerAmpReactive(double series, int32 where,
                                                                                 float sampleRate)
    : PowerAmpFilter<double, 10, 18, TDFII, 0>(sampleRate), seriesResistance(series), position(where)
{
    CORVANE_ASSERT(where >= inputToGridDrive && where <= gridDriveToSpeaker);
    for (int i = 0; i < numParameters; ++i)
        parameters[i] = 0.5f;
    for (int i = 0; i < numParameters; ++i)
        onParameterChanging(i, parameters[i], true);
    updateCoefficients();
}

void BrelanzaTollanOverdrivePowerAmpReactive::setLoadRecord(const LoadRecord& record)
{
    load = record;
    updateCoefficients();
}

void BrelanzaTollanOverdrivePowerAmpReactive::updateCoefficients()
{
    const double rPres = 25000.0 * static_cast<double>(1.0f - parameters[presenceParameter]) + 1.0;
    const double rDepth = 400000.0 * static_cast<double>(depthTaper(parameters[depthParameter])) + 1.0;
    const double rFb = 100000.0 * static_cast<double>(feedbackTaper(parameters[feedbackParameter])) + 15000.0;
    const double r3 = load[LoadRecord::R3] * static_cast<double>(parameters[loadMixLoParameter]);
    const double r2 = load[LoadRecord::R2] * static_cast<double>(parameters[loadMixHiParameter]);
    const double rIn = seriesResistance + fixedInputResistance;
    const double g = turnsRatio * load[LoadRecord::RX];

    // Loudspeaker Zspk = Ns / Ds: voice coil, lossy voice-coil inductance, resonance
    // branch R3' || L2 || C1 and the second lossy inductance.
    P n2, d2, n4, d4;
    parallelRL(r2, load[LoadRecord::L1], n2, d2);
    parallelRL(load[LoadRecord::R4], load[LoadRecord::L3], n4, d4);
    const double l2 = load[LoadRecord::L2];
    P n3(0.0, l2 * r3);
    P d3(r3, l2);
    d3.degree = 2;
    d3.c[2] = l2 * load[LoadRecord::C1] * r3;
    const P ds = d2 * d3 * d4;
    const P ns = load[LoadRecord::R1] * ds + n2 * d3 * d4 + n3 * d2 * d4 + n4 * d2 * d3;

    // Loudspeaker node on the secondary: RP / 625 in parallel, Zt = Nt / Dt.
    const double a = load[LoadRecord::RP] / (turnsRatio * turnsRatio);
    const P nt = a * ns;
    const P dt = a * ds + ns;

    // Feedback node: Zp = Zpn / Np (the inverter's resistance || presence branch).
    const double R = feedbackNodeResistance;
    const double C = presenceCapacitor;
    const P zpn(R, R * rPres * C);
    const P np(1.0, C * (R + rPres));

    // Chain up to the feedback node, Zc = Ncp / Dcp: Rfb, Rdepth || 4.7 nF, 1 uF.
    const P depthPole(1.0, rDepth * depthCapacitor);
    const P sCc(0.0, couplingCapacitor);
    const P ncp = rFb * (sCc * depthPole) + rDepth * sCc + depthPole;
    const P dcp = sCc * depthPole;

    // Phase inverter (see the constants above).
    const HighPoles hp = highPoles();
    const double r0 = inverterInputResistance;
    const double x = feedbackNodeLoopGain;
    const double gamma = x / R;
    const double m2 = rhpZeroReal * rhpZeroReal + rhpZeroImag * rhpZeroImag;
    P rhpPair(1.0, -2.0 * rhpZeroReal / m2);
    rhpPair.degree = 2;
    rhpPair.c[2] = 1.0 / m2;
    P dh(r0 + rIn, hp.c1 + hp.d1 * rIn);
    dh.degree = 2;
    dh.c[2] = hp.c2 + hp.d2 * rIn;
    const double a0 = inverterDcGain * (1.0 + x) / feedbackWeight;
    const double ka = a0 * (r0 + rIn);
    const double alpha = feedbackWeight * r0 / (r0 + rIn);

    P num, den;
    if (position == gridDriveToSpeaker)
    {
        // g (Zt || (Zc + Zp)): the chain loads the loudspeaker node.
        const P nz = ncp * np + zpn * dcp;
        const P dz = dcp * np;
        num = g * (nt * nz);
        den = nt * dz + nz * dt;
    }
    else if (position == inputToGridDrive)
    {
        // Nodal solution of the feedback node and the loudspeaker node:
        // H0 = alpha A Sigma / (Sigma + gamma (Yt + Yc) + g A Yc), Sigma = Yc Yt + Y Yt + Y Yc.
        const P nc = P(1.0, 1.0 / couplingZero) * rhpPair;
        const P dc(1.0, 1.0 / couplingPole);
        const P sigma = dcp * dt * zpn + np * dt * ncp + np * dcp * nt;
        num = (alpha * ka) * (nc * sigma);
        den = sigma * dc * dh + gamma * (zpn * (dt * ncp + dcp * nt) * dc * dh) + (g * ka) * (nc * dcp * zpn * nt);
    }
    else
    {
        // The whole loop to the loudspeaker with the inverter's coupling capacitor and the
        // chain's 1 uF shorted: H1 = alpha (g A (Y + Yc) + gamma Yc) / (Sigma + gamma (Yt + Yc) + g A Yc).
        const P nc = (couplingPole / couplingZero) * rhpPair;
        const P ncp1 = P(rFb + rDepth, rFb * rDepth * depthCapacitor);
        const P dcp1 = depthPole;
        const P sigma = dcp1 * dt * zpn + np * dt * ncp1 + np * dcp1 * nt;
        num = (alpha * g * ka) * (nc * (np * ncp1 + dcp1 * zpn) * nt) + (alpha * gamma) * (dcp1 * zpn * nt * dh);
        den = sigma * dh + gamma * (zpn * (dt * ncp1 + dcp1 * nt) * dh) + (g * ka) * (nc * dcp1 * zpn * nt);
    }
    cancelCommonOrigin(num, den);
    store(num, analogNumerator, order + 1);
    store(den, analogDenominator, order + 1);
    updateDigitalCoefficients();
}
} // namespace Corvane
