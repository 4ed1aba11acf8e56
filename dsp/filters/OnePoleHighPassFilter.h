#pragma once

namespace Corvane
{

/** First-order RC high-pass (DC blocker) of the tube stages and pedals, discretised by
    backward Euler. A plain value: its saved copy of the state lets an owner return to a
    remembered operating point. */
class OnePoleHighPassFilter
{
public:
    OnePoleHighPassFilter(double cutoffFrequency, double sampleRate) noexcept;

    void setSampleRate(double fs) noexcept;
    void setCutoffFrequency(double fc) noexcept;

    void setState(double previousInput, double previousOutput, bool alsoSaved) noexcept;
    void saveState() noexcept;
    void restoreState() noexcept;

    double processSample(double x) noexcept
    {
        const double y = ((x - x1) + y1) * coefficient;
        y1 = y;
        x1 = x;
        return y;
    }

    double getCoefficient() const noexcept { return coefficient; }
    double getCutoffFrequency() const noexcept { return cutoff; }
    double getSampleRate() const noexcept { return rate; }

private:
    void updateCoefficient() noexcept;

    double coefficient = 0.0;
    double cutoff;
    double rate;
    double x1 = 0.0;
    double y1 = 0.0;
    double savedX1 = 0.0;
    double savedY1 = 0.0;
};

} // namespace Corvane
