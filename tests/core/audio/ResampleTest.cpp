/*
 * Feeds synthetic sines through the one-shot and the streaming sample rate converter and measures
 * what comes out. A sine of the known frequency is fitted to the middle of the output: its
 * amplitude and phase show gain and delay errors, and the residual shows aliasing and noise. The
 * one-shot tests run for float and double output through one adapter. The streaming tests collect
 * output through a sink and hold it against the one-shot result or the same sine limits.
 */
#include "core/audio/Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
// Least-squares fit of one sine of known frequency over a window that holds a
// whole number of its periods (so sine and cosine are exactly orthogonal),
// and what is left once the fit is taken away.
struct SineFit
{
    // Peak value, not RMS: a sine made with amplitude 0.5 fits as 0.5.
    double amplitude;
    // Radians against a sine that is zero at index 0 of the whole buffer, not at the window's
    // start, so a delay in the converter shows as a non-zero phase.
    double phase;
    double residualDb; // RMS of the rest relative to the sine's RMS
};

// Correlates the window with a sine and a cosine, then measures what the two leave behind. The
// caller must pass a length of whole periods and keep start + length within y; with a partial
// period the two sums leak into each other and spoil the fit.
template <typename Sample>
SineFit fitSine(const std::vector<Sample>& y, double cyclesPerSample, std::size_t start, std::size_t length)
{
    const double w = 2.0 * std::numbers::pi * cyclesPerSample;
    double a = 0, b = 0;
    for (std::size_t n = start; n < start + length; ++n)
    {
        a += static_cast<double>(y[n]) * std::sin(w * static_cast<double>(n));
        b += static_cast<double>(y[n]) * std::cos(w * static_cast<double>(n));
    }
    // Over whole periods the squared sine sums to length / 2, so this factor turns a correlation
    // sum into a peak amplitude.
    a *= 2.0 / static_cast<double>(length);
    b *= 2.0 / static_cast<double>(length);
    double rest = 0;
    for (std::size_t n = start; n < start + length; ++n)
    {
        const double e = static_cast<double>(y[n]) - a * std::sin(w * static_cast<double>(n)) - b * std::cos(w * static_cast<double>(n));
        rest += e * e;
    }
    const double amplitude = std::hypot(a, b);
    const double restRms = std::sqrt(rest / static_cast<double>(length));
    // For A sin(wn + p) the sums give a = A cos p and b = A sin p, hence hypot and atan2(b, a).
    // The tiny addend keeps the logarithm finite when the residual is exactly zero.
    return { amplitude, std::atan2(b, a), 20.0 * std::log10(restRms / (amplitude / std::sqrt(2.0)) + 1e-300) };
}

// Each partial is a frequency in Hz and a peak amplitude, and has phase zero at sample 0, so an
// output without delay fits with phase 0.
std::vector<float> sines(std::size_t n, double rate, std::initializer_list<std::pair<double, double>> partials)
{
    std::vector<float> x(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        double v = 0;
        for (const auto& [frequency, amplitude] : partials)
            v += amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(k) / rate);
        x[k] = static_cast<float>(v);
    }
    return x;
}

double db(double ratio) { return 20.0 * std::log10(ratio); }

// The size of out is the requested length, so the caller sizes it first. The unused branch of if
// constexpr is not instantiated, so each entry point is compiled with its own sample type alone.
template <typename Sample>
Corvane::Result run(const std::vector<float>& in, std::vector<Sample>& out, float from, float to)
{
    if constexpr (std::is_same_v<Sample, float>)
        return Corvane::resample(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), from, to);
    else
        return Corvane::resampleToNewBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()),
                                            from, to);
}

template <typename Sample>
class Resampling : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Resampling, SampleTypes);
} // namespace

// Upsampling keeps a 1 kHz sine's amplitude within 0.01 dB and its timing
// (the converter's delay is gone), and adds nothing above -120 dB.
TYPED_TEST(Resampling, SineUpKeepsAmplitudeTimingAndPurity)
{
    const auto input = sines(44100, 44100.0, { { 1000.0, 0.5 } });
    // NaN marks samples that were never written; the isfinite loop at the end also covers the
    // edges that the fit leaves out.
    std::vector<TypeParam> output(48000, std::numeric_limits<TypeParam>::quiet_NaN());
    ASSERT_TRUE(run(input, output, 44100.0f, 48000.0f).ok);

    // 800 periods of 48 samples, away from the edges.
    const SineFit fit = fitSine(output, 1000.0 / 48000.0, 4800, 38400);
    EXPECT_NEAR(db(fit.amplitude / 0.5), 0.0, 0.01);
    EXPECT_NEAR(fit.phase, 0.0, 1e-4) << "a phase error of 1e-4 rad is 0.0008 output samples";
    EXPECT_LT(fit.residualDb, -120.0);
    for (auto v : output)
        ASSERT_TRUE(std::isfinite(v));
}

