/*
 * Runs a mono-fed reverb tank. The input passes one low-pass and one high-pass, then joins the
 * matrix-mixed line outputs, scaled by the regeneration, at the all-pass and delay line of each
 * channel. run holds the sample loop and hands the line outputs to a callback, which process and
 * processToStereo use to sum them to one or two channels. Filter and line state carries over
 * between blocks until reset.
 */
#include "effects/reverb/FeedbackDelayNetwork.h"

#include "core/misc/Assert.h"

#include <numbers>

namespace Corvane
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;
}

FeedbackDelayNetwork::FeedbackDelayNetwork(int count, float sampleRate)
    : lineCount(count), baseMatrix(Matrix::hadamardOrder(count), Matrix::hadamardOrder(count)),
      hpSampleRate(sampleRate), lpSampleRate(sampleRate),
      columnMajor(Matrix::hadamardOrder(count), Matrix::hadamardOrder(count))
{
    // The matrix has to be exactly count by count, so only counts that are themselves Hadamard
    // orders are accepted.
    CORVANE_ASSERT(count >= 1 && count <= maxLines && Matrix::hadamardOrder(count) == count);
    Matrix::hadamard(baseMatrix, count, true);
    // A transposed copy, so that run finds the weights for one line next to each other in memory.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            columnMajor.at(j, i) = baseMatrix.at(i, j);
    for (int i = 0; i < count; ++i)
    {
        // Lines start at one sample; the owner sets the working lengths afterwards.
        lines.add(new Line(sampleRate, 1));
        allPasses.add(new LoopAllPass(sampleRate, 1, 0.5));
    }
    setSampleRate(sampleRate);
}

// One-pole low-pass whose two coefficients add up to 1, so a constant input keeps its level. 1000
// Hz at 44.1 kHz gives w = 0.1425 and a coefficient of 0.1247.
void FeedbackDelayNetwork::setLowPassFrequency(double hz) noexcept
{
    const double w = hz * twoPi / static_cast<double>(lpSampleRate);
    lpCoefficient = w / (w + 1.0);
    lpComplement = 1.0 - lpCoefficient;
}

void FeedbackDelayNetwork::setHighPassFrequency(double hz) noexcept
{
    hpCoefficient = 1.0 / (hz * twoPi / static_cast<double>(hpSampleRate) + 1.0);
}

void FeedbackDelayNetwork::setSampleRate(float rate)
{
    for (int i = 0; i < lineCount; ++i)
    {
        lines[i]->setSampleRate(rate);
        allPasses[i]->setSampleRate(rate);
    }
    // The coefficient is turned back into Hz at the old rate, then redone at the new one, so
    // lpSampleRate must change between the two steps. The limit avoids dividing by zero at a
    // coefficient of 1.
    const double g = lpCoefficient < 1.0 ? lpCoefficient : 0.999999;
    const auto lowHz = static_cast<float>(g / ((1.0 - g) * twoPi / static_cast<double>(lpSampleRate)));
    lpSampleRate = rate;
    setLowPassFrequency(static_cast<double>(lowHz));
    // Same conversion for the high-pass, where a coefficient of 0 would be the division by zero.
    const double k = hpCoefficient > 0.0 ? hpCoefficient : 1e-6;
    const auto highHz = static_cast<float>((1.0 - k) / (k * twoPi / static_cast<double>(hpSampleRate)));
    hpSampleRate = rate;
    setHighPassFrequency(static_cast<double>(highHz));
}

void FeedbackDelayNetwork::reset()
{
    for (int i = 0; i < lineCount; ++i)
    {
        lines[i]->clear();
        allPasses[i]->reset();
    }
    // Coefficients and regeneration are kept; only signal memory is cleared.
    lpLastOutput = hpLastInput = hpLastOutput = 0.0;
}

// N is the line count when known at compile time (8, the only count in use), else 0.
template <int N, typename Output>
inline void FeedbackDelayNetwork::run(const double* input, int numSamples, Output&& output) noexcept
{
    const int n = N > 0 ? N : lineCount;
    Line* line[maxLines];
    LoopAllPass* allPass[maxLines];
    double peek[maxLines];
    double e[maxLines];
    for (int i = 0; i < n; ++i)
    {
        line[i] = lines[i];
        allPass[i] = allPasses[i];
        peek[i] = line[i]->read();
    }
    const double r = regeneration;
    const double lpG = lpCoefficient;
    const double lpC = lpComplement;
    const double hpK = hpCoefficient;
    double lp = lpLastOutput;
    double hpIn = hpLastInput;
    double hpOut = hpLastOutput;
    for (int s = 0; s < numSamples; ++s)
    {
        // Both filters sit ahead of the loop, so they colour what enters the tank and not each
        // trip round it.
        lp = lpG * input[s] + lpC * lp;
        const double y = hpK * (hpOut + lp - hpIn);
        hpOut = y;
        hpIn = lp;
        for (int j = 0; j < n; ++j)
        {
            const double* column = columnMajor.data + j * n;
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += peek[i] * column[i];
            e[j] = line[j]->processSample(allPass[j]->tick(y + r * sum));
            // Refreshed at once, so lines after j mix the new value while line j itself used the
            // previous one. The processing order therefore affects the result.
            peek[j] = line[j]->read();
        }
        // Called once input[s] has been used, which lets the output share the input buffer.
        output(s, e);
    }
    lpLastOutput = lp;
    hpLastInput = hpIn;
    hpLastOutput = hpOut;
}

template <typename Output>
inline void FeedbackDelayNetwork::dispatch(const double* input, int numSamples, Output&& output) noexcept
{
    if (lineCount == 8)
        run<8>(input, numSamples, output);
    else
        run<0>(input, numSamples, output);
}

void FeedbackDelayNetwork::process(const double* input, double* output, int numSamples) noexcept
{
    // Averages the lines: with 8 of them each counts for 0.125.
    const double scale = 1.0 / static_cast<double>(lineCount);
    const int n = lineCount;
    dispatch(input, numSamples, [&](int s, const double* e) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += e[j];
        output[s] = sum * scale;
    });
}

void FeedbackDelayNetwork::processToStereo(const double* input, double* left, double* right, int numSamples) noexcept
{
    // Even lines feed the left and odd lines the right, so each side averages half of them: with 8
    // lines the scale is 0.25.
    const double scale = 1.0 / static_cast<double>(lineCount >= 2 ? lineCount / 2 : 1);
    const int n = lineCount;
    dispatch(input, numSamples, [&](int s, const double* e) {
        double l = 0.0;
        double r = 0.0;
        for (int j = 0; j + 1 < n; j += 2)
        {
            l += e[j];
            r += e[j + 1];
        }
        left[s] = l * scale;
        right[s] = r * scale;
    });
}

void FeedbackDelayNetwork::processStereo(const double* inputLeft, const double* inputRight, double* left,
                                         double* right, int numSamples) noexcept
{
    // The tank is fed the mid signal; left holds it for the block.
    for (int s = 0; s < numSamples; ++s)
        left[s] = (inputLeft[s] + inputRight[s]) * 0.5;
    // The mid signal in left is overwritten sample by sample as it is consumed.
    processToStereo(left, left, right, numSamples);
}
} // namespace Corvane
