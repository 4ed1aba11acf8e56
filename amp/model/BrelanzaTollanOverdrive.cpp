/*
 * Runs a two-channel amplifier: the preamplifier solves sample by sample and filters by block, and
 * the power amplifier alternates tube stages with two filter cascades. Control changes arrive in
 * parameterChanged, which leaves solver settings in atomics until the next preamplifier block
 * picks them up and passes other values on directly. Two instances can also run as a pair. The
 * paired path repeats the stage order of the single one, so a change to one path belongs in the
 * other too.
 */
#include "amp/model/BrelanzaTollanOverdrive.h"

#include "amp/devices/TubeModelSets.h"
#include "amp/model/FilterParameterPush.h"
#include "core/memory/AlignedMemory.h"
#include "framework/processors/ProcessingMode.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
constexpr TriodeStageRecord stage1Record { 330.0, 1000.0, 100e3, 2200.0, 2.5e6, 1e12, 0.0, 22e-9, 0.0 };
constexpr TriodeStageRecord stage2Record { 355.0, 40e3, 220e3, 10e3, 999e6, 1e12, 0.0, 1.15e-6, 2.2e-9 };
constexpr TriodeStageRecord stage3Record { 355.0, 1000.0, 220e3, 2200.0, 1e6, 1e12, 0.0, 22e-9, 0.0 };

constexpr PentodeStageRecord outputTubeRecord { 440.0, 438.0, 2200.0, 1000.0, 2500.0, 1.0, 1e50, 1e50, 0.0, 0.0, 0.0 };

constexpr double powerAmpSeriesResistance = 60000.0;
constexpr double tonestackSourceResistance = 500.0;

struct ParameterDeclaration
{
    const char* name;
    float defaultValue;
};

// Indexed by parameter number: the constructor declares entry i as parameter i, so a new entry
// must stand at the place of its enumerator.
constexpr ParameterDeclaration declarations[BrelanzaTollanOverdrive::numParameters] = {
    { "Status", 1.0f },      { "Channel", 1.0f },     { "Brite", 1.0f },       { "Boost", 1.0f },
    { "Drive", 0.5f },       { "Overdrive", 0.5f },   { "Extra Boost", 0.0f }, { "Bass", 0.5f },
    { "Middle", 0.5f },      { "Treble", 0.5f },      { "Volume1", 0.2f },     { "Volume2", 0.2f },
    { "Depth", 0.5f },       { "Feedback", 0.5f },    { "Presence", 0.5f },    { "Load Mix Lo", 1.0f },
    { "Load Mix Hi", 1.0f }, { "Bias", 0.8f },        { "Bleed Level", 1.0f }, { "Bleed Delay", 0.05f },
    { "Circuit", 0.0f },
};

template <typename Wrapper>
std::unique_ptr<Wrapper> wrap(typename std::remove_reference_t<decltype(std::declval<Wrapper&>().getFilter())>* filter)
{
    return std::make_unique<Wrapper>(filter, 1, 0, 0, 1, 1000.0);
}
} // namespace

