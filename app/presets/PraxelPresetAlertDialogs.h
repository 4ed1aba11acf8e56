#pragma once

#include "app/presets/PraxelPresetDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset manager's dialogs as modal alert windows over the processor's
    active editor. An answer that arrives after that editor has gone is dropped. */
class PraxelPresetAlertDialogs : public PraxelPresetDialogs
{
public:
    explicit PraxelPresetAlertDialogs(juce::AudioProcessor& processor) : processor(processor) {}

    void showError(const juce::String& text, std::function<void()> onClosed) override;

private:
    juce::AudioProcessor& processor;
};
