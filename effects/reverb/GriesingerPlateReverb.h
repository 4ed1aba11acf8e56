/*
 * Holds the plate reverb's settings, its running state and the interface its owner drives. A
 * Configuration fixes times and gains at construction, and numbered controls then adjust them
 * while the block methods produce sound. Control values are kept apart from the coefficients and
 * sample positions derived from them, so a control can be read back even where a limit applies.
 * Derived positions depend on both size and sample rate and must be refreshed when either changes.
 */
#pragma once

#include "effects/modulation/LFO.h"
#include "effects/reverb/AllPassFilter.h"
#include "effects/reverb/FractionalTappedDelayLine.h"

#include <vector>

namespace Corvane
{
// Only the double specialisation is defined, so another sample type fails to compile when used.
template <typename T>
class GriesingerPlateReverb;

/** The plate's reverberation network: pre-delay, input band limit, four
    input diffusers and a tank of two crossed halves (modulated all-pass,
    delay, damping, decay, all-pass, delay), read at fourteen signed taps,
    with two five-tap early-reflection lines beside it. */
template <>
class GriesingerPlateReverb<double>
{
public:
    // Times are in milliseconds at size 1 and are converted at the running sample rate.
    struct Configuration
    {
        int waveform = 0;
        // Multiplies the rate control: 0.1 becomes an oscillator frequency of 0.5.
        double modulationRateScale = 5.0;
        double modulationDepthScale = 0.5;
        double preDelayMs = 10.0;
        double tankDelaysMs[4] = {149.62534, 124.99579, 141.6955, 106.28003}; // L1, L2, R1, R2
        double diffuserGains[4] = {0.75, 0.75, 0.625, 0.625};
        double diffuserDelaysMs[4] = {4.77134, 3.5953, 12.7348, 9.30748};
        // Starting gains only: setting the decay replaces all four, and setting the density
        // replaces LM and RM.
        double tankAllPassGains[4] = {-0.7, 0.5, -0.7, 0.5};                   // LM, LA, RM, RA
        double tankAllPassDelaysMs[4] = {23.11749, 60.48183, 31.04733, 89.24431}; // LM, LA, RM, RA
        double outputScale = 0.6;
        std::vector<double> earlyLeftMs {19.7, 29.3, 37.8, 42.2, 67.1};
        std::vector<double> earlyRightMs {13.3, 18.2, 20.9, 24.3, 43.1};
        std::vector<double> earlyLeftGains {0.51, 0.44, 0.32, 0.25, 0.17};
        std::vector<double> earlyRightGains {0.47, 0.33, 0.22, 0.15, 0.05};
        // Entries 0 to 6 make the left output and 7 to 13 the right; each position belongs to a
        // fixed line and sign.
        double outputTapsMs[14] = {8.93787, 99.92943, 64.27875, 67.06763, 66.86603, 6.28339, 35.81868,
                                   11.86116, 121.8709, 41.26205, 89.81553, 70.93175, 11.25634, 4.06572};
        // Farthest swing of the modulated read to either side for an oscillator within -1 to 1,
        // about 23.7 samples at 44100 Hz.
        double modulationExcursionMs = 0.53761;
    };

    // Callers pass these as plain ints, so reordering them changes what a stored number selects.
    enum ParameterType
    {
        preDelayType,
        earlyReflectionsType,
        highPassType,
        lowPassType,
        decayType,
        dampingType,
        densityType,
        sizeType,
        modulationDepthType,
        modulationRateType,
        dryType,
        wetType
    };

    static constexpr double maximumPreDelayMs = 200.0;
    static constexpr double maximumDamping = 0.9995;
    // Ceiling for time squared / (1 - gain) in the modulated all-passes; below 1 so that a
    // resonance there dies away.
    static constexpr double maximumLoopGain = 0.9;

    GriesingerPlateReverb(Configuration configuration, float sampleRate);

    void setParameter(int type, double value);
    double getParameter(int type) const noexcept;
    void setSampleRate(float rate);
    void reset();

    void processMono(const double* in, double* out, int n) noexcept;
    void processMonoToStereo(const double* in, double* outL, double* outR, int n) noexcept;
    void processStereo(const double* inL, const double* inR, double* outL, double* outR, int n) noexcept;

    // Read access for tests and the owner.
    const AllPassFilter<double>& getTankAllPass(int k) const noexcept { return *tankAllPasses[k]; }
    const DelayLine<double>& getPreDelay() const noexcept { return preDelay; }
    const LFO<double>& getOscillator() const noexcept { return oscillator; }
    int getExcursion() const noexcept { return excursion; }
    // Side 0 is left and any other value is right, as in getEarlyReflections.
    int getModulationBase(int side) const noexcept { return side == 0 ? baseLeft : baseRight; }
    const FractionalTappedDelayLine<double>& getEarlyReflections(int side) const noexcept
    {
        return side == 0 ? earlyLeft : earlyRight;
    }
    double getHighPassCoefficient() const noexcept { return hpC; }
    double getLowPassCoefficient() const noexcept { return lp.a; }
    float getHighPassRate() const noexcept { return hpRate; }

private:
    // Low-pass y = a x + b y'. The code that sets a and b keeps their sum at 1, for unity gain on
    // a constant input. rate is the one the coefficients were computed for, and rescale relies on
    // it.
    struct OnePole
    {
        double a = 1.0;
        double b = 0.0;
        double state = 0.0;
        float rate = 44100.0f;

        double process(double x) noexcept { return state = a * x + b * state; }
        void setCutoff(double hz) noexcept;
        void rescale(float fs) noexcept;
    };

    // Shared index for tankAllPasses and the configuration's tank all-pass arrays; all must keep
    // this order.
    enum TankAllPass
    {
        LM,
        LA,
        RM,
        RA
    };

    void processTank(double left, double right) noexcept;
    double getLeftOutput() const noexcept;
    double getRightOutput() const noexcept;
    void updateTapPositions(float rate) noexcept;
    void updateModulatedGains() noexcept;
    void setSize(double scale);
    double early(FractionalTappedDelayLine<double>& line, OnePole& filter, double x) noexcept
    {
        return filter.process(line.processSample(x));
    }

    // Must stay ahead of the members below, whose initialisers read it.
    Configuration config;
    LFO<double> oscillator;
    FractionalTappedDelayLine<double> earlyLeft, earlyRight;
    DelayLine<double> preDelay;
    DelayLine<double> L1, L2, R1, R2;
    AllPassFilter<double> diffusers[4];
    // Points at the four filters declared next, in TankAllPass order, so loops can reach them by
    // index.
    AllPassFilter<double>* tankAllPasses[4];
    AllPassFilter<double> lm, la, rm, ra;

    double hpC = 1.0;
    double hpPrevIn = 0.0;
    double hpPrevOut = 0.0;
    // Rate for which hpC holds; needed to turn it back into Hz.
    float hpRate;
    OnePole lp, dampLeft, dampRight, earlyFilterLeft, earlyFilterRight;

    // Control values as getParameter reports them, plus the fixed output scale.
    double dry = 1.0, wet = 0.5, preDelayMs = 10.0, earlyLevel = 0.0, time = 0.5, highPassHz = 10.0,
           lowPassHz = 22050.0, damping = 0.0005, density = 0.7, outputScale = 0.6, size = 1.0,
           modulationDepth = 1.0, modulationRate = 0.1;

    // In samples, rewritten by updateTapPositions.
    int excursion = 0;
    int baseLeft = 0;
    int baseRight = 0;
    double taps[14] = {};
};
} // namespace Corvane
