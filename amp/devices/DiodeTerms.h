#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace Corvane
{
namespace detail
{
/** 2^(j/64) for j = 0 .. 63 correctly rounded, the table of junctionExp;
    constant data, so it is there before any static constructor runs. */
struct JunctionExpTable
{
    double v[64];
};

inline constexpr JunctionExpTable junctionExpTable { {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
} };
} // namespace detail

/** exp for the Newton loops of the junction laws, inlined so that a loop with
    several junctions keeps its values in registers and their exponentials
    overlap. For |x| <= 708 it is within 1e-15 of std::exp relatively; outside
    (overflow, results below the normal range, infinities, NaN) it is std::exp.
    The result is multiplied by factor (the bound then holds wherever the
    product is a normal number).
    x = (64 m + j) ln2/64 + r with |r| <= ln2/128, so
    e^x = 2^m 2^(j/64) e^r, e^r by its Taylor polynomial to r^5 (truncation
    below 4e-17). */
inline double junctionExp(double x, double factor = 1.0) noexcept
{
    if (!(std::abs(x) <= 708.0)) [[unlikely]]
        return factor * std::exp(x);
    constexpr double invStep = 92.33248261689366; // 64 / ln2
    // ln2/64 in two parts; the first has 36 significant bits, so its product
    // with the integer n (|n| < 2^17) is exact.
    constexpr double stepHigh = 0x1.62e42fefa0000p-7;
    constexpr double stepLow = 2.572804622327669e-14;
    // Adding 1.5 2^52 rounds to an integer, which lands in the low mantissa bits.
    constexpr double shifter = 0x1.8p52;
    const double shifted = x * invStep + shifter;
    const auto n = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(shifted) - std::bit_cast<std::uint64_t>(shifter));
    const double nd = shifted - shifter;
    const double r = (x - nd * stepHigh) - nd * stepLow;
    const double r2 = r * r;
    const double p = (1.0 + r) + (r2 * (0.5 + r * (1.0 / 6.0)) + (r2 * r2) * ((1.0 / 24.0) + r * (1.0 / 120.0)));
    const std::uint64_t exponent = static_cast<std::uint64_t>(n >> 6) << 52;
    const double scale = std::bit_cast<double>(std::bit_cast<std::uint64_t>(detail::junctionExpTable.v[n & 63]) + exponent);
    // A factor (a saturation current, say) joins the scale, which is ready long
    // before the polynomial, so it costs the chain nothing.
    return (factor * scale) * p;
}

/** junctionExp of two independent arguments at once, in the two lanes of one
    vector register: each lane runs junctionExp's operations, so the values are
    the same. */
inline void junctionExp2(double x0, double x1, double& e0, double& e1) noexcept
{
    if (!(std::abs(x0) <= 708.0) || !(std::abs(x1) <= 708.0)) [[unlikely]]
    {
        e0 = junctionExp(x0);
        e1 = junctionExp(x1);
        return;
    }
    using Doubles = double __attribute__((vector_size(16)));
    using Words = std::uint64_t __attribute__((vector_size(16)));
    constexpr double invStep = 92.33248261689366;
    constexpr double stepHigh = 0x1.62e42fefa0000p-7;
    constexpr double stepLow = 2.572804622327669e-14;
    constexpr double shifter = 0x1.8p52;
    const Doubles x = { x0, x1 };
    const Doubles shifted = x * invStep + shifter;
    const Words n = std::bit_cast<Words>(shifted) - std::bit_cast<std::uint64_t>(shifter);
    const Doubles nd = shifted - shifter;
    const Doubles r = (x - nd * stepHigh) - nd * stepLow;
    const Doubles r2 = r * r;
    const Doubles p = (1.0 + r) + (r2 * (0.5 + r * (1.0 / 6.0)) + (r2 * r2) * ((1.0 / 24.0) + r * (1.0 / 120.0)));
    // (n >> 6) << 52 of the scalar form, with a logical shift SSE2 has.
    const Words exponent = (n & ~std::uint64_t(63)) << 46;
    const Words table = { std::bit_cast<std::uint64_t>(detail::junctionExpTable.v[n[0] & 63]),
                          std::bit_cast<std::uint64_t>(detail::junctionExpTable.v[n[1] & 63]) };
    const Words scaleBits = table + exponent;
    const Doubles e = std::bit_cast<Doubles>(scaleBits) * p;
    e0 = e[0];
    e1 = e[1];
}

/** 64/ln2: junctionExpPair's reduction takes x times it. */
constexpr double junctionExpSteps = 92.33248261689366;

/** factor e^x and factor e^-x, as two junctionExp calls would give them (the
    same bound wherever the results are normal numbers), sharing the range
    reduction and the polynomial's even and odd parts. A caller may hand in
    x junctionExpSteps computed along a shorter path of its own: any value
    within a few ulps of it keeps the bound. */
