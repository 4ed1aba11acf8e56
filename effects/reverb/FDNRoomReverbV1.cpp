/*
 * Turns input into room reverb mixed with the dry signal, block by block. Each sample passes a
 * pre-delay and a pitch modulator, then the feedback network, then a diffuser, a high-pass and a
 * low-pass, before it is added to the saved dry input. Control values are recorded as normalised
 * requests; prepareBlock carries out a waiting reset and then applies the requests before the
 * process methods touch a sample. Status is the exception and goes straight to TailSpillover.
 * Buffers have to be sized before lengths are applied, so sizeLinesAhead runs first when a base or
 * step changes.
 */
#include "effects/reverb/FDNRoomReverbV1.h"

#include "effects/reverb/PrimeLengths.h"
#include "effects/common/TailSpillover.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
// Indexed by the Parameters enum, so the rows must stay in the enum's order. applyParameter uses a
// row to turn a normalised value into a real one: Wet Level 0.5 becomes a gain of 1.
const ParameterRange parameterRanges[FDNRoomReverbV1::numParameters] = {
    ParameterRange(0.0f, 1.0f),            // Status
    ParameterRange(0.0f, 1.0f),            // Dry Level
    ParameterRange(0.0f, 2.0f),            // Wet Level
    ParameterRange(0.0f, 200.0f),          // Pre Delay
    ParameterRange(0.0f, 1.0f),            // Time
    ParameterRange(0.0f, 1.0f),            // Diffusion 1
    ParameterRange(0.0f, 1.0f),            // Diffusion 2
    ParameterRange(0.0f, 1.0f),            // Density
    ParameterRange(0.0f, 0.69f),           // Regeneration
    ParameterRange(0.5f, 1.5f),            // Spread
    ParameterRange(100.0f, 36000.0f, 1, 9.0f), // High Bandwidth
    ParameterRange(1.0f, 10000.0f, 1, 9.0f),   // Low Bandwidth
    ParameterRange(20.0f, 1000.0f, 1, 9.0f),   // HPF Frequency
    ParameterRange(4000.0f, 22050.0f, 1, 9.0f), // LPF Frequency
    ParameterRange(0.1f, 10.0f),           // Pre Modulation Rate
    ParameterRange(0.0f, 1.0f),            // Pre Modulation Depth
    ParameterRange(0.0f, 1.0f),            // Tail Spillover
};

// Leaves the frequency and coefficients alone, so designOutputFilters must run before the filter
// is used. The Q is 1/sqrt(2), the Butterworth value.
void initialiseFilter(MatchedBiquad& f, int type) noexcept
{
    f.sampleRate = 44100.0f;
    f.type = type;
    f.q = 0.70710677f;
    f.gain = 1.0f;
    f.outputGain = 1.0f;
    f.mix = 1.0f;
    f.a0 = 1.0;
    f.flag = false;
}

struct DiffuserSetting
{
    float ms;
    float gain;
};

// Works at 44.1 kHz whatever the real rate: 6.3 ms is 277.83 samples before samplesFor converts
// it. The constructor relies on sampleRateChanged to move the diffuser to another rate.
void setElement(NestedAllPassFilterChain<double>::AllPassElement& e, DiffuserSetting s) noexcept
{
    e.setGain(static_cast<double>(s.gain));
    e.delayedGain = 1.0;
    e.delayLine.setDelaySamples(DelayLine<double>::samplesFor(static_cast<double>(s.ms * 44100.0f / 1000.0f)));
}

// A NaN or infinity that entered the network would keep circulating in its feedback, so input
// samples pass through here first.
inline double finiteOrZero(double x) noexcept
{
    return std::isfinite(x) ? x : 0.0;
}

// Must match the top of the Pre Delay row above, since sizeLinesAhead sizes the pre-delay buffers
// from it.
constexpr float maximumPreDelayMs = 200.0f;
} // namespace

// There is no bounds check; index must lie between 0 and numParameters - 1.
const ParameterRange& FDNRoomReverbV1::rangeOf(int index) noexcept
{
    return parameterRanges[index];
}

