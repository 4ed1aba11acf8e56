#pragma once

#include "core/misc/IntTypes.h"
#include "ui/controls/FilmStripIconButton.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/popups/BasePopupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PraxelAudioApplication;

// The tempo and metronome popup: the tempo typed, tapped or locked against
// preset changes, and the metronome on or off with its signature and level.
// It keeps nothing of its own: every control reads and writes the program's
// "Preset BPM" and the session's tempo lock and metronome settings.
class TempoSettingsComponent : public BasePopupComponent
{
public:
    // The square TAP button: its word in a font that fits the square.
    class TapButton : public TextButtonMidiAware
    {
    public:
        using TextButtonMidiAware::TextButtonMidiAware;
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    static constexpr int designWidth = 400;
    static constexpr int designHeight = 300;
    static constexpr double defaultBpm = 120.0;
    static constexpr double minimumBpm = 2.0;
    static constexpr double maximumBpm = 960.0;

    // Milliseconds for the taps; every popup shares one tap series.
    using Clock = std::function<Corvane::int64()>;
    static void setTapClock(Clock clock);

    TempoSettingsComponent(PraxelAudioApplication& application, const juce::String& name);
    ~TempoSettingsComponent() override;

    void layout() override;
    void onIdle() override;
    void popupShown() override;

    // As the fields' edits and the buttons' clicks do.
    void applyBpmText(const juce::String& text);
    void applySignatureText(const juce::String& text);
    void tap();
    void lockClicked();
    void metronomeClicked();

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    IconButton& getCloseButton() noexcept { return closeButton; }
    TapButton& getTapButton() noexcept { return tapButton; }
    FilmStripIconButton& getMetronomeButton() noexcept { return metronomeButton; }
    FilmStripKnob& getLevelKnob() noexcept { return levelKnob; }
    FilmStripIconButton& getLockButton() noexcept { return lockButton; }
    juce::Label& getBpmCaption() noexcept { return bpmCaption; }
    juce::Label& getBpmField() noexcept { return bpmField; }
    juce::Label& getMetronomeCaption() noexcept { return metronomeCaption; }
    juce::Label& getSignatureField() noexcept { return signatureField; }

private:
    juce::String signatureText() const;
    void setUpField(juce::Label& field);

    PraxelAudioApplication& praxelApplication;

    juce::Label titleLabel;
    IconButton closeButton;
    TapButton tapButton;
    FilmStripIconButton metronomeButton;
    FilmStripKnob levelKnob;
    FilmStripIconButton lockButton;
    juce::Label bpmCaption;
    juce::Label bpmField;
    juce::Label metronomeCaption;
    juce::Label signatureField;
    double lastShownBpm = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TempoSettingsComponent)
};
