#pragma once

namespace Corvane
{
/** The output pentodes' curve tables over the grid drive in 0.1 V steps, built from the
    reference tube's measured rows by monotone cubic interpolation. */
class OutputPentodeCurveData
{
public:
    struct Table
    {
        const double* drives;
        const double* values;
        int points;
    };

    /** side 0 (A) or 1 (B). */
    static Table gridCurrent(int side) noexcept;
    static Table screenCurrent(int side) noexcept;
    static Table plateVoltage(int side) noexcept;

    static constexpr int gridPoints[2] = { 859, 812 };
    static constexpr int curvePoints[2] = { 2921, 3061 };
};
} // namespace Corvane
