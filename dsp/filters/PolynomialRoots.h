#pragma once

#include "dsp/filters/RootSearchRandom.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace Corvane
{

namespace PolynomialRootsDetail
{
template <typename T>
T squaredMagnitude(std::complex<T> z) noexcept
{
    return z.real() * z.real() + z.imag() * z.imag();
}

template <typename T>
std::complex<T> randomRestartPoint(RootSearchRandom& random) noexcept
{
    const T r = static_cast<T>(random.next());
    return { T(2) * r / T(RootSearchRandom::maximum) - T(1), T(0) };
}
} // namespace PolynomialRootsDetail

/** Finds the roots of c[0] + c[1]·z + … + c[degree]·z^degree by Laguerre's method with
    deflation. The lower coefficients are overwritten; c[effective degree] is kept.

    Writes one root per effective degree: the roots at 0 first, then the roots in the order
    they were found (a complex pair as x, conj x), then the closed-form last one or two.
    Returns the effective degree, or −1 when the step budget of degree × 1000 ran out, in
    which case the roots not yet found are not written. */
template <typename T>
std::int32_t findPolynomialRoots(T* c, std::int32_t degree, std::complex<T>* roots, RootSearchRandom& random) noexcept
{
    using Complex = std::complex<T>;
    using PolynomialRootsDetail::squaredMagnitude;

    int top = degree;
    while (top > 0 && c[top] == T(0))
        --top;

    int e = 0;
    int written = 0;
    while (e < top && c[e] == T(0))
    {
        roots[written++] = Complex(T(0), T(0));
        ++e;
    }

    const T initialTolerance = T(5.960464477539062e-14);
    long budget = static_cast<long>(degree) * 1000;

    while (top - e > 2)
    {
        Complex x(T(0), T(0));
        int steps = 0;
        T tolerance = initialTolerance;
        const T m = static_cast<T>(top - e);
        const T l = m - T(1);
        const T bound = std::abs(c[e]) / std::abs(c[top]) + T(1);

        const auto restart = [&]
        {
            x = PolynomialRootsDetail::randomRestartPoint<T>(random);
            steps = 0;
            tolerance = initialTolerance;
        };

        for (;;)
        {
            Complex p(c[top], T(0));
            Complex dp(T(0), T(0));
            Complex halfDdp(T(0), T(0));
            const Complex shifted(x.real() * (T(1) + tolerance), x.imag());
            Complex pShifted(c[top], T(0));
            for (int k = top - 1; k >= e; --k)
            {
                halfDdp = halfDdp * x + dp;
                dp = dp * x + p;
                p = p * x + c[k];
                pShifted = pShifted * shifted + c[k];
            }

            // Converged once the residual is no larger than what a relative nudge of x makes.
            if (squaredMagnitude(p) <= squaredMagnitude(pShifted - p))
                break;

            if (budget <= 0)
                return -1;
            if (steps >= 1000)
            {
                restart();
                continue;
            }

            const Complex ddp = T(2) * halfDdp;
            const Complex h = l * (l * dp * dp - m * p * ddp);
            const T hm = std::abs(h);
            T si = std::sqrt(std::max(T(0), (hm - h.real()) / T(2)));
            if (h.imag() < T(0))
                si = -si;
            Complex s(std::sqrt(std::max(T(0), (hm + h.real()) / T(2))), si);
            if ((dp * std::conj(s)).real() < T(0))
                s = -s;
            const Complex d = dp + s;

            --budget;
            if (squaredMagnitude(d) <= T(0))
            {
                restart();
                continue;
            }

            x = x - m * p / d;
            tolerance *= T(1.4142135);
            if (squaredMagnitude(x) > T(4) * bound * bound)
                restart();
            else
                ++steps;
        }

        const T re = x.real();
        const T im = x.imag();
        if (im * im <= tolerance * std::sqrt(tolerance) * re * re)
        {
            roots[written++] = Complex(re, T(0));
            for (int k = top; k > e; --k)
                c[k - 1] = c[k - 1] + re * c[k];
            e += 1;
        }
        else
        {
            roots[written++] = Complex(re, im);
            roots[written++] = Complex(re, -im);
            const T p1 = T(-2) * re;
            const T p0 = re * re + im * im;
            for (int k = top - 1; k >= e + 2; --k)
                c[k] = c[k] - p1 * c[k + 1] - (k + 2 <= top ? p0 * c[k + 2] : T(0));
            e += 2;
        }
    }

    if (top - e == 1)
    {
        roots[written++] = Complex(-c[e] / c[top], T(0));
    }
    else if (top - e == 2)
    {
        const T a = c[top];
        const T b = c[top - 1];
        const T c0 = c[e];
        const T disc = b * b - T(4) * a * c0;
        const T k = T(-0.5) / a;
        if (disc >= T(0))
        {
            const T root = std::sqrt(disc);
            roots[written++] = Complex((b - root) * k, T(0));
            roots[written++] = Complex((b + root) * k, T(0));
        }
        else
        {
            const T root = std::sqrt(-disc);
            roots[written++] = Complex(b * k, k * root);
            roots[written++] = Complex(b * k, -k * root);
        }
    }

    return top;
}

} // namespace Corvane
