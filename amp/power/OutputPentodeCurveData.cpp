/*
 * Expands short rows of measured points into dense curves of grid current, screen current and
 * plate voltage over the grid drive, separately for each side of the push-pull pair. Each row
 * table is fitted with a monotone cubic and sampled every 0.1 V from its first drive. The first
 * request for any curve builds all six, and they stay in place until the program ends. The tables
 * handed out are therefore plain pointers into that storage, which callers must not free.
 */
#include "amp/power/OutputPentodeCurveData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvane
{
namespace
{
struct Row
{
    double drive, value;
};

// Plate voltage (V) of each side at selected grid drives (V).
const Row plateA[] = {
    { -208, 440.0 }, { -150, 440.0 }, { -120, 440.0 }, { -100, 439.9987 }, { -90, 439.9918 }, { -80, 439.9487 },
    { -70, 439.6782 }, { -60, 438.0126 }, { -55, 435.1328 }, { -50, 428.3279 }, { -45, 413.0017 }, { -40, 381.4705 },
    { -38, 363.3776 }, { -36, 341.5543 }, { -34, 315.6477 }, { -32, 285.5318 }, { -30, 251.4178 }, { -28, 214.0590 },
    { -26, 175.0834 }, { -24, 137.3538 }, { -22, 104.6554 }, { -20, 79.7274 }, { -18, 62.4040 }, { -16, 50.6718 },
    { -14, 42.5549 }, { -12, 36.7208 }, { -10, 32.3615 }, { -8, 28.9911 }, { -6, 26.3100 }, { -4, 24.1262 },
    { -2, 22.3127 }, { 0, 20.7823 }, { 5, 18.9825 }, { 10, 17.7243 }, { 20, 15.8234 }, { 30, 14.4137 },
    { 40, 13.3104 }, { 50, 12.4166 }, { 60, 11.6740 }, { 70, 11.0452 }, { 79, 10.5553 }, { 84, 10.30897 },
};
// The end drives have to agree with the point count in the header: 3061 points make 3060 steps of
// 0.1 V, or 306 V, from -227 to 79. Drives must rise strictly, since each gap is a divisor.
const Row plateB[] = {
    { -227, 440.0 }, { -208, 440.0 }, { -150, 440.0 }, { -120, 439.9998 }, { -100, 439.9947 }, { -90, 439.9718 },
    { -80, 439.8513 }, { -70, 439.2196 }, { -60, 435.9831 }, { -55, 431.0504 }, { -50, 420.5394 }, { -45, 399.3188 },
    { -40, 361.9504 }, { -38, 342.0326 }, { -36, 318.8086 }, { -34, 292.1875 }, { -32, 262.2917 }, { -30, 229.5578 },
    { -28, 194.8984 }, { -26, 159.9228 }, { -24, 127.0559 }, { -22, 99.0327 }, { -20, 77.4858 }, { -18, 62.0557 },
    { -16, 51.2317 }, { -14, 43.5206 }, { -12, 37.8581 }, { -10, 33.5627 }, { -8, 30.2064 }, { -6, 27.5159 },
    { -4, 25.3120 }, { -2, 23.4738 }, { 0, 21.9174 }, { 5, 20.0164 }, { 10, 18.6346 }, { 20, 16.5309 },
    { 30, 14.9732 }, { 40, 13.7609 }, { 50, 12.7850 }, { 60, 11.9793 }, { 70, 11.3012 }, { 79, 10.77573 },
};
// Screen and grid currents (A).
const Row screenA[] = { { -208, 0 }, { -41.2, 0 }, { -36, 0.00369114 }, { 0, 0.156562 }, { 84, 0.433991 } };
const Row screenB[] = { { -227, 0 }, { -43.4, 0 }, { -36, 0.00576579 }, { 0, 0.152037 }, { 79, 0.431748 } };
const Row gridA[] = { { -1.8, 0 }, { -1.7, 3.2e-18 }, { 0, 1.49931e-7 }, { 10, 0.00217349 }, { 84, 0.022212 } };
const Row gridB[] = { { -2.1, 0 }, { -2.0, 1.2e-18 }, { 0, 2.90206e-7 }, { 10, 0.0020292 }, { 79, 0.0187275 } };

/** Fritsch-Carlson monotone cubic through the rows, sampled at n drives rising from the
    first row by repeated addition of 0.1 V (as a sweep would step them). */
struct Curve
{
    std::vector<double> x, y;

    template <size_t R>
    Curve(const Row (&rows)[R], int n)
    {
        double h[R], d[R], m[R];
        for (size_t i = 0; i + 1 < R; ++i)
        {
            h[i] = rows[i + 1].drive - rows[i].drive;
            d[i] = (rows[i + 1].value - rows[i].value) / h[i];
        }
        m[0] = d[0];
        m[R - 1] = d[R - 2];
        for (size_t i = 1; i + 1 < R; ++i)
        {
            // A flat segment or a turning point gets slope 0, which keeps the 440 V rows level and
            // stops the cubic from overshooting.
            if (d[i - 1] * d[i] <= 0.0)
                m[i] = 0.0;
            else
            {
                // Weighted harmonic mean, which leans towards the flatter side. For screenA at -36
                // V, slopes 0.00071 and 0.00425 over gaps 5.2 and 36 get weights 77.2 and 46.4 and
                // give about 0.00103.
                const double w1 = 2.0 * h[i] + h[i - 1];
                const double w2 = h[i] + 2.0 * h[i - 1];
                m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
            }
        }
        x.resize(n);
        y.resize(n);
        double v = rows[0].drive;
        size_t k = 0;
        for (int i = 0; i < n; ++i, v += 0.1)
        {
            // v only rises, so k never steps back. The bound holds k on the last segment, where
            // row k + 1 still exists.
            while (k + 2 < R && v > rows[k + 1].drive)
                ++k;
            // Repeated addition can leave v slightly past the last row; the clamp then yields that
            // row's value instead of extrapolating.
            const double t = std::clamp((v - rows[k].drive) / h[k], 0.0, 1.0);
            const double t2 = t * t;
            const double t3 = t2 * t;
            y[i] = (2 * t3 - 3 * t2 + 1) * rows[k].value + (t3 - 2 * t2 + t) * h[k] * m[k]
                 + (-2 * t3 + 3 * t2) * rows[k + 1].value + (t3 - t2) * h[k] * m[k + 1];
            x[i] = v;
        }
    }

    OutputPentodeCurveData::Table table() const noexcept { return { x.data(), y.data(), static_cast<int>(x.size()) }; }
};

const Curve& curve(int which, int side)
{
    // The first index is the caller's which: 0 grid, 1 screen, 2 plate. Initialisation runs once
    // even with several threads, but that first call allocates and fills every table.
    static const Curve curves[3][2] = {
        { Curve(gridA, OutputPentodeCurveData::gridPoints[0]), Curve(gridB, OutputPentodeCurveData::gridPoints[1]) },
        { Curve(screenA, OutputPentodeCurveData::curvePoints[0]), Curve(screenB, OutputPentodeCurveData::curvePoints[1]) },
        { Curve(plateA, OutputPentodeCurveData::curvePoints[0]), Curve(plateB, OutputPentodeCurveData::curvePoints[1]) },
    };
    return curves[which][side];
}
} // namespace

OutputPentodeCurveData::Table OutputPentodeCurveData::gridCurrent(int side) noexcept { return curve(0, side).table(); }
OutputPentodeCurveData::Table OutputPentodeCurveData::screenCurrent(int side) noexcept { return curve(1, side).table(); }
OutputPentodeCurveData::Table OutputPentodeCurveData::plateVoltage(int side) noexcept { return curve(2, side).table(); }
} // namespace Corvane
