/*
 * Solves one preamp sub-circuit of ten nodes, one sample at a time, by Newton's method. Each
 * iteration sums the currents leaving every node, estimates the Jacobian by perturbing one node
 * voltage at a time, and subtracts the solution of the resulting linear system. Capacitors follow
 * the trapezoidal rule, so the last voltages, the last inputs and one current per capacitor are
 * carried between samples. The circuit itself comes from the template argument, which supplies the
 * element list and the supply positions.
 */
#pragma once

#include "amp/devices/CorvaneTriodePlateCurrentModelV2.h"
#include "amp/devices/QuadraticToLinearTriodeGridCurrentModel.h"
#include "amp/devices/TubeModelSets.h"
#include "amp/preamp/PreampCircuitElement.h"

#include <cmath>
#include <vector>

// A deliberately plain solver of one preamplifier sub-circuit, for checking the fast one:
// scalar, Kirchhoff's law summed element by element, a finite-difference Jacobian, dense
// Gaussian elimination with partial pivoting, and iteration to a tight tolerance.
template <typename Template>
class ReferenceSubCircuit
{
public:
    // Starts at the given operating point with zero input, bleed and capacitor currents, which is
    // a steady state when the operating point belongs to zero input.
    ReferenceSubCircuit(const double* values, const double* operatingPoint, double sampleRate)
        : fs(sampleRate),
          plate(Corvane::TubeModelSets::lanePlateRecord),
          grid(Corvane::TubeModelSets::gridRecord),
          history(Template::numCapacitors, 0.0)
    {
        for (int p = 0; p < Template::numComponents; ++p)
            value[p] = values[p];
        for (int n = 0; n < 10; ++n)
            previous[n] = operatingPoint[n];
    }

    /** One sample with the given first-triode grid and bleed voltages; returns the iterations. */
    int step(double in, double bleed)
    {
        // Newton starts from the previous sample's solution, which is close when the input moves
        // little between samples.
        double v[10];
        for (int n = 0; n < 10; ++n)
            v[n] = previous[n];
        int iterations = 0;
        for (; iterations < 60; ++iterations)
        {
            double F[10], J[10][10];
            residual(v, in, bleed, F);
            for (int m = 0; m < 10; ++m)
            {
                // The perturbation grows with the voltage so that it isn't lost in rounding: about
                // 1e-6 V at a node near 0 V and about 3e-4 V at one near 300 V.
                const double h = 1e-6 * (1.0 + std::abs(v[m]));
                double up[10], down[10], Fu[10], Fd[10];
                for (int n = 0; n < 10; ++n)
                    up[n] = down[n] = v[n];
                up[m] += h, down[m] -= h;
                residual(up, in, bleed, Fu);
                residual(down, in, bleed, Fd);
                // Perturbing node m fills column m: how the current sum of every node n responds
                // to that one voltage.
                for (int n = 0; n < 10; ++n)
                    J[n][m] = (Fu[n] - Fd[n]) / (2 * h);
            }
            double d[10];
            solveDense(J, F, d);
            double largest = 0.0;
            for (int n = 0; n < 10; ++n)
            {
                v[n] -= d[n];
                largest = std::max(largest, std::abs(d[n]));
            }
            if (largest < 1e-11)
                break;
        }
        // The currents must be updated before previous, previousIn and previousBleed are
        // overwritten, because capacitorCurrent takes the voltage change from them. h counts
        // capacitors in element order, as residual does.
        int h = 0;
        for (const Corvane::PreampCircuitElement& e : Template::elements)
            if (e.capacitor)
            {
                history[h] = capacitorCurrent(e, h, v, in, bleed);
                ++h;
            }
        for (int n = 0; n < 10; ++n)
            previous[n] = v[n];
        previousIn = in;
        previousBleed = bleed;
        // Leaving by break skips the loop's increment, so convergence on the first pass returns 1.
        // A result of 61 means the limit of 60 passes was reached without convergence.
        return iterations + 1;
    }

    double node(int n) const { return previous[n]; }

private:
    // Indices below 10 are unknown node voltages. Higher codes are potentials known in advance,
    // and a code not listed here reads as 0 V.
    double terminal(int t, const double* v, double in, double bleed) const
    {
        if (t < 10)
            return v[t];
        switch (t)
        {
            case Corvane::kPreampInput: return in;
            case Corvane::kPreampSupply1: return value[Template::supply1];
            case Corvane::kPreampSupply2: return value[Template::supply2];
            case Corvane::kPreampBleed: return bleed;
            default: return 0.0;
        }
    }

