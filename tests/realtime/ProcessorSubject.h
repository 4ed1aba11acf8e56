#pragma once

#include "RealtimeSubject.h"

#include "framework/components/ProgrammableComponent.h"
#include "framework/processors/AudioProcessor.h"

#include <functional>
#include <memory>

namespace RealtimeTest
{
/** A framework processor as a subject: the host's generic process entry in
    one channel layout, every parameter swept to a new value per step. */
class ProcessorSubject : public RealtimeSubject
{
public:
    struct Options
    {
        int layout = Corvane::ChannelLayout::Mono;
        bool settingsOnAudioThread = true;
        bool concurrentSettings = false;
        bool locksByDesign = false;
        // The dry signal reaches the output unchanged (a tuner, a gate, a delay's dry path).
        bool passesInputThrough = false;
        // Parameters the sweep leaves alone (such as one that switches the processor off).
        std::vector<int> fixedParameters;
        // Extra setting changes of a step, beside the parameter sweep.
        std::function<void(std::uint32_t)> extraSettings;
        // What the processor needs to outlive it (an archive, a grid).
        std::shared_ptr<void> keepAlive;
    };

    ProcessorSubject(std::unique_ptr<Corvane::AudioProcessor> processor, Corvane::ProgrammableComponent* parameters,
                     Options options);

    void prepare(float rate, int blockSize) override;
    void process(float* left, float* right, int frames) override;
    void process(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                 int frames) override;
    int numOutputChannels() const override;
    void changeSettings(std::uint32_t step) override;
    bool settingsOnAudioThread() const override { return options.settingsOnAudioThread; }
    bool concurrentSettings() const override { return options.concurrentSettings; }
    bool setProcessingMode(int mode) override;
    bool locksByDesign() const override { return options.locksByDesign; }
    NonFiniteInput nonFiniteInput() const override
    {
        return options.passesInputThrough ? NonFiniteInput::passedThrough : NonFiniteInput::caught;
    }

    Corvane::AudioProcessor& getProcessor() noexcept { return *processor; }

private:
    Options options;
    std::unique_ptr<Corvane::AudioProcessor> processor;
    Corvane::ProgrammableComponent* parameters;
};

/** A programmable processor of the framework as a subject. */
template <typename P>
std::unique_ptr<RealtimeSubject> makeProcessorSubject(std::unique_ptr<P> processor,
                                                      ProcessorSubject::Options options = {})
{
    Corvane::ProgrammableComponent* parameters = processor.get();
    return std::make_unique<ProcessorSubject>(std::move(processor), parameters, std::move(options));
}

/** A normalised value in [0, 1] for parameter index at a step, spread so that
    neighbouring steps jump far. */
float sweptValue(int index, std::uint32_t step) noexcept;
} // namespace RealtimeTest
