/*
 * Presents two mono processors as a single two-channel one. The change hooks pass what happens on
 * the wrapper to both instances, left first, so the two stay in step as long as changes go through
 * the wrapper. Questions about latency, valid parameter values and valid metadata go to the left
 * instance alone. Audio enters through the processActive routines: mono input with mono or dual
 * mono output runs the left instance only, while work with two distinct channels goes through
 * processPair.
 */
#pragma once

#include "framework/processors/ChannelPairProcessor.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "framework/processors/TemporaryBufferHolder.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace Corvane
{
/** Two mono instances of one processor shown as one two-channel processor: the
    left instance runs channel 0 and the right one channel 1, each through its
    mono entry, or both in one pass where the processor can pair its instances. The wrapper
    shows the left instance's parameters and keeps both instances on the same values and modes. */
template <typename T>
class SpecializedAudioProcessorStereoWrapper : public ProgrammableSpecializedAudioProcessor<T>
{
public:
    using Instance = ProgrammableSpecializedAudioProcessor<T>;

    // The base is built before the members, so it can read from left while left still owns its
    // instance. The body has to use leftProcessor, because the move has emptied left by then.
    // Neither pointer may be null: left is dereferenced here and the hooks use both instances
    // unchecked.
    SpecializedAudioProcessorStereoWrapper(std::unique_ptr<Instance> left, std::unique_ptr<Instance> right,
                                           bool monoInput)
        : Instance(2, 2, left->getSampleRate(), left->getName(), left->getNumParameters()),
          leftProcessor(std::move(left)),
          rightProcessor(std::move(right)),
          monoInputSupported(monoInput ? 1 : 0)
    {
        // Virtual hooks called during construction reach this class's versions, not those of a
        // derived wrapper, whose members do not exist yet. They forward to both instances, which
        // the initialiser list has already put in place.
        this->setForcedProcessingMode(leftProcessor->getForcedProcessingMode(), true);
        this->setProcessingMode(leftProcessor->getProcessingMode());
        this->setChannelLayout(leftProcessor->getChannelLayout());
        // Index i means the same parameter on the wrapper and on the left instance, which lets the
        // hooks forward an index unchanged. Parameters are declared with the left instance's
        // default value, metadata below with its current value.
        for (int i = 0; i < leftProcessor->getNumParameters(); ++i)
            this->declareParameter(i, leftProcessor->getParameterName(i), leftProcessor->getParameterDefaultValue(i),
                                   leftProcessor->getParameterRange(i));
        for (const auto& entry : leftProcessor->getProgram().getMetadata())
            this->declareMetadata(entry.key, entry.value.value);
        this->applyAll();
    }

    ~SpecializedAudioProcessorStereoWrapper() override
    {
        rightProcessor.reset();
        leftProcessor.reset();
    }

    // The wrapper keeps ownership. A value set directly on one instance bypasses the wrapper's
    // hooks, so the other instance does not receive it.
    Instance& getLeftProcessor() const noexcept { return *leftProcessor; }
    Instance& getRightProcessor() const noexcept { return *rightProcessor; }
    bool isMonoInputSupported() const noexcept { return monoInputSupported != 0; }

    // ---- processor side

    void sampleRateChanged(float rate) override
    {
        leftProcessor->setSampleRate(rate);
        rightProcessor->setSampleRate(rate);
    }

    void blockSizeChanged(int frames) override
    {
        leftProcessor->setBlockSize(frames);
        rightProcessor->setBlockSize(frames);
        // Only the mono to stereo path uses the copy, so without mono input it keeps its initial
        // 512 frames.
        if (monoInputSupported != 0)
            inputCopy.resize(frames);
    }

    void onReset() override
    {
        leftProcessor->reset();
        rightProcessor->reset();
    }

    bool isChannelLayoutSupported(int layout) const override
    {
        // Both layouts that turn one input into two outputs need mono input support. The base
        // class decides about every other layout, and has the last word on these two when support
        // is present.
        const bool spreadsMono = layout == ChannelLayout::MonoToDualMono || layout == ChannelLayout::MonoToStereo;
        if (spreadsMono && monoInputSupported == 0)
            return false;
        return AudioProcessor::isChannelLayoutSupported(layout);
    }

    // The left instance answers for both, which holds because both run on the same values and
    // modes.
    float getProcessingLatency() const override { return leftProcessor->getLatency(); }

    void onTempoChanged(float bpm) override
    {
        leftProcessor->setTempo(bpm);
        rightProcessor->setTempo(bpm);
    }

    void onForcedProcessingModeChanged(int mode) override
    {
        leftProcessor->setForcedProcessingMode(mode, true);
        rightProcessor->setForcedProcessingMode(mode, true);
    }

    void onProcessingModeChanged(int mode) override
    {
        leftProcessor->setProcessingMode(mode);
        rightProcessor->setProcessingMode(mode);
    }

    void onChannelLayoutChanged(int layout) override
    {
        leftProcessor->setChannelLayout(layout);
        rightProcessor->setChannelLayout(layout);
    }

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    using AudioProcessor::processActiveMonoToDualMono;
    using AudioProcessor::processActiveStereo;
    using AudioProcessor::processActiveDualMono;

    void processActiveMono(const T* input, T* output, int frames) override
    {
        leftProcessor->processMono(input, output, frames);
    }

    void processActiveMonoToStereo(const T* input, T* output0, T* output1, int frames) override
    {
        // The right instance reads a copy, since output 0 may be the input buffer.
        // Blocks beyond the copy's capacity run in pieces rather than overrun it.
        T* copy = inputCopy.getBuffer(0);
        // The step is the capacity, not the block size, so a longer block or a failed resize only
        // means more pieces. With a capacity of 512, a block of 1200 frames runs as 512, 512 and
        // 176.
        const int capacity = inputCopy.getCapacity();
        for (int start = 0; start < frames; start += capacity)
        {
            const int count = std::min(capacity, frames - start);
            // Copying piece by piece works in place too: earlier pieces wrote output 0 only up to
            // start, so the input from start onwards is still unprocessed.
            std::copy(input + start, input + start + count, copy);
            processPair(input + start, copy, output0 + start, output1 + start, count);
        }
    }

    // Both outputs carry the same signal, so one run of the left instance is enough. The right
    // instance does not run and its internal state does not advance.
    void processActiveMonoToDualMono(const T* input, T* output0, T* output1, int frames) override
    {
        leftProcessor->processMono(input, output0, frames);
        std::copy(output0, output0 + frames, output1);
    }

    void processActiveStereo(const T* input0, const T* input1, T* output0, T* output1, int frames) override
    {
        processPair(input0, input1, output0, output1, frames);
    }

    void processActiveDualMono(const T* input0, const T* input1, T* output0, T* output1, int frames) override
    {
        // Called through this, so an override of processActiveStereo in a derived class runs here
        // as well. The synchronized wrapper then takes its lock twice on one thread, which is why
        // that lock must be re-entrant.
        this->processActiveStereo(input0, input1, output0, output1, frames);
    }

    /** Take the left instance's forced mode, own mode or layout as the wrapper's. */
    void refreshForcedProcessingMode() { this->setForcedProcessingMode(leftProcessor->getForcedProcessingMode(), true); }
    void refreshProcessingMode() { this->setProcessingMode(leftProcessor->getProcessingMode()); }
    void refreshChannelLayout() { this->setChannelLayout(leftProcessor->getChannelLayout()); }

    // ---- component side

    bool validateParameter(int index, float value) override { return leftProcessor->validateParameter(index, value); }

    Result validateMetadata(const String& key, const Variant& value) override
    {
        return leftProcessor->validateMetadata(key, value);
    }

    void parameterChanged(int index, float value) override
    {
        leftProcessor->setParameterValue(index, value);
        rightProcessor->setParameterValue(index, value);
    }

    void parameterDefaultChanged(int index, float value) override
    {
        leftProcessor->setParameterDefaultValue(index, value);
        rightProcessor->setParameterDefaultValue(index, value);
    }

    void parameterRangeChanged(int index, const ParameterRange& range) override
    {
        leftProcessor->setParameterRange(index, range);
        rightProcessor->setParameterRange(index, range);
    }

    // Each instance stores its own current values. They match because parameterChanged gives both
    // the same ones.
    void defaultsStored() override
    {
        leftProcessor->storeCurrentAsDefault();
        rightProcessor->storeCurrentAsDefault();
    }

    void metadataChanged(const String& key, const Variant& value) override
    {
        leftProcessor->setMetadataValue(key, value);
        rightProcessor->setMetadataValue(key, value);
    }

private:
    // For double, both instances are handed over in one call; other sample types run left, then
    // right. In that second case output 0 is written before input 1 is read, so the two must not
    // overlap. The mono to stereo path meets this by passing its copy as input 1.
    void processPair(const T* input0, const T* input1, T* output0, T* output1, int frames)
    {
        if constexpr (std::is_same_v<T, double>)
        {
            processMonoPair(*leftProcessor, *rightProcessor, input0, input1, output0, output1, frames);
        }
        else
        {
            leftProcessor->processMono(input0, output0, frames);
            rightProcessor->processMono(input1, output1, frames);
        }
    }

    std::unique_ptr<Instance> leftProcessor;
    std::unique_ptr<Instance> rightProcessor;
    TemporaryBufferHolder<T, 1, StandardAllocator> inputCopy;
    int monoInputSupported;
};
} // namespace Corvane