BrelanzaTollanOverdrive::BrelanzaTollanOverdrive(const String& name, float sampleRate)
    : AmpSimulatorProcessor<double>(name, numParameters, sampleRate),
      preampA(sampleRate),
      preampB(sampleRate),
      bleedRing(sampleRate, 200)
{
    const TriodeDefinition& triode = TubeModelSets::get().triode;
    stage1 = std::make_unique<UnbypassedCathodeTriodeStage>(triode, stage1Record, 0, sampleRate);
    stage2 = std::make_unique<UnbypassedCathodeTriodeStage>(triode, stage2Record, 1, sampleRate);
    stage3 = std::make_unique<UnbypassedCathodeTriodeStage>(triode, stage3Record, 0, sampleRate);
    pentodes = std::make_unique<ParametricPushPullPentodeCoupledStages>(
        PushPullPentodeStageRecord { outputTubeRecord, outputTubeRecord }, 0, -36.0, -1.06, sampleRate, false);
    pentodes->installReferenceCurves();

    inputFilter = std::make_unique<BrelanzaTollanOverdriveInputFilter>(5000.0, sampleRate);
    interstage12 = std::make_unique<BrelanzaTollanOverdriveInterstage12Crunch>(sampleRate);
    // Asks stage1 for its output impedance, so stage1 has to be built first.
    interstage23 = std::make_unique<BrelanzaTollanOverdriveInterstage23Crunch>(stage1->getOutputImpedance(), sampleRate);
    // One circuit class in two roles: this cascade runs before the pentodes, the next one after
    // them.
    powerAmp1 = wrap<PowerAmpWrapper>(new BrelanzaTollanOverdrivePowerAmpReactive(
        powerAmpSeriesResistance, BrelanzaTollanOverdrivePowerAmpReactive::inputToGridDrive, sampleRate));
    powerAmp2 = wrap<PowerAmpWrapper>(new BrelanzaTollanOverdrivePowerAmpReactive(
        powerAmpSeriesResistance, BrelanzaTollanOverdrivePowerAmpReactive::gridDriveToSpeaker, sampleRate));
    for (PowerAmpWrapper* w : { powerAmp1.get(), powerAmp2.get() })
    {
        w->setCrossfadePosition(0.0);
        // 150 ms in samples, rounded up: 6615 at 44100 Hz and 7200 at 48000 Hz.
        w->setCrossfadeLength(static_cast<int32>(std::ceil(sampleRate * 150.0f / 1000.0f)));
        w->setStateMode(2);
        w->setCrossfadeMode(2);
        w->setCrossfadeThreshold(2.0);
    }
    // One tonestack per channel: both get the same tone settings, but each has its own volume.
    tonestackA = wrap<TonestackWrapper>(new BrelanzaTollanOverdriveTonestack(tonestackSourceResistance, sampleRate));
    tonestackB = wrap<TonestackWrapper>(new BrelanzaTollanOverdriveTonestack(tonestackSourceResistance, sampleRate));

    for (int i = 0; i < numParameters; ++i)
        declareParameter(i, declarations[i].name, declarations[i].defaultValue, ParameterRange(0.0f, 1.0f));

    preampB.configureCircuit();
    preampA.configureCircuit();
    // Not-a-number compares unequal to every value, so the first applySolverSettings applies each
    // setting whatever was requested.
    for (float& applied : solverApplied)
        applied = std::numeric_limits<float>::quiet_NaN();
    setLoadRecord(LoadRecord::defaultRecord());
    setModeGain(Mode::fullAmp, 3e-4);
    setModeGain(Mode::preamp, 0.25);
    setModeGain(Mode::powerAmp, 5e-4);
    applyAll();
}

BrelanzaTollanOverdrive::~BrelanzaTollanOverdrive() = default;

void* BrelanzaTollanOverdrive::operator new(std::size_t size)
{
    return operator new(size, std::align_val_t(alignof(BrelanzaTollanOverdrive)));
}

