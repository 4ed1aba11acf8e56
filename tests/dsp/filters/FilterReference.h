#pragma once

#include <cmath>
#include <complex>
#include <vector>

// Independent references for the filter tests: plain polynomial evaluation, no code
// shared with the designs under test.
namespace FilterReference
{
using Complex = std::complex<double>;

constexpr double pi = 3.14159265358979323846;

template <typename T>
Complex evaluate(const T* c, int order, Complex x)
{
    Complex sum = 0.0;
    for (int k = order; k >= 0; --k)
        sum = sum * x + Complex(static_cast<double>(c[k]), 0.0);
    return sum;
}

/** H(s) = B(s)/A(s), ascending powers of s. */
template <typename T>
Complex analogResponse(const T* den, const T* num, int order, double omega)
{
    const Complex s(0.0, omega);
    return evaluate(num, order, s) / evaluate(den, order, s);
}

/** H(z) with coefficients in ascending powers of z^-1, at w radians per sample. */
template <typename T>
Complex digitalResponse(const T* den, const T* num, int order, double w)
{
    const Complex zInv = std::polar(1.0, -w);
    return evaluate(num, order, zInv) / evaluate(den, order, zInv);
}

/** Condition number of evaluating a digital polynomial on the unit circle: how much a
    relative rounding of every coefficient can move the value, relative to the value. */
template <typename T>
double evaluationCondition(const T* c, int order, double w)
{
    double sumOfMagnitudes = 0.0;
    for (int k = 0; k <= order; ++k)
        sumOfMagnitudes += std::abs(static_cast<double>(c[k]));
    return sumOfMagnitudes / std::abs(evaluate(c, order, std::polar(1.0, -w)));
}

/** The analog frequency that the bilinear transform without prewarping maps to w. */
inline double warpedAnalogFrequency(double w, double fs)
{
    return 2.0 * fs * std::tan(w / 2.0);
}

/** Coefficients, ascending powers, of lead · Π (x − root). */
inline std::vector<double> polynomialFromRoots(const std::vector<Complex>& roots, double lead = 1.0)
{
    std::vector<Complex> c { Complex(lead, 0.0) };
    for (const Complex& r : roots)
    {
        std::vector<Complex> next(c.size() + 1, 0.0);
        for (size_t k = 0; k < c.size(); ++k)
        {
            next[k + 1] += c[k];
            next[k] -= r * c[k];
        }
        c = next;
    }
    std::vector<double> real;
    for (const Complex& v : c)
        real.push_back(v.real());
    return real;
}

/** Largest relative distance between expected roots and their closest unmatched found root. */
inline double worstRootError(std::vector<Complex> expected, std::vector<Complex> found)
{
    double worst = 0.0;
    for (const Complex& e : expected)
    {
        size_t best = 0;
        for (size_t i = 1; i < found.size(); ++i)
            if (std::abs(found[i] - e) < std::abs(found[best] - e))
                best = i;
        worst = std::max(worst, std::abs(found[best] - e) / std::max(1.0, std::abs(e)));
        found.erase(found.begin() + static_cast<long>(best));
    }
    return worst;
}

/** Largest pole magnitude of a digital denominator in ascending powers of z^-1. */
double largestPoleMagnitude(const double* den, int order);
} // namespace FilterReference