    // Trapezoidal rule: the new current is 2*C*fs times the change in voltage, minus the previous
    // current. For 4.7e-10 F at 192 kHz the factor is about 1.8e-4 S.
    double capacitorCurrent(const Corvane::PreampCircuitElement& e, int h, const double* v, double in, double bleed) const
    {
        const double g = 2.0 * value[e.position] * double(float(fs));
        const double now = terminal(e.a, v, in, bleed) - terminal(e.b, v, in, bleed);
        const double before = terminal(e.a, previous, previousIn, previousBleed) - terminal(e.b, previous, previousIn, previousBleed);
        return g * (now - before) - history[h];
    }

    // Sum of the currents leaving each node.
    void residual(const double* v, double in, double bleed, double* F) const
    {
        for (int n = 0; n < 10; ++n)
            F[n] = 0.0;
        int h = 0;
        for (const Corvane::PreampCircuitElement& e : Template::elements)
        {
            double i;
            if (e.capacitor)
                i = capacitorCurrent(e, h++, v, in, bleed);
            else
            {
                const double R = value[e.position];
                // Above 1e8 ohm a resistor is left out altogether, the same cutoff the fast
                // solver's component test expects.
                const double G = R > 1e8 ? 0.0 : 1.0 / R;
                i = G * (terminal(e.a, v, in, bleed) - terminal(e.b, v, in, bleed));
            }
            // Only the ten nodes have a balance to fulfil; current into an input, a supply or
            // ground is dropped.
            if (e.a < 10)
                F[e.a] += i;
            if (e.b < 10)
                F[e.b] -= i;
        }
        // First triode: the input drives the grid, node 1 is the cathode and node 0 the plate. Its
        // grid current comes from the input, so it appears only where it enters the cathode.
        const double Ip1 = plate.current(in, v[1], v[0]);
        const double Ig1 = grid.current(in, v[1]);
        F[0] += Ip1;
        F[1] -= Ip1 + Ig1;
        // Second triode: the grid is node 5, a solved node, so its grid current is also counted as
        // leaving there.
        const double Ip2 = plate.current(v[5], v[7], v[6]);
        const double Ig2 = grid.current(v[5], v[7]);
        F[5] += Ig2;
        F[6] += Ip2;
        F[7] -= Ip2 + Ig2;
    }

    static void solveDense(double J[10][10], double* F, double* x)
    {
        // Elimination works on a copy with F as an eleventh column, leaving the caller's matrix
        // and residual intact.
        double A[10][11];
        for (int r = 0; r < 10; ++r)
        {
            for (int c = 0; c < 10; ++c)
                A[r][c] = J[r][c];
            A[r][10] = F[r];
        }
        for (int c = 0; c < 10; ++c)
        {
            // Taking the largest remaining entry of the column as pivot keeps the factors f at
            // magnitude 1 or less, which limits rounding growth.
            int pivot = c;
            for (int r = c + 1; r < 10; ++r)
                if (std::abs(A[r][c]) > std::abs(A[pivot][c]))
                    pivot = r;
            for (int k = 0; k < 11; ++k)
                std::swap(A[c][k], A[pivot][k]);
            for (int r = c + 1; r < 10; ++r)
            {
                const double f = A[r][c] / A[c][c];
                for (int k = c; k < 11; ++k)
                    A[r][k] -= f * A[c][k];
            }
        }
        for (int r = 9; r >= 0; --r)
        {
            double s = A[r][10];
            for (int k = r + 1; k < 10; ++k)
                s -= A[r][k] * x[k];
            x[r] = s / A[r][r];
        }
    }

    double fs;
    // Raw values indexed by component position: ohms, farads or volts, not converted to
    // conductances.
    double value[Template::numComponents];
    Corvane::CorvaneTriodePlateCurrentModelV2 plate;
    Corvane::QuadraticToLinearTriodeGridCurrentModel grid;
    double previous[10];
    double previousIn = 0.0;
    double previousBleed = 0.0;
    // Current of each capacitor at the last sample, in the order the capacitors appear in the
    // element list.
    std::vector<double> history;
};