void* BrelanzaTollanOverdrive::operator new(std::size_t size, std::align_val_t alignment)
{
    const std::size_t align = std::max(static_cast<std::size_t>(alignment), alignof(BrelanzaTollanOverdrive));
    void* block = allocateAligned<unsigned char>(size, align);
    // A throwing operator new must not return null, because the new expression would go on to
    // construct the object there.
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void BrelanzaTollanOverdrive::operator delete(void* block) noexcept
{
    // Memory from allocateAligned has to go back through freeAligned, in both forms of delete.
    freeAligned(block);
}

void BrelanzaTollanOverdrive::operator delete(void* block, std::align_val_t) noexcept
{
    freeAligned(block);
}

void BrelanzaTollanOverdrive::setLoadRecord(const LoadRecord& record)
{
    // An unusable record is replaced by the default here, once for both cascades, so they cannot
    // end up with different loads.
    const LoadRecord used = record.isUsable() ? record : LoadRecord::defaultRecord();
    powerAmp1->getFilter().setLoadRecord(used);
    powerAmp2->getFilter().setLoadRecord(used);
    powerAmp1->publishCoefficients();
    powerAmp2->publishCoefficients();
}

// Passes the rate to the parts of both channels, whichever is selected, so a channel switch needs
// no catching up. A new part that depends on the rate has to be added here too.
void BrelanzaTollanOverdrive::sampleRateChanged(float fs)
{
    inputFilter->setSampleRate(fs);
    interstage12->setSampleRate(fs);
    interstage23->setSampleRate(fs);
    tonestackA->setSampleRate(fs);
    tonestackB->setSampleRate(fs);
    powerAmp1->setSampleRate(fs);
    powerAmp2->setSampleRate(fs);
    preampA.setSampleRate(fs);
    preampB.setSampleRate(fs);
    stage1->setSampleRate(fs);
    stage2->setSampleRate(fs);
    stage3->setSampleRate(fs);
    pentodes->setSampleRate(fs);
    bleedRing.setSampleRate(fs);
}

// Clears both channels, also the one not playing, so that a later switch does not bring back sound
// from before the reset.
void BrelanzaTollanOverdrive::onReset()
{
    inputFilter->reset();
    interstage12->reset();
    interstage23->reset();
    tonestackA->reset();
    tonestackB->reset();
    powerAmp1->reset();
    powerAmp2->reset();
    preampA.reset();
    preampB.reset();
    stage1->reset();
    stage2->reset();
    stage3->reset();
    pentodes->reset();
    bleedRing.clear();
}

// Turns a value declared as 0 to 1 into the form its target takes. Solver settings are only stored
// here, because processing works on the solvers and takes the settings over between blocks.
// Switches count as on from 0.5 upwards.
void BrelanzaTollanOverdrive::parameterChanged(int index, float v)
{
    const bool on = v >= 0.5f;
    switch (index)
    {
        case statusParameter:
            setProcessingMode(on ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case channelParameter:
            // The cast truncates: 0.49 gives channel 0, 0.5 gives 1, and 1.0 would give 2 without
            // the clamp.
            channel.store(std::min(static_cast<int>(2.0f * v), 1), std::memory_order_relaxed);
            break;
        case briteParameter:
            // The release store pairs with the acquire load in applySolverSettings.
            solverRequested[briteSetting].store(v, std::memory_order_release);
            interstage12->setParameter(BrelanzaTollanOverdriveInterstage12Crunch::briteParameter, v, true);
            break;
        case boostParameter:
            solverRequested[boostSetting].store(v, std::memory_order_release);
            interstage12->setParameter(BrelanzaTollanOverdriveInterstage12Crunch::boostParameter, v, true);
            break;
        case driveParameter:
            solverRequested[driveSetting].store(v, std::memory_order_release);
            interstage12->setParameter(BrelanzaTollanOverdriveInterstage12Crunch::driveParameter, v, true);
            break;
        case overdriveParameter:
            solverRequested[overdriveSetting].store(v, std::memory_order_release);
            break;
        case extraBoostParameter:
            solverRequested[extraBoostSetting].store(v, std::memory_order_release);
            break;
        // Subtracting bassParameter has to give the tonestack's own index, so these three must
        // stay consecutive and in its order.
        case bassParameter:
        case middleParameter:
        case trebleParameter:
            pushFilterParameter(*tonestackA, index - bassParameter, v);
            pushFilterParameter(*tonestackB, index - bassParameter, v);
            break;
        case volume1Parameter:
            pushFilterParameter(*tonestackA, BrelanzaTollanOverdriveTonestack::volumeParameter, v);
            break;
        case volume2Parameter:
            pushFilterParameter(*tonestackB, BrelanzaTollanOverdriveTonestack::volumeParameter, v);
            break;
        case depthParameter:
        case feedbackParameter:
        case presenceParameter:
        case loadMixLoParameter:
        case loadMixHiParameter:
        {
            // Translates the parameter number, counted from depthParameter, into the filter's
            // numbering. The entries must therefore follow the order of the parameter enumerators.
            static constexpr int filterIndex[] = { BrelanzaTollanOverdrivePowerAmpReactive::depthParameter,
                                                   BrelanzaTollanOverdrivePowerAmpReactive::feedbackParameter,
                                                   BrelanzaTollanOverdrivePowerAmpReactive::presenceParameter,
                                                   BrelanzaTollanOverdrivePowerAmpReactive::loadMixLoParameter,
                                                   BrelanzaTollanOverdrivePowerAmpReactive::loadMixHiParameter };
            pushFilterParameter(*powerAmp1, filterIndex[index - depthParameter], v);
            pushFilterParameter(*powerAmp2, filterIndex[index - depthParameter], v);
            break;
        }
        case biasParameter:
            pentodes->setControl(ParametricPushPullPentodeCoupledStages::biasControl, v);
            break;
        case bleedLevelParameter:
            // Maps 0..1 to -1..1: 0 gives -1, 0.5 gives 0 and the default 1.0 gives 1.
            bleedLevel.store(2.0 * (static_cast<double>(v) - 0.5), std::memory_order_relaxed);
            break;
        case bleedDelayParameter:
            bleedDelay = 1.0 + 20.0 * static_cast<double>(v);
            break;
        case circuitParameter:
            // Truncates to a mode number: 0.2 gives 0 (fullAmp), 0.5 gives 1 (preamp), and 1.0
            // gives 3, clamped to 2 (powerAmp).
            setMode(std::min(static_cast<int>(3.0f * v), 2));
            break;
        default:
            break;
    }
}

// Compares each requested value with the one last applied and touches a solver only on a
// difference. A value that changed several times between two blocks is applied once, in its latest
// state. Both solvers are updated whichever channel plays, so the idle one is current when
// selected.
void BrelanzaTollanOverdrive::applySolverSettings() noexcept
{
    for (int i = 0; i < numSolverSettings; ++i)
    {
        const float v = solverRequested[i].load(std::memory_order_acquire);
        if (v == solverApplied[i])
            continue;
        solverApplied[i] = v;
        const bool on = v >= 0.5f;
        switch (i)
        {
            case briteSetting: preampA.setBrite(on); break;
            case boostSetting: preampA.setBoost(on); break;
            case driveSetting: preampA.setDrive(static_cast<double>(driveTaper(v))); break;
            case extraBoostSetting: preampA.setExtraBoost(on); break;
            // Overdrive has no case of its own, so a new setting without a case would end up here
            // and change it.
            default: preampB.setOverdrive(static_cast<double>(overdriveTaper(v))); break;
        }
    }
}

void BrelanzaTollanOverdrive::processPreamp(const double* input, double* output, int n)
{
    if (n <= 0)
        return;
    applySolverSettings();
    // Read once, so a whole block runs on one channel even if the parameter changes meanwhile.
    const int c = getChannel();
    if (c == 0)
        processChannel0(input, output, n);
    else if (c == 1)
        processChannel1(input, output, n);
}

// Each input sample is read before its output is written, so both may be the same buffer.
void BrelanzaTollanOverdrive::processChannel0(const double* input, double* output, int n) noexcept
{
    // The solver runs per sample; what follows it runs per block on its output.
    for (int i = 0; i < n; ++i)
        output[i] = preampA.processSample(inputFilter->processSample(input[i]));
    finishPreamp(0, output, n);
}

void BrelanzaTollanOverdrive::processChannel1(const double* input, double* output, int n) noexcept
{
    // Read once, so a change of the bleed level takes effect with the next block.
    const double bleed = getBleedLevel();
    for (int i = 0; i < n; ++i)
    {
        preampB.step(inputFilter->processSample(input[i]));
        output[i] = crunchHandOver(bleed);
    }
    finishPreamp(1, output, n);
}

// Returns false before touching a buffer when the two cannot be paired, so the caller still has to
// process both. True means both were processed, together or one after the other.
bool BrelanzaTollanOverdrive::processPairedMono(AudioProcessor& otherProcessor, const double* input0,
                                                const double* input1, double* output0, double* output1, int frames)
{
    auto* other = dynamic_cast<BrelanzaTollanOverdrive*>(&otherProcessor);
    // Pairing an instance with itself would run two signals through one set of filter and solver
    // states.
    if (other == nullptr || other == this)
        return false;
    // Each instance's routine family is read once for the block, as its processMono does.
    if (getInstalledFamily() == activeRoutines && other->getInstalledFamily() == activeRoutines)
    {
        processActivePair(*other, input0, input1, output0, output1, frames);
    }
    else
    {
        processMono(input0, output0, frames);
        other->processMono(input1, output1, frames);
    }
    return true;
}

void BrelanzaTollanOverdrive::processActivePair(BrelanzaTollanOverdrive& other, const double* input0,
                                                const double* input1, double* output0, double* output1, int n)
{
    auto modeOf = [](const BrelanzaTollanOverdrive& amp) {
        const int m = amp.getMode();
        return m < 0 || m >= Mode::numModes ? int(Mode::fullAmp) : m;
    };
    const int m = modeOf(*this);
    const int c = getChannel();
    // The channel matters only when the preamplifier runs: in powerAmp mode, instances on channels
    // 0 and 1 are still paired.
    if (m != modeOf(other) || (m != Mode::powerAmp && c != other.getChannel()))
    {
        // output0 is written in full before input1 is read, so these two must not share memory.
        processActiveMono(input0, output0, n);
        other.processActiveMono(input1, output1, n);
        return;
    }
    if (m == Mode::powerAmp)
    {
        processPowerAmpPair(other, input0, input1, output0, output1, n);
    }
    else
    {
        processPreampPair(other, c, input0, input1, output0, output1, n);
        if (m == Mode::fullAmp)
            processPowerAmpPair(other, output0, output1, output0, output1, n);
    }
    const double gain0 = getModeGain(m), gain1 = other.getModeGain(m);
    for (int i = 0; i < n; ++i)
    {
        output0[i] *= gain0;
        output1[i] *= gain1;
    }
}

// Expects both instances on channel c, which processActivePair has checked. The tonestacks and
// stage2 follow the solvers in place on the whole block.
void BrelanzaTollanOverdrive::processPreampPair(BrelanzaTollanOverdrive& other, int c, const double* input0,
                                                const double* input1, double* output0, double* output1, int n)
{
    if (n <= 0)
        return;
    applySolverSettings();
    other.applySolverSettings();
    // Both channels' solvers step together; the filters around them run per channel.
    if (c == 0)
    {
        for (int i = 0; i < n; ++i)
        {
            const double x0 = inputFilter->processSample(input0[i]);
            const double x1 = other.inputFilter->processSample(input1[i]);
            // Both filtered inputs must be ready before the joint step, and each hand-over follows
            // it.
            BrelanzaTollanOverdrivePreampA::stepPair(preampA, x0, other.preampA, x1);
            output0[i] = preampA.handOver();
            output1[i] = other.preampA.handOver();
        }
    }
    else if (c == 1)
    {
        const double bleed0 = getBleedLevel(), bleed1 = other.getBleedLevel();
        for (int i = 0; i < n; ++i)
        {
            const double x0 = inputFilter->processSample(input0[i]);
            const double x1 = other.inputFilter->processSample(input1[i]);
            BrelanzaTollanOverdrivePreampB::stepPair(preampB, x0, other.preampB, x1);
            output0[i] = crunchHandOver(bleed0);
            output1[i] = other.crunchHandOver(bleed1);
        }
    }
    else
    {
        return;
    }
    TonestackWrapper& tonestack = c == 0 ? *tonestackA : *tonestackB;
    tonestack.processBlockPair(c == 0 ? *other.tonestackA : *other.tonestackB, output0, output0, output1, output1, n);
    stage2->processBlock(output0, output0, n);
    other.stage2->processBlock(output1, output1, n);
}

// Only the two filter cascades run jointly; stage3 and the pentodes process one instance and then
// the other.
void BrelanzaTollanOverdrive::processPowerAmpPair(BrelanzaTollanOverdrive& other, const double* input0,
                                                  const double* input1, double* output0, double* output1, int n) noexcept
{
    if (n <= 0)
        return;
    // Each channel's stages in the order processPowerAmp takes; the cascades of both run
    // together.
    for (int i = 0; i < n; ++i)
    {
        // Each instance is checked on its own, so a non-finite sample in one does not silence the
        // other.
        output0[i] = std::isfinite(input0[i]) ? input0[i] : 0.0;
        output1[i] = std::isfinite(input1[i]) ? input1[i] : 0.0;
    }
    stage3->processBlock(output0, output0, n);
    other.stage3->processBlock(output1, output1, n);
    powerAmp1->processBlockPair(*other.powerAmp1, output0, output0, output1, output1, n);
    pentodes->process(output0, output0, n);
    other.pentodes->process(output1, output1, n);
    powerAmp2->processBlockPair(*other.powerAmp2, output0, output0, output1, output1, n);
}

// The first loop copies and the rest works in place, so input and output may be the same buffer,
// as they are when processFullAmp calls this.
void BrelanzaTollanOverdrive::processPowerAmp(const double* input, double* output, int n)
{
    if (n <= 0)
        return;
    // Alone, the power amplifier has no solver to catch a non-finite sample, and
    // one would stay in its filters' state for good: it enters as silence.
    for (int i = 0; i < n; ++i)
        output[i] = std::isfinite(input[i]) ? input[i] : 0.0;
    // Each step reads what the one before left in output, so this order is the signal path and
    // cannot be rearranged.
    stage3->processBlock(output, output, n);
    powerAmp1->processBlock(output, output, n);
    pentodes->process(output, output, n);
    powerAmp2->processBlock(output, output, n);
}
} // namespace Corvane
