/*
 * Checks the framing and overlap-add around a spectrum callback by making the callback do nothing
 * to the sound. With the bins handed back unchanged, the output has to equal the input delayed by
 * one frame, so a difference points at the buffering, windows or transform. The subclass also
 * counts its callbacks, which shows when a hop runs and when the sizes change. Input reaches the
 * processor in blocks of a chosen size through run.
 */
#include "dsp/transposer/FrequencySpectrumProcessor.h"
#include "support/BlockRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Corvane::FrequencySpectrumProcessor;
using Corvane::int32;

// Hands the spectrum back unchanged, so the output is the delayed input.
class IdentitySpectrum : public FrequencySpectrumProcessor<double>
{
public:
    using FrequencySpectrumProcessor<double>::FrequencySpectrumProcessor;

    // One call stands for one processed hop, so frames tells a test how many hops have run.
    void processSpectrum(Spectrum& in, Spectrum& out, int32 bins) override
    {
        for (int32 k = 0; k < bins; ++k)
        {
            out.re[k] = in.re[k];
            out.im[k] = in.im[k];
        }
        ++frames;
    }

    // Counts only changes made after construction, since resizes is set to zero once the base
    // constructor has finished.
    void sizesChanged(int32 frame, int32 hop, int32 transform) override { ++resizes; }

    int frames = 0;
    int resizes = 0;
};

std::vector<double> noise(int length)
{
    std::vector<double> x(static_cast<std::size_t>(length));
    unsigned state = 12345u;
    for (auto& v : x)
    {
        // The fixed seed gives the same samples on each run. Dropping the low 8 of 32 bits leaves
        // 24, so dividing by 2^24 and subtracting 0.5 gives values from -0.5 up to, but not
        // including, 0.5.
        state = state * 1664525u + 1013904223u;
        v = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
    return x;
}

std::vector<double> run(IdentitySpectrum& p, const std::vector<double>& x, int blockSize)
{
    return Corvane::test::processInBlocks(x, blockSize, [&](const double* in, double* out, int n) { p.process(in, out, n); });
}

struct Sizes
{
    int frame;
    int hop;
    int transform;
};

// The delay is the frame length exactly, whatever the block size, and the
// windows reconstruct the input once the first frame has filled.
TEST(FrequencySpectrumProcessor, IdentityDelaysByFrameLengthForAnyBlockSize)
{
    const Sizes configurations[] = { { 1024, 128, 4 }, { 2048, 256, 4 }, { 4096, 1024, 1 } };
    for (const Sizes& s : configurations)
        for (int blockSize : { 1, 64, 480, 512, 4096 })
        {
            IdentitySpectrum p(s.frame, s.hop, s.transform, 44100.0f);
            ASSERT_EQ(p.getLatency(), s.frame);
            // For a frame of 1024 this is 8072 samples: outputs 2048 to 8071 are compared with
            // inputs 1024 to 7047.
            const auto x = noise(3 * s.frame + 5000);
            const auto y = run(p, x, blockSize);
            double worst = 0.0;
            for (std::size_t i = static_cast<std::size_t>(2 * s.frame); i < x.size(); ++i)
                worst = std::max(worst, std::fabs(y[i] - x[i - static_cast<std::size_t>(s.frame)]));
            EXPECT_LT(worst, 1e-12) << "frame " << s.frame << " block " << blockSize;
            for (int i = 0; i < s.frame; ++i)
                ASSERT_LT(std::fabs(y[static_cast<std::size_t>(i)]), 1e-12) << "output ahead of the latency at " << i;
        }
}

TEST(FrequencySpectrumProcessor, InPlaceMatchesSeparateBuffers)
{
    IdentitySpectrum separate(1024, 128, 4, 44100.0f);
    IdentitySpectrum inPlace(1024, 128, 4, 44100.0f);
    const auto x = noise(6000);
    const auto expected = run(separate, x, 100);
    auto buffer = x;
    // 100 is no multiple of the hop of 128, so hops complete in the middle of a block, while later
    // input still lies in the buffer that receives the output.
    for (int i = 0; i < 6000; i += 100)
        inPlace.process(buffer.data() + i, buffer.data() + i, 100);
    EXPECT_EQ(buffer, expected);
}

TEST(FrequencySpectrumProcessor, HopRunsOnlyWhenItsLastSampleArrives)
{
    IdentitySpectrum p(1024, 128, 4, 44100.0f);
    std::vector<double> x(127, 1.0);
    // Filled with -1 so that the zeros checked below must have been written by process.
    std::vector<double> y(127, -1.0);
    p.process(x.data(), y.data(), 127);
    EXPECT_EQ(p.frames, 0);
    for (double v : y)
        EXPECT_EQ(v, 0.0);
    p.process(x.data(), y.data(), 1);
    EXPECT_EQ(p.frames, 1);
}

TEST(FrequencySpectrumProcessor, SizesFollowTheRateFactor)
{
    struct Case
    {
        float rate;
        int frame, hop, transform, fft, bins, resizes;
    };
    // The factor is the whole part of the ratio to 44.1 kHz: 96000 / 44100 = 2.18 gives 2. Frame,
    // hop and transform factor each scale by it, so the FFT grows with its square, 2048 x 8 =
    // 16384, with 16384 / 2 + 1 = 8193 bins. At 48 kHz the factor stays 1 and no resize is
    // reported.
    const Case cases[] = {
        { 48000.0f, 1024, 128, 4, 4096, 2049, 0 },
        { 88200.0f, 2048, 256, 8, 16384, 8193, 1 },
        { 96000.0f, 2048, 256, 8, 16384, 8193, 1 },
        { 192000.0f, 4096, 512, 16, 65536, 32769, 1 },
    };
    for (const Case& c : cases)
    {
        IdentitySpectrum p(1024, 128, 4, 44100.0f);
        p.setSampleRate(c.rate);
        EXPECT_EQ(p.getFrameLength(), c.frame) << c.rate;
        EXPECT_EQ(p.getHop(), c.hop) << c.rate;
        EXPECT_EQ(p.getTransformFactor(), c.transform) << c.rate;
        EXPECT_EQ(p.getFftSize(), c.fft) << c.rate;
        EXPECT_EQ(p.getNumBins(), c.bins) << c.rate;
        EXPECT_EQ(p.getOverlap(), 8) << c.rate;
        EXPECT_EQ(p.resizes, c.resizes) << c.rate;
    }
}

TEST(FrequencySpectrumProcessor, ResizedProcessorStillReconstructs)
{
    IdentitySpectrum p(1024, 128, 4, 44100.0f);
    p.setSampleRate(96000.0f);
    // The frame goes from 1024 to 2048 and back, so the sizes must follow the rate and not pile up
    // over changes.
    p.setSampleRate(44100.0f);
    EXPECT_EQ(p.getFrameLength(), 1024);
    const auto x = noise(8000);
    const auto y = run(p, x, 256);
    for (std::size_t i = 2048; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i - 1024], 1e-12);
}

TEST(FrequencySpectrumProcessor, ResetForgetsThePast)
{
    IdentitySpectrum p(1024, 128, 4, 44100.0f);
    const auto x = noise(5000);
    run(p, x, 512);
    p.reset();
    const std::vector<double> silence(5000, 0.0);
    // Noise left in the buffers would show in the first outputs, so the check starts at sample 0
    // and asks for exact zeros.
    for (double v : run(p, silence, 512))
        ASSERT_EQ(v, 0.0);
}
} // namespace