// Downsampling removes a partial above the new Nyquist frequency instead of
// folding it back, and leaves the one below untouched.
TYPED_TEST(Resampling, SineDownRejectsWhatWouldAlias)
{
    // 23000 Hz lies above the new Nyquist frequency of 22050 Hz and would fold to 44100 - 23000 =
    // 21100 Hz. The fit takes away 1000 Hz alone, so such an alias would stay in the residual and
    // break the -120 dB limit.
    const auto input = sines(48000, 48000.0, { { 1000.0, 0.5 }, { 23000.0, 0.5 } });
    std::vector<TypeParam> output(44100);
    ASSERT_TRUE(run(input, output, 48000.0f, 44100.0f).ok);

    // 800 periods of 44.1 samples.
    const SineFit fit = fitSine(output, 1000.0 / 44100.0, 4410, 8 * 4410);
    EXPECT_NEAR(db(fit.amplitude / 0.5), 0.0, 0.01);
    EXPECT_NEAR(fit.phase, 0.0, 1e-4);
    EXPECT_LT(fit.residualDb, -120.0);
}

TYPED_TEST(Resampling, WritesExactlyTheRequestedLength)
{
    const auto input = sines(100, 44100.0, { { 3000.0, 0.9 } });
    // 100 input samples last 100 * 48000 / 44100 = 108.8 output samples, so 109 covers the whole
    // input.
    std::vector<TypeParam> output(109, std::numeric_limits<TypeParam>::quiet_NaN());
    ASSERT_TRUE(run(input, output, 44100.0f, 48000.0f).ok);
    for (auto v : output)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(std::abs(output[50]), 0.0);

    // Far past the input's end there is only silence, not old memory.
    std::vector<TypeParam> longer(1000, TypeParam(7));
    ASSERT_TRUE(run(input, longer, 44100.0f, 48000.0f).ok);
    for (auto v : longer)
        ASSERT_LT(std::abs(v), 1.5);
    EXPECT_LT(std::abs(longer[999]), 1e-9);
}

TYPED_TEST(Resampling, EqualRatesCopyAndBadRatesGiveSilence)
{
    const std::vector<float> input = { 0.1f, -0.2f, 0.3f };
    std::vector<TypeParam> output(5, TypeParam(9));
    ASSERT_TRUE(run(input, output, 48000.0f, 48000.0f).ok);
    // Equal rates must give the input exactly, without filtering, and zeros after its three
    // samples.
    EXPECT_EQ(output, (std::vector<TypeParam> { TypeParam(0.1f), TypeParam(-0.2f), TypeParam(0.3f), 0, 0 }));

    const float bad[][2] = { { 0.0f, 48000.0f },
                             { 44100.0f, -1.0f },
                             { std::numeric_limits<float>::quiet_NaN(), 48000.0f },
                             { 44100.0f, std::numeric_limits<float>::infinity() } };
    for (const auto& rates : bad)
    {
        // The filler 9 shows that a failed call still overwrites the whole output with zeros.
        std::vector<TypeParam> silent(5, TypeParam(9));
        EXPECT_FALSE(run(input, silent, rates[0], rates[1]).ok);
        EXPECT_EQ(silent, std::vector<TypeParam>(5, TypeParam(0)));
    }

    std::vector<TypeParam> fromNothing(4, TypeParam(9));
    EXPECT_TRUE(run(std::vector<float>(), fromNothing, 44100.0f, 48000.0f).ok);
    EXPECT_EQ(fromNothing, std::vector<TypeParam>(4, TypeParam(0)));
}

namespace
{
// Two channels through the streaming converter in blocks of the given sizes (cycled).
std::vector<std::vector<float>> stream(const std::vector<std::vector<float>>& in, double from, double to,
                                       long long outputLength, const std::vector<int>& blocks)
{
    // Needs at least one channel, channels as long as in[0], and positive block sizes, since a
    // block of 0 would never advance the loop below.
    Corvane::StreamingResampler resampler(from, to, static_cast<int>(in.size()), outputLength);
    std::vector<std::vector<float>> out(in.size());
    auto sink = [&](const float* const* channels, int n) {
        for (std::size_t c = 0; c < in.size(); ++c)
            out[c].insert(out[c].end(), channels[c], channels[c] + n);
        return true;
    };
    std::size_t at = 0;
    for (std::size_t b = 0; at < in[0].size(); ++b)
    {
        // The last block is cut to what is left: 65536 against 30000 samples becomes a single push
        // of 30000.
        const int n = std::min<int>(blocks[b % blocks.size()], static_cast<int>(in[0].size() - at));
        std::vector<const float*> pointers;
        for (const auto& channel : in)
            pointers.push_back(channel.data() + at);
        EXPECT_TRUE(resampler.push(pointers.data(), n, sink).ok);
        at += static_cast<std::size_t>(n);
    }
    // The length checks rely on this call: it brings the output up to outputLength, with padding
    // when the input is short.
    EXPECT_TRUE(resampler.finish(sink).ok);
    return out;
}
} // namespace

