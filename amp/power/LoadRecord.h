#pragma once

namespace Corvane
{
/** The loudspeaker's electrical model and the output pentodes' plate resistance and
    transconductance, in the order of the cabinet files' keys "R0" .. "L3" (SI units). */
struct LoadRecord
{
    enum Index { R0, R1, R2, R3, R4, RP, RX, C1, L1, L2, L3, numValues };

    double values[numValues];

    double operator[](int i) const noexcept { return values[i]; }

    /** The amplifier's and the application's default loudspeaker. */
    static constexpr LoadRecord defaultRecord() noexcept
    {
        return { { 32.0, 4.1, 117.5, 117.5, 1e-12, 14382.0, 0.0105, 0.0002, 0.000135, 0.0135, 1.0 } };
    }

    /** A record from a cabinet file is only used when every value is a finite,
        non-negative element value and the output tubes have a plate resistance and a
        transconductance; anything else would give the power amplifier no sound or NaNs. */
    bool isUsable() const noexcept
    {
        for (double v : values)
            if (!(v >= 0.0 && v <= 1e9))
                return false;
        return values[RP] > 0.0 && values[RX] > 0.0;
    }
};
} // namespace Corvane
