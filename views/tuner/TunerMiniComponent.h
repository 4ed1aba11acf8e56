#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/meters/VectorSimpleTunerMeterV2.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The small tuner over the tuner button: a needle dot and the note under it.
// Every click goes through it to the button beneath.
class TunerMiniComponent : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    static constexpr int designWidth = 72;
    static constexpr int designHeight = 104;
    static constexpr int needleSteps = 100;

    explicit TunerMiniComponent(PraxelAudioApplication& application);

    void layout() override;
    void onIdle() override;

    VectorSimpleTunerMeterV2& getNeedleMeter() noexcept { return needleMeter; }
    juce::Label& getNoteLabel() noexcept { return noteLabel; }

private:
    PraxelAudioApplication& praxelApplication;

    VectorSimpleTunerMeterV2 needleMeter;
    juce::Label noteLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TunerMiniComponent)
};
