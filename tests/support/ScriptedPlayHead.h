#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace Corvane::test
{
// A host's play head that answers what the test sets: no position while
// present is false, a position without a tempo while withTempo is false or
// bpm is not above 0. Atomic, so a test may change it while the audio thread asks.
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present.load())
            return {};
        PositionInfo info;
        const double tempo = bpm.load();
        if (withTempo.load() && tempo > 0.0)
            info.setBpm(tempo);
        return info;
    }

    std::atomic<bool> present { true };
    std::atomic<bool> withTempo { true };
    std::atomic<double> bpm { 120.0 };
};
} // namespace Corvane::test
