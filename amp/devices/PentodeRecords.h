#pragma once

namespace Corvane
{
/** Koren pentode plate-law parameters. Kg2 is carried for the screen law's sake. */
struct KorenPentodePlateRecord
{
    double mu;
    double Ex;
    double Kg1;
    double Kg2;
    double Kp;
    double Kvb;
    double Vct; // grid offset (V)
};

/** Koren screen-current parameters. */
struct KorenPentodeScreenRecord
{
    double mu;
    double Ex;
    double Kg2;
};

/** Soft-plus control-grid current parameters. */
struct ZoelzerPentodeGridRecord
{
    double Gg; // gain
    double Cg; // sharpness (1/V)
    double xi; // exponent
    double Ig0; // offset current (A)
};
} // namespace Corvane
