#pragma once

namespace Corvane
{
/** Parameters of the triode plate-current law; c1 is the amplification factor. */
struct TriodePlateRecord
{
    double c1;
    double c2;
    double c3; // V
    double c4;
    double c5; // V
};

/** Parameters of the quadratic-to-linear grid-current law. */
struct TriodeGridRecord
{
    double a;  // A/V^2
    double b;  // A/V
    double c;  // A
    double Vt; // knee voltage (V)
};
} // namespace Corvane
