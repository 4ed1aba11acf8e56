#pragma once

#include "cabinet/manager/PraxelCabinetManager.h"
#include "core/containers/Array.h"
#include "core/files/File.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/cabinet/CabinetEqualizerComponent.h"
#include "ui/cabinet/CabinetMicPositionerComponent.h"
#include "ui/controls/ComboBoxWithClickCallback.h"
#include "ui/controls/FilmStripIconButton.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/ImageSlider.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/SliderMidiAware.h"
#include "ui/controls/TextButtonMidiAware.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The "Cab" view: the two cabinet slots side by side, slot 1 on the left and
// slot 2 on the right, each playing an internal cabinet or an impulse-response
// file, with the controls both slots share down the middle.
class CabinetComponent : public Corvane::juce_ext::AudioApplicationEditor,
                         public CabinetMicPositionerComponent::MicPositionListener
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;
    static constexpr int numSlots = 2;
    static constexpr int numKnobs = 6;
    static constexpr int numLinks = 6;
    static constexpr int numCaptions = 7;

    // The knobs of a slot, in the order they are bound and their links are held.
    enum Knob
    {
        distance = 0,
        angle,
        highPass,
        lowPass,
        level,
        room
    };

    // Everything one slot owns; slot 1 and slot 2 differ only in what they act on.
    struct Slot
    {
        Slot(PraxelAudioApplication& application, int cabinetNumber);

        ComboBoxWithClickCallback internalCabinetSelector { "" };
        ComboBoxWithClickCallback externalIRSelector { "" };
        IconButton previousMicrophoneButton;
        IconButton nextMicrophoneButton;
        IconButton previousIRButton;
        IconButton nextIRButton;
        IconButton equalizerButton;
        FilmStripIconButton internalCabinetPowerButton;
        FilmStripIconButton externalIRPowerButton;
        FilmStripIconButton phaseButton;
        juce::Label cabinetNameLabel;
        juce::Label blendShareLabel;
        juce::Label panLeftLabel;
        juce::Label panRightLabel;
        juce::Label panValueLabel;
        juce::Label internalCabinetTitleLabel;
        juce::Label externalIRTitleLabel;
        CabinetMicPositionerComponent micPositioner;
        CabinetEqualizerComponent equalizerPanel;
        // Held distance, angle, high-pass, low-pass, level, room.
        FilmStripKnob knobs[numKnobs];
        SliderMidiAware panSlider { juce::Slider::LinearVertical, "" };
        KnobListeningValueLabel valueLabels[numKnobs];
        juce::ImageComponent cabinetWarningIcon;
        juce::ImageComponent irWarningIcon;
        juce::ImageComponent irInfoIcon;
        Corvane::Array<Corvane::File> irFiles;
    };

    // The cabinets come from the given catalogue, the process-wide one unless a test gives its own.
    CabinetComponent(PraxelAudioApplication& application, const juce::String& name,
                     PraxelCabinetManager& cabinets = PraxelCabinetManager::getInstance());
    ~CabinetComponent() override;

    void paint(juce::Graphics& g) override;
    void layout() override;
    // Pulls the host parameters and the program's cabinet keys into the controls.
    void onIdle() override;

    // A knob the user moved: its linked twin in the other slot follows.
    void sliderValueChanged(juce::Slider* slider) override;
    // A cabinet, an impulse-response file or "Load..." chosen in a selector.
    void comboBoxChanged(juce::ComboBox* box) override;
    void micPositionChanged(CabinetMicPositionerComponent* positioner) override;
    void micPositionDragStarted(CabinetMicPositionerComponent*) override {}
    void micPositionDragEnded(CabinetMicPositionerComponent*) override {}

    // Refills both internal-cabinet selectors from the catalogue.
    void rebuildInternalCabinetMenus();
    // Fills a slot's impulse-response selector from the folder of its file.
    void refreshExternalIRSelector(int slot);
    // Rebuilds the cabinet menus and impulse-response displays of both slots.
    void refreshCabinetSelectors();
    // Tells the user that a slot refused the chosen file, and shows what the slot kept.
    void showInvalidAudioFileAlert(int slot);

    // Menu ids of both kinds of selector.
    static constexpr int resistiveLoadId = 1;
    static constexpr int loadFileId = 1;
    static constexpr int firstEntryId = 1000;

    // Host parameters of a slot's knobs, in knob order.
    static int knobHostIndex(int slot, Knob knob);
    // The program key of a knob's link.
    static const char* linkKey(Knob knob);

    Slot& getSlot(int slot) noexcept { return slots[slot]; }
    ImageSlider& getBlendSlider() noexcept { return blendSlider; }
    TextButtonMidiAware& getProcessingModeButton() noexcept { return processingModeButton; }
    FilmStripIconButton& getLinkButton(Knob knob) noexcept { return linkButtons[knob]; }
    // Held in the order "MIC DISTANCE", "MIC ANGLE", "HI PASS", "LO PASS", "LEVEL", "ROOM", "PHASE".
    juce::Label& getCaptionLabel(int index) noexcept { return captionLabels[index]; }

    // The y of each separator line in the view's pixels, as the paint step draws them.
    void getSeparatorRows(int rows[numKnobs]) const;

private:
    Corvane::Variant read(const char* key) const;
    bool isInternal(int slot) const;
    bool isLinked(Knob knob) const;
    // Sets a host parameter as the user would, telling the host.
    void setHostValue(int index, float value);
    float hostValue(int index) const;
    void stepMicrophone(int slot, bool forward);
    void stepImpulseResponse(int slot, bool forward);
    void chooseImpulseResponseFile(int slot);
    void internalCabinetChosen(int slot);
    void impulseResponseChosen(int slot);
    void installCallbacks();

    PraxelAudioApplication& praxelApplication;
    PraxelCabinetManager& cabinets;
    Slot slots[numSlots];
    // Held in knob order: distance, angle, high-pass, low-pass, level, room.
    FilmStripIconButton linkButtons[numLinks];
    juce::Label captionLabels[numCaptions];
    ImageSlider blendSlider;
    TextButtonMidiAware processingModeButton { "" };
    juce::Image rail;
};
