#pragma once

#include "amp/model/AmpSimulatorProcessor.h"
#include "amp/model/BrelanzaTollanOverdriveInputFilter.h"
#include "amp/model/BrelanzaTollanOverdriveInterstage12Crunch.h"
#include "amp/model/BrelanzaTollanOverdriveInterstage23Crunch.h"
#include "amp/model/FivePointTaper.h"
#include "amp/power/BrelanzaTollanOverdrivePowerAmpReactive.h"
#include "amp/power/ParametricPushPullPentodeCoupledStages.h"
#include "amp/preamp/BrelanzaTollanOverdrivePreampA.h"
#include "amp/preamp/BrelanzaTollanOverdrivePreampB.h"
#include "amp/stages/UnbypassedCathodeTriodeStage.h"
#include "amp/tonestack/BrelanzaTollanOverdriveTonestack.h"
#include "dsp/delay/DelayLine.h"
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "framework/processors/ChannelPairProcessor.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

namespace Corvane
{
/** The Brelanza Tollan overdrive head: input filter, two triode preamplifier channels
    (clean and crunch) with their tone stacks, and the push-pull pentode power amplifier
    into a reactive loudspeaker load. Mono, double precision, 32-byte aligned. Two instances
    on the two channels of one block run side by side through processPairedMono. */
class alignas(32) BrelanzaTollanOverdrive : public AmpSimulatorProcessor<double>, public ChannelPairProcessor
{
public:
    enum Parameters
    {
        statusParameter, channelParameter, briteParameter, boostParameter, driveParameter, overdriveParameter,
        extraBoostParameter, bassParameter, middleParameter, trebleParameter, volume1Parameter, volume2Parameter,
        depthParameter, feedbackParameter, presenceParameter, loadMixLoParameter, loadMixHiParameter, biasParameter,
        bleedLevelParameter, bleedDelayParameter, circuitParameter, numParameters
    };

    using TonestackWrapper = FilterFactorizerWrapper<double, BrelanzaTollanOverdriveTonestack, 5>;
    using PowerAmpWrapper = FilterFactorizerWrapper<double, BrelanzaTollanOverdrivePowerAmpReactive, 10>;

    BrelanzaTollanOverdrive(const String& name, float sampleRate);
    ~BrelanzaTollanOverdrive() override;

    // Storage aligned for the vector loops and zero-filled before the constructor
    // runs, so that no member starts from leftover memory.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, std::align_val_t alignment) noexcept;

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    /** Checked: a record that is not usable installs the default loudspeaker. */
    void setLoadRecord(const LoadRecord& record) override;

    void processPreamp(const double* input, double* output, int n) override;
    void processPowerAmp(const double* input, double* output, int n) override;

    /** This instance on channel 0 and other (an amplifier too) on channel 1, exactly as each
        one's processMono would run them, settings, load records and states their own. Where
        the two are in one circuit mode and preamplifier channel their solvers step together. */
    bool processPairedMono(AudioProcessor& other, const double* input0, const double* input1, double* output0,
                           double* output1, int frames) override;

    int getChannel() const noexcept { return channel.load(std::memory_order_relaxed); }
    double getBleedLevel() const noexcept { return bleedLevel.load(std::memory_order_relaxed); }
    double getBleedDelay() const noexcept { return bleedDelay; }
    const ParametricPushPullPentodeCoupledStages& getPentodeStages() const noexcept { return *pentodes; }
    PowerAmpWrapper& getPowerAmpFilter(int i) noexcept { return i == 0 ? *powerAmp1 : *powerAmp2; }
    TonestackWrapper& getTonestack(int i) noexcept { return i == 0 ? *tonestackA : *tonestackB; }

    static constexpr FivePointTaper driveTaper { { 0.0f, 0.03f, 0.094f, 0.484f, 1.0f } };
    static constexpr FivePointTaper overdriveTaper { { 0.0f, 0.02f, 0.076f, 0.4f, 1.0f } };

private:
    void processChannel0(const double* input, double* output, int n) noexcept;
    void processChannel1(const double* input, double* output, int n) noexcept;
    void processActivePair(BrelanzaTollanOverdrive& other, const double* input0, const double* input1,
                           double* output0, double* output1, int n);
    void processPreampPair(BrelanzaTollanOverdrive& other, int c, const double* input0, const double* input1,
                           double* output0, double* output1, int n);
    /** Channel 1 around its solver step: the crunch path and the bleed it feeds back. */
    double crunchHandOver(double bleed) noexcept
    {
        double c = interstage12->processSample(preampB.getBleedTap());
        c = stage1->processSample(c);
        c = interstage23->processSample(c);
        bleedRing.processSample(c);
        const double y = preampB.handOver();
        // The bleed spans two samples: the previous sample's crunch signal.
        preampB.stageBleed(bleed * bleedRing.readAt(2));
        return y;
    }
    /** What follows a channel's solver, run per block on its output. */
    void finishPreamp(int c, double* output, int n) noexcept
    {
        (c == 0 ? *tonestackA : *tonestackB).processBlock(output, output, n);
        stage2->processBlock(output, output, n);
    }
    void applySolverSettings() noexcept;
    void processPowerAmpPair(BrelanzaTollanOverdrive& other, const double* input0, const double* input1, double* output0,
                             double* output1, int n) noexcept;

    // The solvers' circuit constants belong to the audio thread: the parameter thread only
    // stores the switch and pot positions, and each block starts by rebuilding the
    // constants of the ones that changed, so a block never runs on a half-set pair.
    enum SolverSetting { briteSetting, boostSetting, driveSetting, extraBoostSetting, overdriveSetting, numSolverSettings };
    std::atomic<float> solverRequested[numSolverSettings] {};
    float solverApplied[numSolverSettings];

    // Plain values of the parameter thread that the audio thread reads per block.
    std::atomic<int> channel { 0 };
    std::unique_ptr<BrelanzaTollanOverdriveInputFilter> inputFilter;
    std::unique_ptr<BrelanzaTollanOverdriveInterstage12Crunch> interstage12;
    std::unique_ptr<BrelanzaTollanOverdriveInterstage23Crunch> interstage23;
    std::unique_ptr<TonestackWrapper> tonestackA;
    std::unique_ptr<TonestackWrapper> tonestackB;
    std::unique_ptr<PowerAmpWrapper> powerAmp1;
    std::unique_ptr<PowerAmpWrapper> powerAmp2;
    BrelanzaTollanOverdrivePreampA preampA;
    BrelanzaTollanOverdrivePreampB preampB;
    std::unique_ptr<UnbypassedCathodeTriodeStage> stage1;
    std::unique_ptr<UnbypassedCathodeTriodeStage> stage2;
    std::unique_ptr<UnbypassedCathodeTriodeStage> stage3;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> pentodes;
    std::atomic<double> bleedLevel { 1.0 };
    double bleedDelay = 2.0;
    DelayLine<double> bleedRing;
};
} // namespace Corvane
