/*
 * Turns component values into the tables that give node voltages from injected currents. The
 * design builds a 6 by 6 node matrix, inverts it and combines columns of the inverse into one row
 * per source. From those rows it derives how a diode current acts on the following sample. When
 * the inversion fails, the response is filled with NaN and the rows are still formed from it, so
 * the failure reaches them too.
 */
#include "effects/pedals/rattus/RattusDistortionLinearPart.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Corvane
{
namespace
{
constexpr double openLoopGain = 1e6;
} // namespace

bool RattusDistortionLinearPart::isDesignedFor(const Values& v) const noexcept
{
    const Values& d = designedFor;
    // Without the flag, all-zero values would match the initial designedFor before anything was
    // inverted.
    return designed && v.feedback == d.feedback && v.filter == d.filter && v.sampleRate == d.sampleRate &&
           v.groundA == d.groundA && v.groundB == d.groundB && v.output == d.output && v.clip == d.clip &&
           v.capacitanceA == d.capacitanceA && v.capacitanceB == d.capacitanceB &&
           v.feedbackCapacitance == d.feedbackCapacitance && v.filterCapacitance == d.filterCapacitance;
}

void RattusDistortionLinearPart::design(const Values& v) noexcept
{
    // Recorded before the inversion is known to succeed, so a singular set of values is not
    // inverted again at every call: it counts as designed and its NaN tables stay until a value
    // changes.
    designedFor = v;
    designed = true;
    // With 4.7e-6 F at 48000 Hz this is 2 * 4.7e-6 * 48000 = 0.4512 S.
    capacitorA = 2.0 * v.capacitanceA * v.sampleRate;
    capacitorB = 2.0 * v.capacitanceB * v.sampleRate;
    capacitorFeedback = 2.0 * v.feedbackCapacitance * v.sampleRate;
    capacitorFilter = 2.0 * v.filterCapacitance * v.sampleRate;

    // The node equations' coefficients of the node voltages (their Jacobian
    // without the diodes): the current sums of every node.
    const double G1 = v.feedback + capacitorFeedback;
    double m[numNodes][2 * numNodes] {};
    // Row k sums the currents flowing into node k, which makes the diagonal negative. With
    // injected currents i the equations read L v + i = 0, so v = -L^-1 i, and that is why the
    // right half below starts as -I.
    m[n][n] = -G1 - v.groundA - v.groundB;
    m[n][A] = v.groundA;
    m[n][B] = v.groundB;
    m[n][o] = G1;
    m[A][n] = v.groundA;
    m[A][A] = -v.groundA - capacitorA;
    m[B][n] = v.groundB;
    m[B][B] = -v.groundB - capacitorB;
    // The op-amp drives o through its output conductance with the gain times (input - n). At 0.01
    // S and a gain of 1e6 that is 10000 A per volt, taken here for n and passed to fillSources()
    // as drive for the input.
    m[o][n] = -v.output * openLoopGain + G1;
    m[o][o] = -v.output - G1 - v.clip;
    m[o][c] = v.clip;
    m[c][o] = v.clip;
    m[c][c] = -v.clip - v.filter;
    m[c][f] = v.filter;
    m[f][c] = v.filter;
    m[f][f] = -v.filter - capacitorFilter;
    // Gauss-Jordan with partial pivoting on [L | -I] leaves [I | -L^-1].
    for (int k = 0; k < numNodes; ++k)
        m[k][numNodes + k] = -1.0;
    for (int col = 0; col < numNodes; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < numNodes; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        // A NaN pivot passes the zero test, because NaN differs from 0.0, so the finite test has
        // to stand beside it.
        if (!(m[pivot][col] != 0.0) || !std::isfinite(m[pivot][col]))
        {
            invalidate();
            fillSources(v.output * openLoopGain);
            return;
        }
        if (pivot != col)
            for (int j = 0; j < 2 * numNodes; ++j)
                std::swap(m[pivot][j], m[col][j]);
        const double inv = 1.0 / m[col][col];
        for (int j = 0; j < 2 * numNodes; ++j)
            m[col][j] *= inv;
        for (int r = 0; r < numNodes; ++r)
        {
            if (r == col || m[r][col] == 0.0)
                continue;
            const double factor = m[r][col];
            for (int j = 0; j < 2 * numNodes; ++j)
                m[r][j] -= factor * m[col][j];
        }
    }
    // Pivoting cannot be relied on to find every NaN, since comparisons with NaN are false, and a
    // later step may overflow. One such entry voids the whole response.
    bool finite = true;
    for (int k = 0; k < numNodes; ++k)
        for (int j = 0; j < numNodes; ++j)
        {
            response[k][j] = m[k][numNodes + j];
            finite = finite && std::isfinite(response[k][j]);
        }
    if (!finite)
        invalidate();
    fillSources(v.output * openLoopGain);
}

void RattusDistortionLinearPart::fillSources(double drive) noexcept
{
    const int passive[4] = {n, A, B, f};
    const int diode[2] = {o, c};
    auto column = [&](int k, int source) {
        switch (source)
        {
            case feedbackHistory: return response[k][o] - response[k][n];
            case groundAHistory: return response[k][A];
            case groundBHistory: return response[k][B];
            case filterHistory: return response[k][f];
            case input: return response[k][o] * drive;
            case swingLimits: return response[k][o];
            default: return response[k][c];
        }
    };
    // Stops at clippingPair: the two rows after it are no columns of the response but are built by
    // onNext() from the history rows, which must be complete by then.
    for (int source = 0; source <= clippingPair; ++source)
    {
        for (int j = 0; j < 4; ++j)
            passiveNodes[source][j] = column(passive[j], source);
        for (int j = 0; j < 2; ++j)
            diodeNodes[source][j] = column(diode[j], source);
    }
    // A current that changes this sample's capacitor voltages by du changes
    // their known parts at the next sample by 2 gC du (trapezoidal rule).
    auto onNext = [&](int from, int into) {
        const double du[4] = {column(o, from) - column(n, from), column(A, from), column(B, from), column(f, from)};
        const double g[4] = {capacitorFeedback, capacitorA, capacitorB, capacitorFilter};
        const int histories[4] = {feedbackHistory, groundAHistory, groundBHistory, filterHistory};
        // The sums below accumulate, and after a redesign these rows still hold the earlier
        // design's values.
        for (int j = 0; j < 4; ++j)
            passiveNodes[into][j] = 0.0;
        diodeNodes[into][0] = diodeNodes[into][1] = 0.0;
        for (int m = 0; m < 4; ++m)
        {
            // With a capacitor current of g u - h, the next known part is 2 g u - h. This sample's
            // h is already fixed, so only 2 g du remains.
            const double known = 2.0 * g[m] * du[m];
            for (int j = 0; j < 4; ++j)
                passiveNodes[into][j] += passiveNodes[histories[m]][j] * known;
            for (int j = 0; j < 2; ++j)
                diodeNodes[into][j] += diodeNodes[histories[m]][j] * known;
        }
    };
    onNext(swingLimits, swingLimitsOnNext);
    onNext(clippingPair, clippingPairOnNext);
}

void RattusDistortionLinearPart::invalidate() noexcept
{
    // NaN survives the sums and products in fillSources(), even a product with a zero drive, so no
    // source row keeps a usable number.
    for (auto& row : response)
        for (double& x : row)
            x = std::numeric_limits<double>::quiet_NaN();
}
} // namespace Corvane