FDNRoomReverbV1::FDNRoomReverbV1(int lineCount, const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters),
      network(lineCount, sampleRate)
{
    preModulatorLeft.modulationLfo.setAmplitude(0.0);
    preModulatorLeft.modulationLfo.setOffset(0.0);
    preModulatorRight.modulationLfo.setAmplitude(0.0);
    preModulatorRight.modulationLfo.setOffset(0.0);
    initialiseFilter(highPassLeft, MatchedBiquad::Type::highPass);
    initialiseFilter(highPassRight, MatchedBiquad::Type::highPass);
    initialiseFilter(lowPassLeft, MatchedBiquad::Type::lowPass);
    initialiseFilter(lowPassRight, MatchedBiquad::Type::lowPass);

    setTransition(tailOutMs, ProcessingMode::Bypass, false);
    preModulatorLeft.setDelayTime(0.2f);
    preModulatorRight.setDelayTime(0.2f);

    const char* names[numParameters] = {"Status", "Dry Level", "Wet Level", "Pre Delay", "Time", "Diffusion 1",
                                        "Diffusion 2", "Density", "Regeneration", "Spread", "High Bandwidth",
                                        "Low Bandwidth", "HPF Frequency", "LPF Frequency", "Pre Modulation Rate",
                                        "Pre Modulation Depth", "Tail Spillover"};
    // Defaults are normalised, not real units: Spread 0.5 lies midway between 0.5 and 1.5 and
    // gives 1, while High Bandwidth 1 is the top of its range.
    const float defaults[numParameters] = {1.0f, 1.0f, 0.5f, 0.1f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                           0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    // Indices 10 and 11 are declared last. Name, default and range are looked up by index, so the
    // array affects only the order of declaration.
    const int order[numParameters] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 10, 11};
    for (int index : order)
        declareParameter(index, names[index], defaults[index], parameterRanges[index]);

    // The two sides get different delays and gains, so even equal signals leave the diffuser
    // different on left and right.
    setElement(*diffuser.leftOuter, {6.3f, 0.327f});
    setElement(*diffuser.leftFirst, {9.3f, 0.602f});
    setElement(*diffuser.leftSecond, {4.6f, 0.419f});
    setElement(*diffuser.rightOuter, {7.8f, 0.392f});
    setElement(*diffuser.rightFirst, {4.3f, 0.6f});
    setElement(*diffuser.rightSecond, {11.0f, 0.47f});

    sizeLinesAhead();
    applyAll();
    applyPendingChanges();
    // Called whether or not a filter control had a request, so the output filters have
    // coefficients before the first block.
    designOutputFilters();
    // Everything above was built for 44.1 kHz; any other rate is reached the usual way.
    if (sampleRate != 44100.0f)
        sampleRateChanged(sampleRate);
}

// The base feeds PrimeLengths::firstIndex and so moves the lengths of the network's lines at the
// current Time setting. Buffers are sized again, so this may allocate.
void FDNRoomReverbV1::setTimeBase(int base)
{
    timeBase = base;
    reapply(timeParameter);
}

void FDNRoomReverbV1::setTimeStep(int step)
{
    timeStep = step;
    reapply(timeParameter);
}

// Does for the all-passes inside the network what setTimeBase does for its lines; the diffuser
// after the network is not affected.
void FDNRoomReverbV1::setDiffusionBase(int base)
{
    diffusionBase = base;
    reapply(diffusion1Parameter);
}

void FDNRoomReverbV1::setDiffusionStep(int step)
{
    diffusionStep = step;
    reapply(diffusion1Parameter);
}

// Bases and steps are set while the owner builds the reverb, before any audio runs.
void FDNRoomReverbV1::reapply(int index)
{
    // Room comes first, because the new base or step may ask for longer delays than the buffers
    // hold.
    sizeLinesAhead();
    parameterChanged(index, getParameterValue(index));
    // parameterChanged only records a request, so the value is applied here as well instead of
    // waiting for the next block.
    applyParameter(index, parameters.latest(index));
}

// Status is handled at once, together with the current Tail Spillover value. Other valid indices
// are only recorded for prepareBlock, and indices outside the enum are ignored.
void FDNRoomReverbV1::parameterChanged(int index, float value)
{
    if (index == statusParameter)
    {
        // The callback merely raises resetPending, so the delay memory is cleared by the thread
        // that processes, not by the caller.
        TailSpillover::applyStatus(*this, value, getParameterValue(tailSpilloverParameter),
                                   [this] { scheduleReset(); });
        return;
    }
    if (index > statusParameter && index < numParameters)
        parameters.request(index, value);
}

