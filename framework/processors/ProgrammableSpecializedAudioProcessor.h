#pragma once

#include "framework/components/ProgrammableComponent.h"
#include "framework/processors/SpecializedAudioProcessor.h"

namespace Corvane
{
/** Base of every model with named parameters and metadata: a processor of
    sample type T that is also a programmable component. The component part is
    destroyed first, then the scratch buffers, then the processor part. */
template <typename T>
class ProgrammableSpecializedAudioProcessor : public SpecializedAudioProcessor<T>, public ProgrammableComponent
{
public:
    ProgrammableSpecializedAudioProcessor(int numInputs, int numOutputs, float sampleRate, const String& name,
                                          int numParameters)
        : SpecializedAudioProcessor<T>(numInputs, numOutputs, sampleRate),
          ProgrammableComponent(name, numParameters)
    {
    }

    ~ProgrammableSpecializedAudioProcessor() override = default;
};
} // namespace Corvane
