/*
 * Keeps aligned scratch buffers of type T, one for each input and output channel, for a derived
 * processor to convert through. The constructor makes the tables with null entries, setBlockSize
 * allocates or enlarges the buffers, and the channel-count hooks add entries. A block size must
 * therefore be set before scratch is used, and pointers must be fetched again after it grows.
 */
#pragma once

#include "core/memory/AlignedMemory.h"
#include "framework/processors/AudioProcessor.h"

#include <algorithm>
#include <cassert>
#include <memory>

namespace Corvane
{
/** A processor that computes in sample type T, with one scratch buffer per input
    and per output channel through which callers of the other sample type are
    served. The buffers grow to the next power of two of the largest block size
    and never shrink, so varying block sizes cost few reallocations. */
template <typename T>
class BaseSpecializedAudioProcessor : public AudioProcessor
{
public:
    // Virtual calls made in the base constructor do not reach the overrides here, so the tables
    // are sized from the arguments. A negative count becomes 0, as it would otherwise turn into a
    // huge size_t.
    BaseSpecializedAudioProcessor(int numInputs, int numOutputs, float sampleRate)
        : AudioProcessor(numInputs, numOutputs, sampleRate),
          inputEntries(std::max(numInputs, 0)),
          outputEntries(std::max(numOutputs, 0))
    {
        // Done in the body because the tables are declared before the entry counts, and members
        // are initialised in declaration order.
        inputScratch = std::make_unique<T*[]>(static_cast<std::size_t>(inputEntries));
        outputScratch = std::make_unique<T*[]>(static_cast<std::size_t>(outputEntries));
    }

    ~BaseSpecializedAudioProcessor() override
    {
        freeAll(inputScratch.get(), inputEntries);
        freeAll(outputScratch.get(), outputEntries);
    }

    void setBlockSize(int frames) override
    {
        // Returns before the base is called too, so the previous block size stays in force.
        if (frames <= 0)
            return;
        ensureScratchCapacity(frames);
        AudioProcessor::setBlockSize(frames);
    }

    void onNumInputsChanged(int count) override { growEntries(inputScratch, inputEntries, count); }
    void onNumOutputsChanged(int count) override { growEntries(outputScratch, outputEntries, count); }

    int getScratchCapacity() const noexcept { return scratchCapacity; }

protected:
    void ensureScratchCapacity(int frames)
    {
        int capacity = 1;
        // 480 frames give 512, and 513 give 1024. Doubling stops at 2^30, the largest power of two
        // that an int holds.
        while (capacity < frames && capacity < (1 << 30))
            capacity <<= 1;
        if (capacity <= scratchCapacity)
            return;
        replaceAll(inputScratch.get(), inputEntries, capacity);
        replaceAll(outputScratch.get(), outputEntries, capacity);
        scratchCapacity = capacity;
    }

    T* getInputScratch(int channel) const noexcept
    {
        assert(channel >= 0 && channel < inputEntries);
        return inputScratch[static_cast<std::size_t>(channel)];
    }

    T* getOutputScratch(int channel) const noexcept
    {
        assert(channel >= 0 && channel < outputEntries);
        return outputScratch[static_cast<std::size_t>(channel)];
    }

private:
    static void freeAll(T** buffers, int count)
    {
        for (int i = 0; i < count; ++i)
            freeAligned(buffers[i]);
    }

    static void replaceAll(T** buffers, int count, int capacity)
    {
        for (int i = 0; i < count; ++i)
        {
            // The old samples are not carried over; scratch holds nothing between blocks.
            freeAligned(buffers[i]);
            buffers[i] = allocateAligned<T>(static_cast<std::size_t>(capacity));
        }
    }

    void growEntries(std::unique_ptr<T*[]>& buffers, int& entries, int count)
    {
        if (count <= entries)
            return;
        auto grown = std::make_unique<T*[]>(static_cast<std::size_t>(count));
        for (int i = 0; i < entries; ++i)
            grown[static_cast<std::size_t>(i)] = buffers[static_cast<std::size_t>(i)];
        // Existing buffers keep their addresses; only added channels allocate. Before the first
        // block size they stay null.
        for (int i = entries; i < count; ++i)
            grown[static_cast<std::size_t>(i)] =
                scratchCapacity > 0 ? allocateAligned<T>(static_cast<std::size_t>(scratchCapacity)) : nullptr;
        buffers = std::move(grown);
        entries = count;
    }

    std::unique_ptr<T*[]> inputScratch;
    std::unique_ptr<T*[]> outputScratch;
    int scratchCapacity = 0;
    // The highest channel count so far, which can exceed the current one.
    int inputEntries;
    int outputEntries;
};
} // namespace Corvane