inline void junctionExpPair(double x, double xSteps, double factor, double& plus, double& minus) noexcept
{
    if (!(std::abs(x) <= 708.0)) [[unlikely]]
    {
        plus = factor * std::exp(x);
        minus = factor * std::exp(-x);
        return;
    }
    constexpr double stepHigh = 0x1.62e42fefa0000p-7;
    constexpr double stepLow = 2.572804622327669e-14;
    constexpr double shifter = 0x1.8p52;
    const double shifted = xSteps + shifter;
    const auto n = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(shifted) - std::bit_cast<std::uint64_t>(shifter));
    const double nd = shifted - shifter;
    const double r = (x - nd * stepHigh) - nd * stepLow;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double even = (1.0 + r2 * 0.5) + r4 * (1.0 / 24.0);
    const double odd = (r + (r * r2) * (1.0 / 6.0)) + (r4 * r) * (1.0 / 120.0);
    auto scaleOf = [](std::int64_t k) {
        const std::uint64_t exponent = static_cast<std::uint64_t>(k >> 6) << 52;
        return std::bit_cast<double>(std::bit_cast<std::uint64_t>(detail::junctionExpTable.v[k & 63]) + exponent);
    };
    plus = (factor * scaleOf(n)) * (even + odd);
    minus = (factor * scaleOf(-n)) * (even - odd);
}

inline void junctionExpPair(double x, double factor, double& plus, double& minus) noexcept
{
    junctionExpPair(x, x * junctionExpSteps, factor, plus, minus);
}

/** e^z and e^-z for |z| <= 1/64 by their even and odd Taylor parts (to z^7;
    truncation below 2.5e-20 relatively): far fewer dependent operations than
    junctionExp, for a Newton loop that carries its exponentials from one
    iterate to the next by the step it took. */
inline void smallExpPair(double z, double& plus, double& minus) noexcept
{
    const double z2 = z * z;
    const double z3 = z * z2;
    const double z4 = z2 * z2;
    const double z5 = z3 * z2;
    const double even = (1.0 + z2 * 0.5) + z4 * ((1.0 / 24.0) + z2 * (1.0 / 720.0));
    const double odd = (z + z3 * (1.0 / 6.0)) + z5 * ((1.0 / 120.0) + z2 * (1.0 / 5040.0));
    plus = even + odd;
    minus = even - odd;
}

/** The diode laws evaluated inline from a model's parameter array: the diode
    models call them, and a circuit's Newton update calls them directly so it makes
    no virtual call for them. Each gives the current from terminal 2 to terminal 1 for u = V2 - V1
    and its derivative by V2 (the one by V1 is its negative). */
struct DiodeTerms
{
    /** Shockley diode {Is, k, g}. */
    static void shockley(const double* p, double u, double& i, double& di) noexcept
    {
        const double e = std::exp(p[1] * u);
        i = p[0] * (e - 1.0) + p[2] * u;
        di = p[0] * p[1] * e + p[2];
    }

    /** Shockley diode {Is, k, g} for a clamp that mostly sits far in reverse:
        where k u < -40 the exponential (below 4.3e-18) is left out. The current is
        then -Is + g u and the slope g, bit for bit what the full law gives
        whenever Is k is below 13 g, as for every clamp here. */
    static void reverseBiasedShockley(const double* p, double u, double& i, double& di) noexcept
    {
        const double ku = p[1] * u;
        const double e = ku < -40.0 ? 0.0 : std::exp(ku);
        i = p[0] * (e - 1.0) + p[2] * u;
        di = p[0] * p[1] * e + p[2];
    }

    /** Symmetric Shockley pair {Is, k, g}: 2 (Is sinh(k u) + g u). */
    static void shockleyPair(const double* p, double u, double& i, double& di) noexcept
    {
        const double e = std::exp(p[1] * u);
        const double r = 1.0 / e;
        const double sinhKu = (e - r) * 0.5;
        const double coshKu = (e + r) * 0.5;
        i = 2.0 * (p[0] * sinhKu + p[2] * u);
        di = 2.0 * (p[0] * p[1] * coshKu + p[2]);
    }

    /** The symmetric Shockley pair with exp(-k u) as a second exponential instead
        of the reciprocal of the first: the two are independent, so a Newton chain
        waits for one exponential rather than an exponential and a division. Equal
        to shockleyPair up to rounding. */
    static void shockleyPairByTwoExps(const double* p, double u, double& i, double& di) noexcept
    {
        const double ku = p[1] * u;
        const double e = junctionExp(ku);
        const double r = junctionExp(-ku);
        // Scaling by 2 and 0.5 is exact, so leaving the halvings out keeps the
        // values and shortens the chain.
        i = p[0] * (e - r) + (2.0 * p[2]) * u;
        di = (p[0] * p[1]) * (e + r) + 2.0 * p[2];
    }

    /** Quadratic soft knee {a, b, c, Vt}. */
    static void quadratic(const double* p, double u, double& i, double& di) noexcept
    {
        const double w = u - p[3];
        if (w > 0.0)
        {
            i = (p[0] * w + p[1]) * w + p[2];
            di = 2.0 * p[0] * w + p[1];
        }
        else
        {
            i = p[2];
            di = 0.0;
        }
    }
};
} // namespace Corvane