void FDNRoomReverbV1::onForcedProcessingModeChanging(int newMode, bool immediate)
{
    TailSpillover::applyForcedMode(*this, newMode, immediate, getParameterValue(tailSpilloverParameter),
                                   [this] { scheduleReset(); });
}

void FDNRoomReverbV1::applyPendingChanges() noexcept
{
    // The range starts after Status, which parameterChanged has already dealt with.
    parameters.applyChanged(dryLevelParameter, tailSpilloverParameter,
                            [this](int index, float v) { applyParameter(index, v); });
}

void FDNRoomReverbV1::applyParameter(int index, float v) noexcept
{
    // Stored before the switch because applyLengths and designOutputFilters read applied[] and not
    // v; stored later, they would work from the old value.
    parameters.applied[index] = v;
    const float x = parameterRanges[index].normalisedToReal(v);
    switch (index)
    {
        case dryLevelParameter:
            dryGain = static_cast<double>(x);
            break;
        case wetLevelParameter:
            wetGain = static_cast<double>(x);
            break;
        case preDelayParameter:
            preDelayLeft.setDelayMs(x);
            preDelayRight.setDelayMs(x);
            break;
        case timeParameter:
            // Time changes line lengths, not feedback. With Regeneration unchanged, longer lines
            // mean fewer trips round the loop per second and so a longer tail.
            applyLengths(true);
            break;
        case diffusion1Parameter:
            applyLengths(false);
            break;
        case diffusion2Parameter:
            diffuser.diffusionMix = static_cast<double>(v);
            break;
        case densityParameter:
            for (int j = 0; j < network.lineCount; ++j)
                network.allPasses[j]->setGain(static_cast<double>(v));
            break;
        case regenerationParameter:
            network.setRegeneration(static_cast<double>(x));
            break;
        case spreadParameter:
            spread = static_cast<double>(x);
            break;
        case highBandwidthParameter:
            network.setLowPassFrequency(static_cast<double>(x));
            break;
        case lowBandwidthParameter:
            network.setHighPassFrequency(static_cast<double>(x));
            break;
        case hpfFrequencyParameter:
        case lpfFrequencyParameter:
            designOutputFilters();
            break;
        case preModulationRateParameter:
            preModulatorLeft.modulationLfo.setFrequency(static_cast<double>(x));
            preModulatorRight.modulationLfo.setFrequency(static_cast<double>(x));
            break;
        case preModulationDepthParameter:
        {
            // Offset equals amplitude, so a wave between -1 and 1 stays between 0 and the depth:
            // depth 0.8 gives 0.4 plus or minus 0.4.
            const auto a = static_cast<double>(x * 0.5f);
            for (auto* m : {&preModulatorLeft, &preModulatorRight})
            {
                m->modulationLfo.setAmplitude(a);
                m->modulationLfo.setOffset(a);
            }
            break;
        }
        // Tail Spillover lands here because it has nothing to set; it is read through
        // getParameterValue when the status or forced mode changes.
        default:
            break;
    }
}

// With lines true, Time sets the network's delay lines; otherwise Diffusion 1 sets its all-passes.
// The control and base give one starting index, and each line number then gets its own length from
// there.
void FDNRoomReverbV1::applyLengths(bool lines) noexcept
{
    const float v = parameters.applied[lines ? timeParameter : diffusion1Parameter];
    const int base = lines ? timeBase : diffusionBase;
    const int step = lines ? timeStep : diffusionStep;
    const int first = PrimeLengths::firstIndex(v, base);
    const float rate = getSampleRate();
    for (int j = 0; j < network.lineCount; ++j)
    {
        const int32 length = PrimeLengths::length(first, j, step, rate);
        if (lines)
            network.lines[j]->setDelaySamples(length);
        else
            network.allPasses[j]->delayLine.setDelaySamples(length);
    }
}

