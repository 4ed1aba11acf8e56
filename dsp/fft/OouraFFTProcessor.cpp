#include "dsp/fft/OouraFFTProcessor.h"

#include "core/memory/AlignedMemory.h"

#include <cassert>
#include <cmath>
#include <emmintrin.h>
#include <numbers>

namespace Corvane
{

namespace
{
using Vec = __m128d; // one complex value {re, im}

inline Vec load(const double* p) noexcept { return _mm_load_pd(p); }
inline void store(double* p, Vec v) noexcept { _mm_store_pd(p, v); }
inline Vec add(Vec a, Vec b) noexcept { return _mm_add_pd(a, b); }
inline Vec sub(Vec a, Vec b) noexcept { return _mm_sub_pd(a, b); }
inline Vec swapParts(Vec v) noexcept { return _mm_shuffle_pd(v, v, 1); }

// (re, im) * i = (-im, re)
inline Vec timesI(Vec v) noexcept { return _mm_xor_pd(swapParts(v), _mm_set_pd(0.0, -0.0)); }
// (re, im) * -i = (im, -re)
inline Vec timesMinusI(Vec v) noexcept { return _mm_xor_pd(swapParts(v), _mm_set_pd(-0.0, 0.0)); }

// w is stored as {re, re, -im, im} so that a product costs one shuffle.
inline Vec times(Vec a, const double* w) noexcept
{
    return _mm_add_pd(_mm_mul_pd(a, load(w)), _mm_mul_pd(swapParts(a), load(w + 2)));
}

inline Vec timesConjugate(Vec a, const double* w) noexcept
{
    return _mm_sub_pd(_mm_mul_pd(a, load(w)), _mm_mul_pd(swapParts(a), load(w + 2)));
}

int log2Of(std::uint64_t n) noexcept
{
    int bits = 0;
    while ((std::uint64_t { 1 } << bits) < n)
        ++bits;
    return bits;
}

// Radix-4 stage lengths: 4^(s+1), times 2 when an odd power of two leaves a radix-2 stage.
inline std::uint64_t stageLength(int stage, bool hasRadix2) noexcept
{
    return (std::uint64_t { 4 } << (2 * stage)) << (hasRadix2 ? 1 : 0);
}

template <typename T>
struct SplitSink
{
    T* real;
    T* imaginary;
    std::uint64_t half;

    void edges(double first, double last) const noexcept
    {
        real[0] = static_cast<T>(first);
        imaginary[0] = 0;
        real[half] = static_cast<T>(last);
        imaginary[half] = 0;
    }
    void put(std::uint64_t k, double re, double im) const noexcept
    {
        real[k] = static_cast<T>(re);
        imaginary[k] = static_cast<T>(im);
    }
};

// The package layout: the sine sums, i.e. the negated imaginary parts.
template <typename T>
struct InterleavedSink
{
    T* out;
    std::uint64_t half;

    void edges(double first, double last) const noexcept
    {
        out[0] = static_cast<T>(first);
        out[1] = 0;
        out[2 * half] = static_cast<T>(last);
        out[2 * half + 1] = 0;
    }
    void put(std::uint64_t k, double re, double im) const noexcept
    {
        out[2 * k] = static_cast<T>(re);
        out[2 * k + 1] = static_cast<T>(-im);
    }
};

template <typename T>
struct SplitSource
{
    const T* real;
    const T* imaginary;
    std::uint64_t half;

    double first() const noexcept { return real[0]; }
    double last() const noexcept { return real[half]; }
    double re(std::uint64_t k) const noexcept { return real[k]; }
    double im(std::uint64_t k) const noexcept { return imaginary[k]; }
};

struct InterleavedSource
{
    const double* in;
    std::uint64_t half;

