#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/controls/FilmStripIconButton.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/KnobListeningValueLabel.h"

// A translucent panel with a cabinet's three peaking bands: per band a power
// button and frequency, gain and width knobs with their read-outs, each bound
// to a host parameter of the application. The controls follow the host on the
// idle tick; a band switched off keeps working but is drawn dimmed.
class CabinetEqualizerComponent : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    static constexpr int numBands = 3;
    // Knobs are held frequency 1..3, gain 1..3, width 1..3.
    enum KnobKind
    {
        frequency = 0,
        gain = 1,
        width = 2,
        numKnobKinds = 3
    };
    static constexpr int numKnobs = numBands * numKnobKinds;
    static constexpr int designWidth = 564;
    static constexpr int designHeight = 200;
    static constexpr float offAlpha = 0.4f;

    // The host parameters of a cabinet's controls; cabinets are counted from 0
    // (0 is "Cab1", any other the second), as the shared host parameter table
    // counts them.
    static int powerHostIndex(int cabinet, int band);
    static int knobHostIndex(int cabinet, KnobKind kind, int band);

    // Cabinet number 1 shows the first cabinet; any other number the second.
    CabinetEqualizerComponent(Corvane::juce_ext::AudioApplication& application, int cabinetNumber,
                              const juce::String& name);
    ~CabinetEqualizerComponent() override;

    // The cabinet shown, counted from 0.
    int getCabinet() const noexcept { return cabinet; }
    FilmStripIconButton& getPowerButton(int band) { return *powerButtons[band]; }
    FilmStripKnob& getKnob(KnobKind kind, int band) { return *knobs[kind * numBands + band]; }
    KnobListeningValueLabel& getValueLabel(KnobKind kind, int band) { return *labels[kind * numBands + band]; }

    void paint(juce::Graphics& g) override;
    void layout() override;
    void onIdle() override;

private:
    juce::OwnedArray<FilmStripIconButton> powerButtons;
    juce::OwnedArray<FilmStripKnob> knobs;
    juce::OwnedArray<KnobListeningValueLabel> labels;
    int cabinet;
};
