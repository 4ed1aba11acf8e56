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

// The phase inverter as a linear three-port: the power-amplifier input (through Rin),
// the feedback node F and the grid drive V. The presence branch and the feedback chain
// hang on F from outside, so the inverter itself is a handful of polynomials over one
// determinant (ascending powers of s). With V open and the input shorted:
//   V = (forward Vin + feedbackToDrive I_F) / determinant,
//   V_F = feedbackImpedance I_F / determinant,
// and the cofactor forwardPresence makes the forward gain with an admittance Y on F
// read (forward + Y forwardPresence) / (determinant + Y feedbackImpedance). With V held
// by the output-stage drive, F sees bothShorted / driveShorted and the drive reaches F
// as driveToFeedback / driveShorted (the small path that vanishes at DC).
// The values give the inverter's open-loop roots (zeros -0.583192, -582.054,
// 954426 +- 9.95654e6j rad/s; poles -6.28879, -610.595, -130390, -4.74461e6 with the
// presence pot at mid travel), their move to -2136.62 / -2586.34 with the pot at 1 ohm,
// and the roots the loop closes to through the chain and the loudspeaker.
namespace inverter
{
constexpr double forward[4] = { 0.16269273879150128, 0.27897483775893567, -5.2662533754183962e-09,
                                2.9308667498020914e-15 };
constexpr double forwardPresence[4] = { 707.20033496945689, 1305.3793825071282, -2.56163818520716e-05,
                                        1.1268783041096054e-11 };
constexpr double determinant[4] = { 1.0, 0.15906854756466574, 1.2185506328885718e-06, 2.5570693325266851e-13 };
constexpr double feedbackImpedance[4] = { 3400.8037797420911, 616.18994394404467, 0.0052884560605052366,
                                          1.0129497388516588e-09 };
constexpr double feedbackToDrive[4] = { -6586.8117383859835, -15136.179432002113, -0.0027515284992858714,
                                        5.5021069169193423e-10 };
constexpr double driveShorted[4] = { 1.0, 0.21881619359676566, 1.8227438130610484e-06, 7.9243626680516933e-14 };
constexpr double driveToFeedback[4] = { 0.0, -0.0062463560330863642, -7.3248477418605721e-11, 3.3431619223008675e-22 };
constexpr double bothShorted[4] = { 3434.9902481720674, 900.67842889780218, 0.0081373557381512057,
                                    4.529273181097261e-10 };

// The values above hold for the amplifier's 1.06 Mohm. Rin loads the inverter's own
// 98611.23 ohm input: the determinant moves by Rin times this per ohm (placing the two
// high open-loop poles at -332672 / -1.35136e7 rad/s with Rin shorted), and the port
// impedances scale with the input divider, so the DC gain stays 1.911523 times it.
constexpr double determinantPerOhm[4] = { 8.6310228496576893e-07, 1.372929320712985e-07, 1.1320677283243152e-12,
                                          2.4402177373144049e-19 };
constexpr double referenceRin = 1.06e6;
constexpr double inputResistance = 98611.23;

AnalogPolynomial poly(const double (&c)[4], double scale = 1.0) noexcept
{
    AnalogPolynomial p;
    p.degree = 3;
    for (int k = 0; k < 4; ++k)
        p.c[k] = scale * c[k];
    return p;
}
} // namespace inverter

// The lumped inverter of the eighth-order design: the grid drive is A(s) times the
// difference between the (divided) input and the feedback node, whose current gamma
// times that difference flows into the feedback node. Its coupling capacitor is left
// out with the chain's 1 uF, so the feedback acts down to DC. Without those two
// capacitors the three-port above does not apply; the lumped values below are set to
// the whole amplifier's own response.
constexpr double inverterInputResistance = 98611.23;
constexpr double inverterDcGain = 1.911523;
constexpr double couplingZero = 0.583192;
constexpr double couplingPole = 6.28879;
constexpr double rhpZeroReal = 954426.0;
constexpr double rhpZeroImag = 9.95654e6;
// gamma x 4679.19 ohm.
constexpr double feedbackNodeLoopGain = 0.213847;
// Weight of the feedback node against the divided input.
constexpr double feedbackWeight = 1.012;
// The two high poles of A(s) at 1.06 Mohm: the lower one near the open loop's, the
// upper one where the whole amplifier's treble needs it.
constexpr double lowerHighPole = 130414.3;
constexpr double upperHighPole = 2.570461e7;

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
    const double d1 = (t * (1.0 / lowerHighPole + 1.0 / upperHighPole) - c1) / rRef;
    const double d2 = (t / (lowerHighPole * upperHighPole) - c2) / rRef;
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

    // Chain up to the feedback node, Zc = Ncp / Dcp: Rfb, Rdepth || 4.7 nF, 1 uF.
    const P depthPole(1.0, rDepth * depthCapacitor);
    const P sCc(0.0, couplingCapacitor);
    const P ncp = rFb * (sCc * depthPole) + rDepth * sCc + depthPole;
    const P dcp = sCc * depthPole;

    // Presence branch on the feedback node, Yp = ypn / ypd.
    const double C = presenceCapacitor;
    const P ypn(0.0, C);
    const P ypd(1.0, rPres * C);

    P num, den;
    if (position == inputToGridDrive)
    {
        // Yx = Yp + 1 / (Zc + Zt) loads F and beta = g Zt / (Zc + Zt) feeds the drive back:
        // H0 = (forward + Yx forwardPresence) / (det + Yx feedbackImpedance - beta feedbackToDrive),
        // cleared by ypd (Zc + Zt), with Zc + Zt = wn / wd.
        const P wn = ncp * dt + nt * dcp;
        const P wd = dcp * dt;
        const P yxn = ypn * wn + wd * ypd;
        const double rho = (inverter::inputResistance + rIn) / (inverter::inputResistance + inverter::referenceRin);
        const P det = inverter::poly(inverter::determinant)
                      + (rIn - inverter::referenceRin) * inverter::poly(inverter::determinantPerOhm);
        const P base = ypd * wn;
        num = inverter::poly(inverter::forward) * base + inverter::poly(inverter::forwardPresence) * yxn;
        den = det * base + inverter::poly(inverter::feedbackImpedance, rho) * yxn
              + (-g) * (inverter::poly(inverter::feedbackToDrive, rho) * (ypd * (nt * dcp)));
    }
    else if (position == gridDriveToSpeaker)
    {
        // The drive holds V: F sees bothShorted / driveShorted in parallel with the presence
        // branch, fed by the small path driveToFeedback / driveShorted and, through the
        // chain, by the loudspeaker node.
        const P wn = ncp * dt + nt * dcp;
        const P wd = dcp * dt;
        const P q = inverter::poly(inverter::bothShorted);
        const P nvv = inverter::poly(inverter::driveShorted);
        const P nfv = inverter::poly(inverter::driveToFeedback);
        num = nt * (g * (ncp * (nvv * ypd)) + g * (q * (ncp * ypn + dcp * ypd)) + dcp * (nfv * ypd));
        den = nvv * (ypd * wn) + q * (ypn * wn + wd * ypd);
    }
    else
    {
        // The whole loop to the loudspeaker with the inverter's coupling capacitor and the
        // chain's 1 uF shorted: H1 = alpha (g A (Y + Yc) + gamma Yc) / (Sigma + gamma (Yt + Yc) + g A Yc),
        // with the feedback node's impedance Zp = Zpn / Np (4679.19 ohm || presence branch).
        const double R = feedbackNodeResistance;
        const P zpn(R, R * rPres * C);
        const P np(1.0, C * (R + rPres));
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
