/*
 * Adapts a framework processor to the subject interface: prepare() hands over rate, block size and
 * layout and then resets, and both process() forms go through the processor's generic entry with
 * two channels each way. Setting changes sweep the parameters with sweptValue(), then run any
 * extra changes.
 */
#include "ProcessorSubject.h"

#include <algorithm>

namespace RealtimeTest
{
float sweptValue(int index, std::uint32_t step) noexcept
{
    // Golden-ratio steps visit the range evenly with no period a short run sees.
    const double x = 0.6180339887498949 * static_cast<double>(step + 1) + 0.37 * static_cast<double>(index);
    return static_cast<float>(x - static_cast<double>(static_cast<long long>(x)));
}

ProcessorSubject::ProcessorSubject(std::unique_ptr<Corvane::AudioProcessor> p, Corvane::ProgrammableComponent* c,
                                   Options o)
    : options(std::move(o)), processor(std::move(p)), parameters(c)
{
}

void ProcessorSubject::prepare(float rate, int blockSize)
{
    processor->setSampleRate(rate);
    processor->setBlockSize(blockSize);
    processor->setChannelLayout(options.layout);
    processor->reset();
}

void ProcessorSubject::process(float* left, float* right, int frames)
{
    float* channels[2] = { left, right };
    processor->process(channels, channels, 2, 2, frames);
}

void ProcessorSubject::process(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                               int frames)
{
    // The entry takes non-const channel pointers for its inputs, hence the cast.
    double* inputs[2] = { const_cast<double*>(inLeft), const_cast<double*>(inRight) };
    double* outputs[2] = { outLeft, outRight };
    processor->process(inputs, outputs, 2, 2, frames);
}

int ProcessorSubject::numOutputChannels() const
{
    // In mono the right buffer is still passed in, but the runner checks only the left.
    return options.layout == Corvane::ChannelLayout::Mono ? 1 : 2;
}

void ProcessorSubject::changeSettings(std::uint32_t step)
{
    if (parameters != nullptr)
    {
        const auto& fixed = options.fixedParameters;
        for (int i = 0; i < parameters->getNumParameters(); ++i)
            if (std::find(fixed.begin(), fixed.end(), i) == fixed.end())
                parameters->setParameterValue(i, sweptValue(i, step));
    }
    if (options.extraSettings)
        options.extraSettings(step);
}

bool ProcessorSubject::setProcessingMode(int mode)
{
    processor->setProcessingMode(mode);
    return true;
}
} // namespace RealtimeTest
