#pragma once

namespace Corvane
{
/** A polynomial in s of degree below 16, coefficients in ascending powers: the
    arithmetic that turns the power stage's impedances into one transfer function. */
struct AnalogPolynomial
{
    static constexpr int capacity = 16;

    double c[capacity] = {};
    int degree = 0;

    AnalogPolynomial() = default;
    AnalogPolynomial(double c0) noexcept { c[0] = c0; }
    AnalogPolynomial(double c0, double c1) noexcept : degree(1)
    {
        c[0] = c0;
        c[1] = c1;
    }

    friend AnalogPolynomial operator+(const AnalogPolynomial& a, const AnalogPolynomial& b) noexcept
    {
        AnalogPolynomial r;
        r.degree = a.degree > b.degree ? a.degree : b.degree;
        for (int k = 0; k <= r.degree; ++k)
            r.c[k] = a.c[k] + b.c[k];
        return r;
    }

    friend AnalogPolynomial operator*(const AnalogPolynomial& a, const AnalogPolynomial& b) noexcept
    {
        AnalogPolynomial r;
        r.degree = a.degree + b.degree;
        for (int i = 0; i <= a.degree; ++i)
            for (int j = 0; j <= b.degree; ++j)
                r.c[i + j] += a.c[i] * b.c[j];
        return r;
    }

    friend AnalogPolynomial operator*(double k, const AnalogPolynomial& a) noexcept
    {
        AnalogPolynomial r = a;
        for (int i = 0; i <= r.degree; ++i)
            r.c[i] *= k;
        return r;
    }
};
} // namespace Corvane
