/*
 * Checks the interpolation of evenly spaced tables: a natural cubic spline between the knots and
 * straight lines beyond them. Inside the table the results are compared with a spline solved
 * independently here; at and beyond the ends, and for a table of two knots, the expected values
 * follow from simple line arithmetic.
 */
#include "amp/stages/TabulatedCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Corvane;

namespace
{
// The curve takes over the arrays it is given, so it gets copies and the vectors remain usable for
// the reference.
std::unique_ptr<double[]> copyOf(const std::vector<double>& v)
{
    std::unique_ptr<double[]> p(new double[v.size()]);
    for (size_t i = 0; i < v.size(); ++i)
        p[i] = v[i];
    return p;
}

// Textbook natural cubic spline: second derivatives from the tridiagonal system
// h*M[i-1] + 4h*M[i] + h*M[i+1] = 6*(y[i+1] - 2y[i] + y[i-1])/h, M[0] = M[n-1] = 0.
double referenceSpline(const std::vector<double>& x, const std::vector<double>& y, double v)
{
    // Needs equally spaced knots, as h is taken from the first pair alone, and v no lower than
    // x[0], as a negative quotient can't be converted to size_t.
    const size_t n = x.size();
    const double h = x[1] - x[0];
    // The defaults b = 1 and a = c = d = 0 turn the first and last rows into M = 0, the natural
    // end condition.
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 0.0), d(n, 0.0), M(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i)
        a[i] = h, b[i] = 4 * h, c[i] = h, d[i] = 6 * (y[i + 1] - 2 * y[i] + y[i - 1]) / h;
    for (size_t i = 1; i < n; ++i)
    {
        const double m = a[i] / b[i - 1];
        b[i] -= m * c[i - 1];
        d[i] -= m * d[i - 1];
    }
    M[n - 1] = d[n - 1] / b[n - 1];
    // The test comes before the decrement, so i runs from n - 2 down to 0 without the unsigned
    // index wrapping inside the loop.
    for (size_t i = n - 1; i-- > 0;)
        M[i] = (d[i] - c[i] * M[i + 1]) / b[i];
    size_t j = std::min(n - 2, size_t((v - x[0]) / h));
    const double A = (x[j + 1] - v) / h, B = (v - x[j]) / h;
    return A * y[j] + B * y[j + 1] + ((A * A * A - A) * M[j] + (B * B * B - B) * M[j + 1]) * h * h / 6;
}
} // namespace

TEST(TabulatedCurve, SplineMatchesATextbookNaturalSplineAndItsKnots)
{
    std::vector<double> x, y;
    for (int i = 0; i <= 40; ++i)
    {
        x.push_back(-2.0 + 0.1 * i);
        y.push_back(std::tanh(3.0 * x.back()) + 0.2 * x.back() * x.back());
    }
    const TabulatedCurve curve(copyOf(x), copyOf(y), int(x.size()));
    for (size_t i = 1; i + 1 < x.size(); ++i)
        EXPECT_NEAR(curve.evaluate(x[i]), y[i], 1e-12) << i;
    // The step is no divisor of the 0.1 spacing, so the samples land at varying places between
    // knots.
    for (double v = -1.99; v < 1.99; v += 0.0137)
        EXPECT_NEAR(curve.evaluate(v), referenceSpline(x, y, v), 1e-12) << v;
}

TEST(TabulatedCurve, EndsFollowTheLinesThroughTheOutermostKnots)
{
    const std::vector<double> x { 0.0, 0.5, 1.0, 1.5 }, y { 1.0, 2.0, 2.5, 2.0 };
    const TabulatedCurve curve(copyOf(x), copyOf(y), 4);
    struct Case
    {
        double v, expected;
    } cases[] = {
        { 0.0, 1.0 }, { -1.0, -1.0 }, { -10.0, -19.0 }, // low line: slope 2 through (0, 1)
        { 1.5, 2.0 }, { 2.0, 1.5 },   { 11.5, -8.0 },   // high line: slope -1 through (1.5, 2)
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(curve.evaluate(c.v), c.expected) << c.v;
}

TEST(TabulatedCurve, TwoKnotsMakeAStraightLine)
{
    // With two knots both second derivatives are zero and the spline is the line itself: slope (9
    // - 5) / (3 - 1) = 2, so -4 gives -5 and 8 gives 19.
    const TabulatedCurve curve(copyOf({ 1.0, 3.0 }), copyOf({ 5.0, 9.0 }), 2);
    for (double v : { -4.0, 1.0, 1.7, 2.0, 3.0, 8.0 })
        EXPECT_DOUBLE_EQ(curve.evaluate(v), 5.0 + 2.0 * (v - 1.0)) << v;
}