// However the input is cut into blocks, the streamed result is the one-shot
// conversion of the whole, to the same length.
TEST(StreamingResampling, MatchesTheOneShotConversionWhateverTheBlocks)
{
    const std::vector<std::vector<float>> input = { sines(30000, 44100.0, { { 1000.0, 0.5 }, { 9000.0, 0.2 } }),
                                                    sines(30000, 44100.0, { { 440.0, 0.7 } }) };
    const struct
    {
        double from, to;
    } rates[] = { { 44100, 48000 }, { 48000, 44100 }, { 44100, 96000 }, { 48000, 88200 } };
    const std::vector<std::vector<int>> blockings = { { 30000 }, { 1 , 7, 4096 }, { 512 }, { 65536 } };
    for (const auto& r : rates)
    {
        // Rounded up so that the last partial sample counts: 30000 samples from 44100 to 48000
        // give 32653.06, hence 32654.
        const long long length = static_cast<long long>(std::ceil(30000.0 * r.to / r.from));
        std::vector<std::vector<float>> whole(2, std::vector<float>(static_cast<std::size_t>(length)));
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(Corvane::resample(input[c].data(), 30000, whole[c].data(), static_cast<int>(length),
                                          static_cast<float>(r.from), static_cast<float>(r.to))
                            .ok);
        for (const auto& blocks : blockings)
        {
            const auto streamed = stream(input, r.from, r.to, length, blocks);
            for (int c = 0; c < 2; ++c)
            {
                ASSERT_EQ(static_cast<long long>(streamed[c].size()), length);
                double worst = 0;
                std::size_t where = 0;
                for (std::size_t i = 0; i < whole[c].size(); ++i)
                    if (std::abs(streamed[c][i] - whole[c][i]) > worst)
                    {
                        worst = std::abs(streamed[c][i] - whole[c][i]);
                        where = i;
                    }
                EXPECT_LT(worst, 1e-6) << r.from << " -> " << r.to << ", first block " << blocks[0] << " at " << where
                                       << " of " << length;
            }
        }
    }
}

// The streamed sine keeps its amplitude and timing, like the one-shot form.
TEST(StreamingResampling, SineKeepsAmplitudeAndTiming)
{
    const std::vector<std::vector<float>> input = { sines(44100, 44100.0, { { 1000.0, 0.5 } }) };
    const auto out = stream(input, 44100, 96000, 96000, { 1000 });
    std::vector<float> y = out[0];
    const SineFit fit = fitSine(y, 1000.0 / 96000.0, 9600, 76800);
    EXPECT_NEAR(db(fit.amplitude / 0.5), 0.0, 0.01);
    EXPECT_NEAR(fit.phase, 0.0, 1e-4);
    EXPECT_LT(fit.residualDb, -120.0);
}

TEST(StreamingResampling, EqualRatesPassShortInputIsPaddedAndBadRatesFail)
{
    const std::vector<std::vector<float>> input = { { 0.1f, -0.2f, 0.3f } };
    EXPECT_EQ(stream(input, 48000, 48000, 5, { 2 })[0], (std::vector<float> { 0.1f, -0.2f, 0.3f, 0, 0 }));
    // An outputLength below the input's length cuts the stream, where the case above pads it with
    // zeros.
    EXPECT_EQ(stream(input, 48000, 48000, 2, { 1 })[0], (std::vector<float> { 0.1f, -0.2f }));
    EXPECT_EQ(stream(input, 44100, 48000, 20000, { 3 })[0].size(), 20000u);

    for (const double bad : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        Corvane::StreamingResampler resampler(bad, 48000, 2, 10);
        EXPECT_FALSE(resampler.getStatus().ok);
        int calls = 0;
        // A resampler built with a bad rate must fail here without calling the sink.
        EXPECT_FALSE(resampler.finish([&](const float* const*, int) { return ++calls > 0; }).ok);
        EXPECT_EQ(calls, 0);
    }
    EXPECT_FALSE(Corvane::StreamingResampler(44100, 48000, 0, 10).getStatus().ok);
}

// A sink that refuses more stops the conversion with a failure.
TEST(StreamingResampling, ASinkFailureStopsTheConversion)
{
    const std::vector<float> channel(10000, 0.25f);
    const float* pointers[] = { channel.data() };
    Corvane::StreamingResampler resampler(44100, 48000, 1, 20000);
    int calls = 0;
    auto refuse = [&](const float* const*, int) { ++calls; return false; };
    auto first = resampler.push(pointers, 10000, refuse);
    EXPECT_FALSE(first.ok);
    // The refusal sticks: after the failed push, finish fails too and does not call the sink
    // again, so the count stays at 1.
    EXPECT_FALSE(resampler.finish(refuse).ok);
    EXPECT_EQ(calls, 1);
}
