#pragma once

#include "framework/processors/BaseSpecializedAudioProcessor.h"

#include <algorithm>
#include <type_traits>

namespace Corvane
{
/** A processor that implements only the routines of its own sample type T. Blocks
    of the other sample type are converted into the scratch buffers in one pass,
    run through T's installed routine and converted back: float to double is
    exact, double to float rounds to nearest. Frames per call should not exceed
    the scratch capacity (the block size last set, rounded up to a power of two). */
template <typename T>
class SpecializedAudioProcessor : public BaseSpecializedAudioProcessor<T>
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>, "samples are float or double");
    using U = std::conditional_t<std::is_same_v<T, double>, float, double>;

public:
    using BaseSpecializedAudioProcessor<T>::BaseSpecializedAudioProcessor;
    using AudioProcessor::processMono;
    using AudioProcessor::processMonoToDualMono;
    using AudioProcessor::processMonoToStereo;
    using AudioProcessor::processStereo;
    using AudioProcessor::processDualMono;

    void processMono(const U* input, U* output, int frames) override
    {
        const unsigned family = this->getInstalledFamily();
        T* in = this->getInputScratch(0);
        T* out = this->getOutputScratch(0);
        forEachChunk(frames, [&](int start, int count) {
            convert(input + start, in, count);
            this->template runMono<T>(family, in, out, count);
            convert(out, output + start, count);
        }, [&] { silence(output, frames); });
    }

    void processMonoToDualMono(const U* input, U* output0, U* output1, int frames) override
    {
        const unsigned family = this->getInstalledFamily();
        T* in = this->getInputScratch(0);
        T* out0 = this->getOutputScratch(0);
        T* out1 = this->getOutputScratch(1);
        forEachChunk(frames, [&](int start, int count) {
            convert(input + start, in, count);
            this->template runMonoToDualMono<T>(family, in, out0, out1, count);
            convert(out0, output0 + start, count);
            convert(out1, output1 + start, count);
        }, [&] { silence(output0, frames); silence(output1, frames); });
    }

    void processMonoToStereo(const U* input, U* output0, U* output1, int frames) override
    {
        const unsigned family = this->getInstalledFamily();
        T* in = this->getInputScratch(0);
        T* out0 = this->getOutputScratch(0);
        T* out1 = this->getOutputScratch(1);
        forEachChunk(frames, [&](int start, int count) {
            convert(input + start, in, count);
            this->template runMonoToStereo<T>(family, in, out0, out1, count);
            convert(out0, output0 + start, count);
            convert(out1, output1 + start, count);
        }, [&] { silence(output0, frames); silence(output1, frames); });
    }

    void processStereo(const U* input0, const U* input1, U* output0, U* output1, int frames) override
    {
        const unsigned family = this->getInstalledFamily();
        T* in0 = this->getInputScratch(0);
        T* in1 = this->getInputScratch(1);
        T* out0 = this->getOutputScratch(0);
        T* out1 = this->getOutputScratch(1);
        forEachChunk(frames, [&](int start, int count) {
            convert(input0 + start, in0, count);
            convert(input1 + start, in1, count);
            this->template runStereo<T>(family, in0, in1, out0, out1, count);
            convert(out0, output0 + start, count);
            convert(out1, output1 + start, count);
        }, [&] { silence(output0, frames); silence(output1, frames); });
    }

    void processDualMono(const U* input0, const U* input1, U* output0, U* output1, int frames) override
    {
        const unsigned family = this->getInstalledFamily();
        T* in0 = this->getInputScratch(0);
        T* in1 = this->getInputScratch(1);
        T* out0 = this->getOutputScratch(0);
        T* out1 = this->getOutputScratch(1);
        forEachChunk(frames, [&](int start, int count) {
            convert(input0 + start, in0, count);
            convert(input1 + start, in1, count);
            this->template runDualMono<T>(family, in0, in1, out0, out1, count);
            convert(out0, output0 + start, count);
            convert(out1, output1 + start, count);
        }, [&] { silence(output0, frames); silence(output1, frames); });
    }

private:
    // A whole block is converted in one pass. A block longer than the scratch
    // (a caller that broke its word) runs in pieces rather than overrun it, and
    // before any block size was set there is no scratch at all: silence.
    template <typename Chunk, typename Silence>
    void forEachChunk(int frames, Chunk&& chunk, Silence&& noScratch)
    {
        const int capacity = this->getScratchCapacity();
        if (capacity == 0)
        {
            noScratch();
            return;
        }
        for (int start = 0; start < frames; start += capacity)
            chunk(start, std::min(capacity, frames - start));
    }

    static void silence(U* output, int frames) noexcept
    {
        for (int i = 0; i < frames; ++i)
            output[i] = U(0);
    }

    template <typename From, typename To>
    static void convert(const From* source, To* destination, int frames) noexcept
    {
        for (int i = 0; i < frames; ++i)
            destination[i] = static_cast<To>(source[i]);
    }
};
} // namespace Corvane
