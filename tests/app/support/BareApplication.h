#pragma once

#include "framework/descriptors/AudioApplicationDescriptor.h"
#include "framework/juce_ext/AudioApplication.h"

namespace AppTest
{
// The bridge alone, for what the product declares on it: host parameters and session metadata.
class BareApplication : public Corvane::juce_ext::AudioApplication
{
public:
    explicit BareApplication(int numParameters = 0) : AudioApplication(&descriptor)
    {
        descriptor.setNumParameters(numParameters);
        openCallbacks();
    }
    const Corvane::AudioApplicationDescriptor& getApplicationDescriptor() const override { return descriptor; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void process(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

private:
    Corvane::AudioApplicationDescriptor descriptor;
};
} // namespace AppTest
