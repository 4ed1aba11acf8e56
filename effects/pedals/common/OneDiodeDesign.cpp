/*
 * Reduces a circuit to its linear answers to the sources and to the law's current, which leaves
 * the law's control voltage as the one unknown. design() adds the capacitors to the nodal matrix,
 * solves it once for all right-hand sides together, and reorders the nodes so that the output
 * comes first. It then projects the solution onto the control and capacitor voltages. Node
 * voltages follow as v = open q + response g, q being the input and the capacitor sources.
 */
#include "effects/pedals/common/OneDiodeDesign.h"

#include <cmath>
#include <utility>

namespace Corvane
{
namespace
{
constexpr int N = OneDiodeDesign::nodes;
constexpr int K = OneDiodeDesign::sources;

// Solves L X = R in place for the first n rows by Gauss-Jordan elimination with partial
// pivoting; L is overwritten. False when a pivot is zero or not finite.
bool solveInPlace(double (&L)[N][N], double (&R)[N][K + 1], int n) noexcept
{
    for (int col = 0; col < n; ++col)
    {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::abs(L[row][col]) > std::abs(L[pivot][col]))
                pivot = row;
        if (!(std::abs(L[pivot][col]) > 0.0) || !std::isfinite(L[pivot][col]))
            return false;
        // Swapping rows reorders equations, not unknowns, so row i of the result still belongs to
        // node i; R must follow L to keep each equation whole.
        std::swap(L[pivot], L[col]);
        std::swap(R[pivot], R[col]);
        const double inv = 1.0 / L[col][col];
        for (int row = 0; row < n; ++row)
        {
            if (row == col || L[row][col] == 0.0)
                continue;
            const double f = L[row][col] * inv;
            // Starting at col is enough: earlier passes have cleared the pivot row to the left of
            // it.
            for (int k = col; k < n; ++k)
                L[row][k] -= f * L[col][k];
            for (int k = 0; k <= K; ++k)
                R[row][k] -= f * R[col][k];
        }
    }
    for (int row = 0; row < n; ++row)
    {
        const double inv = 1.0 / L[row][row];
        for (int k = 0; k <= K; ++k)
            R[row][k] *= inv;
    }
    return true;
}
} // namespace

bool OneDiodeDesign::design(const OneDiodeCircuit& c, OneDiodeDesign& d) noexcept
{
    // The sums below build on the default values, and a failure leaves nothing of an earlier
    // design behind.
    d = OneDiodeDesign {};
    const int n = c.nodes;

    // Capacitor current gC u - w, u = p.v + cin vin, leaves terminal a and enters b.
    double L[N][N] = {};
    // Column 0 is the input, column 1 + j the source of capacitor j, and column K the law's
    // current.
    double R[N][K + 1] = {};
    double p[capacitors][N] = {};
    double cin[capacitors] = {};
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
            L[i][j] = c.linear[i][j];
        R[i][0] = c.fromInput[i];
        R[i][K] = c.lawRows[i];
    }
    for (int j = 0; j < c.capacitors; ++j)
    {
        const auto& cap = c.capacitor[j];
        double rho[N] = {};
        for (const auto& [terminal, sign] : {std::pair {cap.a, 1.0}, std::pair {cap.b, -1.0}})
        {
            if (terminal >= 0)
            {
                p[j][terminal] += sign;
                rho[terminal] -= sign;
            }
            else if (terminal == OneDiodeCircuit::input)
                cin[j] += sign;
        }
        // A capacitor of conductance 3 from node 0 to ground has p = 1 and rho = -1 there: L[0][0]
        // falls by 3 and its source column gets +1, since w flows into terminal a.
        for (int row = 0; row < n; ++row)
        {
            for (int col = 0; col < n; ++col)
                L[row][col] += cap.conductance * rho[row] * p[j][col];
            R[row][0] += cap.conductance * cin[j] * rho[row];
            R[row][1 + j] = -rho[row];
        }
        d.companion[j] = cap.conductance;
        d.capacitorInput[j] = cin[j];
    }
    if (!solveInPlace(L, R, n))
        return false;

    // Here node 0 is the circuit's output node and the other way round.
    for (int e = 0; e < N; ++e)
        d.circuitNode[e] = e >= n ? -1 : e == 0 ? c.outputNode : e == c.outputNode ? 0 : e;
    // With three nodes and outputNode = 2 the map reads 2, 1, 0, then -1. From here e counts in
    // the design's order and i in the circuit's.
    for (int e = 0; e < n; ++e)
    {
        const int i = d.circuitNode[e];
        // The signs flip because the residual L v + R = 0 gives v = -(L^-1 R).
        for (int k = 0; k < K; ++k)
            d.open[e][k] = -R[i][k];
        d.response[e] = -R[i][K];
        d.control[e] = c.lawControl[i];
        for (int j = 0; j < c.capacitors; ++j)
            d.capacitorNodes[j][e] = p[j][i];
    }
    // Gives the scalar equation y = openControl q + controlResponse g(y), and each capacitor
    // voltage in the same form.
    for (int e = 0; e < n; ++e)
    {
        for (int k = 0; k < K; ++k)
            d.openControl[k] += d.control[e] * d.open[e][k];
        d.controlResponse += d.control[e] * d.response[e];
        d.largestResponse = std::max(d.largestResponse, std::abs(d.response[e]));
        for (int j = 0; j < c.capacitors; ++j)
        {
            for (int k = 0; k < K; ++k)
                d.capacitorOpen[j][k] += d.capacitorNodes[j][e] * d.open[e][k];
            d.capacitorResponse[j] += d.capacitorNodes[j][e] * d.response[e];
        }
    }
    // A capacitor tied to the input also sees it directly, besides through the nodes.
    for (int j = 0; j < c.capacitors; ++j)
        d.capacitorOpen[j][0] += d.capacitorInput[j];
    d.law = c.law;
    d.outputScale = c.outputScale;

    bool finite = std::isfinite(d.controlResponse) && std::isfinite(d.largestResponse);
    for (int e = 0; e < N; ++e)
        for (int k = 0; k < K; ++k)
            finite = finite && std::isfinite(d.open[e][k]);
    for (int j = 0; j < capacitors; ++j)
        for (int k = 0; k < K; ++k)
            finite = finite && std::isfinite(d.capacitorOpen[j][k]);
    // Stored as well as returned, since OneDiodeBlockDesign::of hands on the design without the
    // result.
    d.valid = finite;
    return finite;
}
} // namespace Corvane