    double first() const noexcept { return in[0]; }
    double last() const noexcept { return in[2 * half]; }
    double re(std::uint64_t k) const noexcept { return in[2 * k]; }
    double im(std::uint64_t k) const noexcept { return -in[2 * k + 1]; }
};
} // namespace

OouraFFTProcessor::OouraFFTProcessor(std::uint64_t n)
{
    setSize(n);
}

OouraFFTProcessor::OouraFFTProcessor(const OouraFFTProcessor& other)
{
    if (other.size != 0)
        setSize(other.size);
}

OouraFFTProcessor& OouraFFTProcessor::operator=(const OouraFFTProcessor& other)
{
    if (this != &other && other.size != size)
    {
        if (other.size == 0)
        {
            release();
            size = 0;
            scale = 0.0f;
        }
        else
        {
            setSize(other.size);
        }
    }
    return *this;
}

OouraFFTProcessor::~OouraFFTProcessor()
{
    release();
}

void OouraFFTProcessor::release() noexcept
{
    freeAligned(bitReversal);
    freeAligned(stageTwiddles);
    freeAligned(splitTwiddles);
    freeAligned(work);
    bitReversal = nullptr;
    stageTwiddles = nullptr;
    splitTwiddles = nullptr;
    work = nullptr;
}

void OouraFFTProcessor::setSize(std::uint64_t n)
{
    if (n == size)
        return;
    assert(n >= 2 && (n & (n - 1)) == 0);

    release();
    size = n;
    scale = 2.0f / static_cast<float>(n);
    buildTables();
}

void OouraFFTProcessor::buildTables()
{
    const std::uint64_t points = size / 2;
    const int bits = log2Of(points);
    numRadix4Stages = bits / 2;
    hasRadix2Stage = (bits % 2) != 0;

    bitReversal = allocateAligned<std::uint32_t>(points);
    for (std::uint64_t k = 0; k < points; ++k)
    {
        std::uint64_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((k >> b) & 1u) << (bits - 1 - b);
        bitReversal[k] = static_cast<std::uint32_t>(reversed);
    }

    std::uint64_t twiddleDoubles = 0;
    for (int s = 0; s < numRadix4Stages; ++s)
    {
        stageOffset[s] = static_cast<int>(twiddleDoubles);
        twiddleDoubles += 12 * (stageLength(s, hasRadix2Stage) / 4);
    }
    stageTwiddles = allocateAligned<double>(twiddleDoubles == 0 ? 1 : twiddleDoubles);
    for (int s = 0; s < numRadix4Stages; ++s)
    {
        const std::uint64_t length = stageLength(s, hasRadix2Stage);
        double* w = stageTwiddles + stageOffset[s];
        for (std::uint64_t j = 0; j < length / 4; ++j)
        {
            for (int p = 1; p <= 3; ++p)
            {
                const double angle = -2.0 * std::numbers::pi * static_cast<double>(p * j) / static_cast<double>(length);
                const double re = std::cos(angle);
                const double im = std::sin(angle);
                double* entry = w + 12 * j + 4 * (p - 1);
                entry[0] = re;
                entry[1] = re;
                entry[2] = -im;
                entry[3] = im;
            }
        }
    }

    const std::uint64_t quarter = points / 2;
    splitTwiddles = allocateAligned<double>(2 * (quarter + 1));
    for (std::uint64_t k = 0; k <= quarter; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
        splitTwiddles[2 * k] = std::cos(angle);
        splitTwiddles[2 * k + 1] = std::sin(angle);
    }

    work = allocateAligned<double>(size);
}

void OouraFFTProcessor::complexForward() noexcept
{
    const std::uint64_t points = size / 2;
    double* const data = work;

    for (int s = numRadix4Stages - 1; s >= 0; --s)
    {
        const std::uint64_t length = stageLength(s, hasRadix2Stage);
        const std::uint64_t q = length / 4;
        const double* const w = stageTwiddles + stageOffset[s];
        if (q == 1)
        {
            // The shortest stage: every twiddle is 1.
            for (double* x = data; x < data + 2 * points; x += 8)
            {
                const Vec t0 = add(load(x), load(x + 4));
                const Vec t1 = sub(load(x), load(x + 4));
                const Vec t2 = add(load(x + 2), load(x + 6));
                const Vec t3 = sub(load(x + 2), load(x + 6));
                store(x, add(t0, t2));
                store(x + 2, sub(t0, t2));
                store(x + 4, add(t1, timesMinusI(t3)));
                store(x + 6, add(t1, timesI(t3)));
            }
            continue;
        }
        for (std::uint64_t base = 0; base < points; base += length)
        {
            double* x0 = data + 2 * base;
            double* x1 = x0 + 2 * q;
            double* x2 = x1 + 2 * q;
            double* x3 = x2 + 2 * q;
            for (std::uint64_t j = 0; j < q; ++j)
            {
                const Vec a = load(x0 + 2 * j);
                const Vec b = load(x1 + 2 * j);
                const Vec c = load(x2 + 2 * j);
                const Vec d = load(x3 + 2 * j);
                const Vec t0 = add(a, c);
                const Vec t1 = sub(a, c);
                const Vec t2 = add(b, d);
                const Vec t3 = sub(b, d);
                const double* wj = w + 12 * j;
                store(x0 + 2 * j, add(t0, t2));
                store(x1 + 2 * j, times(sub(t0, t2), wj + 4));
                store(x2 + 2 * j, times(add(t1, timesMinusI(t3)), wj));
                store(x3 + 2 * j, times(add(t1, timesI(t3)), wj + 8));
            }
        }
    }

    if (hasRadix2Stage)
    {
        for (std::uint64_t k = 0; k < points; k += 2)
        {
            const Vec a = load(data + 2 * k);
            const Vec b = load(data + 2 * k + 2);
            store(data + 2 * k, add(a, b));
            store(data + 2 * k + 2, sub(a, b));
        }
    }
}

void OouraFFTProcessor::complexInverse() noexcept
{
    const std::uint64_t points = size / 2;
    double* const data = work;

    if (hasRadix2Stage)
    {
        for (std::uint64_t k = 0; k < points; k += 2)
        {
            const Vec a = load(data + 2 * k);
            const Vec b = load(data + 2 * k + 2);
            store(data + 2 * k, add(a, b));
            store(data + 2 * k + 2, sub(a, b));
        }
    }

    for (int s = 0; s < numRadix4Stages; ++s)
    {
        const std::uint64_t length = stageLength(s, hasRadix2Stage);
        const std::uint64_t q = length / 4;
        const double* const w = stageTwiddles + stageOffset[s];
        if (q == 1)
        {
            for (double* x = data; x < data + 2 * points; x += 8)
            {
                const Vec s0 = add(load(x), load(x + 2));
                const Vec s1 = sub(load(x), load(x + 2));
                const Vec s2 = add(load(x + 4), load(x + 6));
                const Vec s3 = sub(load(x + 4), load(x + 6));
                store(x, add(s0, s2));
                store(x + 4, sub(s0, s2));
                store(x + 2, add(s1, timesI(s3)));
                store(x + 6, add(s1, timesMinusI(s3)));
            }
            continue;
        }
        for (std::uint64_t base = 0; base < points; base += length)
        {
            double* x0 = data + 2 * base;
            double* x1 = x0 + 2 * q;
            double* x2 = x1 + 2 * q;
            double* x3 = x2 + 2 * q;
            for (std::uint64_t j = 0; j < q; ++j)
            {
                const double* wj = w + 12 * j;
                const Vec a = load(x0 + 2 * j);
                const Vec b = timesConjugate(load(x1 + 2 * j), wj + 4);
                const Vec c = timesConjugate(load(x2 + 2 * j), wj);
                const Vec d = timesConjugate(load(x3 + 2 * j), wj + 8);
                const Vec s0 = add(a, b);
                const Vec s1 = sub(a, b);
                const Vec s2 = add(c, d);
                const Vec s3 = sub(c, d);
                store(x0 + 2 * j, add(s0, s2));
                store(x2 + 2 * j, sub(s0, s2));
                store(x1 + 2 * j, add(s1, timesI(s3)));
                store(x3 + 2 * j, add(s1, timesMinusI(s3)));
            }
        }
    }
}

// Separates the complex transform Z of the even/odd pairs into the half
// spectrum: X[k] = E + W^k O and X[m-k] = conj(E - W^k O), with
// E = (Z[k] + conj Z[m-k]) / 2, O = (Z[k] - conj Z[m-k]) / 2i, W = e^(-2 pi i/n).
template <typename Sink>
void OouraFFTProcessor::splitSpectrum(Sink&& sink) const
{
    const std::uint64_t points = size / 2;
    const double* const z = work;
    const std::uint32_t* const rev = bitReversal;

    sink.edges(z[0] + z[1], z[0] - z[1]);
    for (std::uint64_t k = 1; k <= points / 2; ++k)
    {
        const double* zk = z + 2 * rev[k];
        const double* zc = z + 2 * rev[points - k];
        const double er = 0.5 * (zk[0] + zc[0]);
        const double ei = 0.5 * (zk[1] - zc[1]);
        const double or_ = 0.5 * (zk[1] + zc[1]);
        const double oi = -0.5 * (zk[0] - zc[0]);
        const double wr = splitTwiddles[2 * k];
        const double wi = splitTwiddles[2 * k + 1];
        const double pr = wr * or_ - wi * oi;
        const double pi = wr * oi + wi * or_;
        sink.put(k, er + pr, ei + pi);
        sink.put(points - k, er - pr, pi - ei);
    }
}

// The reverse of splitSpectrum, writing Z in bit-reversed order for the
// decimation-in-time inverse: Z[k] = E + iO and Z[m-k] = conj E + i conj O,
// with E = (X[k] + conj X[m-k]) / 2 and O = (X[k] - conj X[m-k]) conj(W^k) / 2.
template <typename Source>
void OouraFFTProcessor::mergeSpectrum(Source&& source)
{
    const std::uint64_t points = size / 2;
    double* const z = work;
    const std::uint32_t* const rev = bitReversal;

    const double first = source.first();
    const double last = source.last();
    z[0] = 0.5 * (first + last);
    z[1] = 0.5 * (first - last);
    for (std::uint64_t k = 1; k <= points / 2; ++k)
    {
        const std::uint64_t c = points - k;
        const double xr = source.re(k);
        const double xi = source.im(k);
        const double cr = source.re(c);
        const double ci = -source.im(c);
        const double er = 0.5 * (xr + cr);
        const double ei = 0.5 * (xi + ci);
        const double dr = 0.5 * (xr - cr);
        const double di = 0.5 * (xi - ci);
        const double wr = splitTwiddles[2 * k];
        const double wi = -splitTwiddles[2 * k + 1];
        const double or_ = dr * wr - di * wi;
        const double oi = dr * wi + di * wr;
        double* zk = z + 2 * rev[k];
        double* zc = z + 2 * rev[c];
        zk[0] = er - oi;
        zk[1] = ei + or_;
        zc[0] = er + oi;
        zc[1] = or_ - ei;
    }
}

template <typename T>
void OouraFFTProcessor::forward(const T* input)
{
    assert(size != 0);
    for (std::uint64_t j = 0; j < size; ++j)
        work[j] = static_cast<double>(input[j]);
    complexForward();
}

template <typename T>
void OouraFFTProcessor::inverse(T* output) const
{
    const double s = static_cast<double>(scale);
    for (std::uint64_t j = 0; j < size; ++j)
        output[j] = static_cast<T>(s * work[j]);
}

void OouraFFTProcessor::performRealForwardTransform(const double* input, double* real, double* imaginary)
{
    forward(input);
    splitSpectrum(SplitSink<double> { real, imaginary, size / 2 });
}

void OouraFFTProcessor::performRealForwardTransformInterleaved(const double* input, double* output)
{
    forward(input);
    splitSpectrum(InterleavedSink<double> { output, size / 2 });
}

void OouraFFTProcessor::performRealForwardTransformInPlace(double* buffer)
{
    performRealForwardTransformInterleaved(buffer, buffer);
}

void OouraFFTProcessor::performRealForwardTransform(const float* input, float* real, float* imaginary)
{
    forward(input);
    splitSpectrum(SplitSink<float> { real, imaginary, size / 2 });
}

void OouraFFTProcessor::performRealForwardTransformInterleaved(const float* input, float* output)
{
    forward(input);
    splitSpectrum(InterleavedSink<float> { output, size / 2 });
}

void OouraFFTProcessor::performRealForwardTransformInPlace(float* buffer)
{
    performRealForwardTransformInterleaved(buffer, buffer);
}

void OouraFFTProcessor::performRealInverseTransform(double* output, const double* real, const double* imaginary)
{
    assert(size != 0);
    mergeSpectrum(SplitSource<double> { real, imaginary, size / 2 });
    complexInverse();
    inverse(output);
}

void OouraFFTProcessor::performRealInverseTransform(float* output, const float* real, const float* imaginary)
{
    assert(size != 0);
    mergeSpectrum(SplitSource<float> { real, imaginary, size / 2 });
    complexInverse();
    inverse(output);
}

void OouraFFTProcessor::performRealInverseTransformInPlace(double* buffer)
{
    assert(size != 0);
    mergeSpectrum(InterleavedSource { buffer, size / 2 });
    complexInverse();
    inverse(buffer);
}

} // namespace Corvane
