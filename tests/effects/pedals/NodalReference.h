#pragma once

#include <complex>
#include <vector>

namespace Corvane::test
{
/** Small-signal nodal analysis of a linear(ised) circuit at one complex
    frequency s, written from its element list rather than from any solver's
    equations. Node 0 is the driven input (1 V); -1 is ground. */
class NodalReference
{
public:
    using Complex = std::complex<double>;

    NodalReference(int nodes, Complex s) : count(nodes), s(s), matrix(nodes * nodes, 0.0), rhs(nodes, 0.0)
    {
        at(0, 0) = 1.0;
        rhs[0] = 1.0;
    }

    void conductance(int a, int b, double g) { admittance(a, b, g); }
    void capacitor(int a, int b, double c) { admittance(a, b, s * c); }

    /** An op-amp: gain * (plus - minus) behind an output conductance into out. */
    void opAmp(int plus, int minus, int out, double gain, double gOut)
    {
        add(out, plus, -gOut * gain);
        add(out, minus, gOut * gain);
        add(out, out, gOut);
    }

    /** A transconductance: gm * (plus - minus) flowing into node `into`. */
    void transconductance(int plus, int minus, int into, double gm)
    {
        add(into, plus, -gm);
        add(into, minus, gm);
    }

    Complex solve(int node)
    {
        std::vector<Complex> a = matrix;
        std::vector<Complex> b = rhs;
        const int n = count;
        for (int c = 0; c < n; ++c)
        {
            int p = c;
            for (int r = c + 1; r < n; ++r)
                if (std::abs(a[r * n + c]) > std::abs(a[p * n + c]))
                    p = r;
            for (int k = 0; k < n; ++k)
                std::swap(a[c * n + k], a[p * n + k]);
            std::swap(b[c], b[p]);
            for (int r = c + 1; r < n; ++r)
            {
                const Complex f = a[r * n + c] / a[c * n + c];
                for (int k = c; k < n; ++k)
                    a[r * n + k] -= f * a[c * n + k];
                b[r] -= f * b[c];
            }
        }
        std::vector<Complex> x(n);
        for (int r = n - 1; r >= 0; --r)
        {
            Complex sum = b[r];
            for (int k = r + 1; k < n; ++k)
                sum -= a[r * n + k] * x[k];
            x[r] = sum / a[r * n + r];
        }
        return x[node];
    }

private:
    // Rows are "current leaving the node"; row 0 holds the source instead.
    void add(int row, int col, Complex y)
    {
        if (row > 0 && col >= 0)
            at(row, col) += y;
    }

    void admittance(int a, int b, Complex y)
    {
        add(a, a, y);
        add(b, b, y);
        add(a, b, -y);
        add(b, a, -y);
    }

    Complex& at(int r, int c) { return matrix[r * count + c]; }

    int count;
    Complex s;
    std::vector<Complex> matrix;
    std::vector<Complex> rhs;
};

/** The analog frequency that a trapezoidal (bilinear) discretisation at fs maps to hz. */
inline std::complex<double> bilinearPoint(double hz, double fs)
{
    return {0.0, 2.0 * fs * std::tan(3.141592653589793 * hz / fs)};
}
} // namespace Corvane::test