// The longest lengths come with the control at its top; sizing for them here
// keeps every later change of "Time" or "Diffusion 1" free of allocation.
void FDNRoomReverbV1::sizeLinesAhead()
{
    const float rate = getSampleRate();
    // The last line with the control at its top is taken as the longest case, which needs lengths
    // that do not shrink as the line number or the control rises.
    const int last = network.lineCount - 1;
    const int32 longestLine = PrimeLengths::length(PrimeLengths::firstIndex(1.0f, timeBase), last, timeStep, rate);
    const int32 longestAllPass =
        PrimeLengths::length(PrimeLengths::firstIndex(1.0f, diffusionBase), last, diffusionStep, rate);
    for (int j = 0; j < network.lineCount; ++j)
    {
        // The delay in use counts too: after a base is lowered, the old and longer length stays
        // set until reapply applies the new one.
        network.lines[j]->setMaximumDelay(std::max(longestLine, network.lines[j]->getDelayInSamples()));
        network.allPasses[j]->delayLine.setMaximumDelay(
            std::max(longestAllPass, network.allPasses[j]->delayLine.getDelayInSamples()));
    }
    // One sample more than the longest delay: 200 ms at 48 kHz is 9600 samples, so 9601 are asked
    // for.
    const int32 longestPreDelay = DelayLine<double>::samplesFor(static_cast<double>(maximumPreDelayMs) * rate / 1000.0) + 1;
    preDelayLeft.setMaximumDelay(longestPreDelay);
    preDelayRight.setMaximumDelay(longestPreDelay);
}

// Redoes both cut-offs whichever control moved, with equal settings for left and right. It reads
// applied values, so a request not yet taken up has no effect here.
void FDNRoomReverbV1::designOutputFilters() noexcept
{
    const float* applied = parameters.applied;
    const float high = parameterRanges[hpfFrequencyParameter].normalisedToReal(applied[hpfFrequencyParameter]);
    const float low = parameterRanges[lpfFrequencyParameter].normalisedToReal(applied[lpfFrequencyParameter]);
    for (auto* f : {&highPassLeft, &highPassRight})
    {
        // A cut-off that is not finite is dropped and the filter keeps its previous frequency.
        if (std::isfinite(high))
            f->frequency = high;
        MatchedBiquad::computeCoefficients<double>(*f);
    }
    for (auto* f : {&lowPassLeft, &lowPassRight})
    {
        if (std::isfinite(low))
            f->frequency = low;
        MatchedBiquad::computeCoefficients<double>(*f);
    }
}

void FDNRoomReverbV1::sampleRateChanged(float rate)
{
    // Requests are applied while the network still holds the old rate, so its setSampleRate
    // converts the newest bandwidth settings along with the rest.
    applyPendingChanges();
    network.setSampleRate(rate);
    diffuser.setSampleRate(rate);
    preDelayLeft.setSampleRate(rate);
    preDelayRight.setSampleRate(rate);
    preModulatorLeft.setSampleRate(rate);
    preModulatorRight.setSampleRate(rate);
    for (auto* f : {&highPassLeft, &highPassRight, &lowPassLeft, &lowPassRight})
    {
        // The cut-off is held in Hz, so only the rate and the coefficients change.
        f->sampleRate = rate;
        MatchedBiquad::computeCoefficients<double>(*f);
    }
    // Comes last so that the sizing takes in the delays as the rate change left them.
    sizeLinesAhead();
}

void FDNRoomReverbV1::blockSizeChanged(int frames)
{
    // The buffers only grow; a smaller block size keeps the larger capacity and avoids another
    // allocation.
    if (frames > dryBuffers.getCapacity())
        dryBuffers.resize(frames);
}

void FDNRoomReverbV1::onReset()
{
    // Lowered before the clearing starts, so a reset requested meanwhile stays pending for the
    // next block and is not lost.
    resetPending.store(false, std::memory_order_relaxed);
    network.reset();
    diffuser.reset();
    preDelayLeft.clear();
    preDelayRight.clear();
    preModulatorLeft.reset();
    preModulatorRight.reset();
    for (auto* f : {&highPassLeft, &highPassRight, &lowPassLeft, &lowPassRight})
        MatchedBiquad::reset(*f);
    for (int c = 0; c < 2; ++c)
        std::fill(dryBuffers.getBuffer(c), dryBuffers.getBuffer(c) + dryBuffers.getCapacity(), 0.0);
}

// Returns how many frames fit the dry buffers at once. With a capacity of 512, a block of 1200
// runs as 512, 512 and 176.
int FDNRoomReverbV1::prepareBlock(int frames) noexcept
{
    // The acquire pairs with the release store in scheduleReset.
    if (resetPending.exchange(false, std::memory_order_acquire))
        onReset();
    applyPendingChanges();
    return std::min(frames, dryBuffers.getCapacity());
}

