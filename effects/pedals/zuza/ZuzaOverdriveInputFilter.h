#pragma once

#include "dsp/filters/IIRFilter.h"

namespace Corvane
{
/** The fixed first-order input high-pass of a "Zuza" channel (about 15.8 Hz). */
class ZuzaOverdriveInputFilter : public IIRFilter<double, 1, TDFII, 0>
{
public:
    ZuzaOverdriveInputFilter(double resistance, float sampleRate);

    /** The first-order section y = b0 x + s, s' = b1 x - a1 y as processing runs it now, with
        its state, for a block loop that runs several such filters side by side. */
    struct Section
    {
        double b0, b1, a1, state, initialState;
    };

    Section takeSection() noexcept;
    void keepState(double s) noexcept { structure.state[0] = s; }

private:
    double resistance;
};
} // namespace Corvane