void FDNRoomReverbV1::processActiveMono(const double* input, double* output, int frames)
{
    const int chunk = prepareBlock(frames);
    double* dry = dryBuffers.getBuffer(0);
    for (int start = 0; start < frames; start += chunk)
    {
        const int n = std::min(chunk, frames - start);
        double* out = output + start;
        for (int i = 0; i < n; ++i)
        {
            // The dry sample is saved first because output may be the same buffer as input, and
            // the mix below needs the original.
            dry[i] = finiteOrZero(input[start + i]);
            out[i] = preModulatorLeft.process(preDelayLeft.processSample(dry[i]));
        }
        // The right modulator is not run in mono, so its oscillator is moved on by the same number
        // of samples to keep pace with the left.
        preModulatorRight.modulationLfo.advance(n);
        network.process(out, out, n);
        const double wet = wetGain;
        const double dryLevel = dryGain;
        for (int i = 0; i < n; ++i)
        {
            double x = diffuser.processLeft(out[i]);
            x = MatchedBiquad::processSample(highPassLeft, x);
            x = MatchedBiquad::processSample(lowPassLeft, x);
            out[i] = wet * x + dryLevel * dry[i];
        }
    }
}

void FDNRoomReverbV1::processActiveMonoToStereo(const double* input, double* left, double* right, int frames)
{
    const int chunk = prepareBlock(frames);
    double* dry = dryBuffers.getBuffer(0);
    for (int start = 0; start < frames; start += chunk)
    {
        const int n = std::min(chunk, frames - start);
        double* l = left + start;
        double* r = right + start;
        for (int i = 0; i < n; ++i)
        {
            dry[i] = finiteOrZero(input[start + i]);
            l[i] = preModulatorLeft.process(preDelayLeft.processSample(dry[i]));
        }
        preModulatorRight.modulationLfo.advance(n);
        // The left buffer serves as both input and output; the network reads each sample before
        // writing that position.
        network.processToStereo(l, l, r, n);
        finishStereo(l, r, dry, dry, n);
    }
}

void FDNRoomReverbV1::processActiveStereo(const double* inputLeft, const double* inputRight, double* left,
                                          double* right, int frames)
{
    const int chunk = prepareBlock(frames);
    double* dryLeft = dryBuffers.getBuffer(0);
    double* dryRight = dryBuffers.getBuffer(1);
    for (int start = 0; start < frames; start += chunk)
    {
        const int n = std::min(chunk, frames - start);
        double* l = left + start;
        double* r = right + start;
        for (int i = 0; i < n; ++i)
        {
            // Both inputs are read before either output is written, so the outputs may share the
            // input buffers.
            dryLeft[i] = finiteOrZero(inputLeft[start + i]);
            dryRight[i] = finiteOrZero(inputRight[start + i]);
            l[i] = preModulatorLeft.process(preDelayLeft.processSample(dryLeft[i]));
            r[i] = preModulatorRight.process(preDelayRight.processSample(dryRight[i]));
        }
        // The network averages its two inputs, so the input's own stereo placement survives only
        // in the dry signal.
        network.processStereo(l, r, l, r, n);
        finishStereo(l, r, dryLeft, dryRight, n);
    }
}

void FDNRoomReverbV1::finishStereo(double* left, double* right, const double* dryLeft, const double* dryRight,
                                   int frames) noexcept
{
    const double wet = wetGain;
    const double dryLevel = dryGain;
    // Scales the side signal against the mid. For l = 1 and r = 0.5, m is 0.75; a spread of 1.5
    // gives d = 0.375 and so 1.125 and 0.375, while a spread of 1 returns l and r unchanged.
    const double width = spread * 0.5;
    for (int i = 0; i < frames; ++i)
    {
        double l = diffuser.processLeft(left[i]);
        double r = diffuser.processRight(right[i]);
        l = MatchedBiquad::processSample(lowPassLeft, MatchedBiquad::processSample(highPassLeft, l));
        r = MatchedBiquad::processSample(lowPassRight, MatchedBiquad::processSample(highPassRight, r));
        const double m = (l + r) * 0.5;
        const double d = (l - r) * width;
        left[i] = wet * (m + d) + dryLevel * dryLeft[i];
        right[i] = wet * (m - d) + dryLevel * dryRight[i];
    }
}
} // namespace Corvane
