/*
 * Shows two cabinet slots side by side, each set to either an internal cabinet or an impulse
 * response file, with the controls that mix them. State lives outside the view: knob, pan, phase,
 * blend and mode values in host parameters; model, source, file path and link flags in the
 * program's metadata. User actions write there, and onIdle reads values back into the controls
 * without notifications, so a display update is not taken for a user's change. The microphone
 * menus are built from the cabinet manager's catalogue, the file lists from the folder of the
 * stored path.
 */
#include "views/cabinet/CabinetComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelHostParameters.h"
#include "app/declarations/PraxelText.h"
#include "core/containers/LinkedHashMap.h"
#include "core/containers/Set.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/parameters/ParameterTextToValueMapper.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/platform/FileChooserService.h"
#include "ui/popups/AlertHelper.h"

namespace
{
constexpr float iconScale = 0.75f;
constexpr int numKnobFrames = 129;
constexpr float knobScale = 0.5f;
constexpr float blendScale = 0.25f;
constexpr int blendLength = 1320;

// Host parameters of the knobs, slot by slot, in knob order.
constexpr PraxelHostParameters::CabinetParameters cab1 = PraxelHostParameters::cabinets[0];
constexpr PraxelHostParameters::CabinetParameters cab2 = PraxelHostParameters::cabinets[1];
// Indexed by slot, then by Knob. The same order runs through knobSpecs, knobTitles, linkKeys,
// linkTitles and the first six captionTexts, so a knob moved in one table must move in all of
// them.
constexpr int knobHosts[CabinetComponent::numSlots][CabinetComponent::numKnobs] {
    { cab1.micZ, cab1.micAngle, cab1.hpf, cab1.lpf, cab1.level, cab1.room },
    { cab2.micZ, cab2.micAngle, cab2.hpf, cab2.lpf, cab2.level, cab2.room },
};
constexpr int panHosts[] { cab1.panning, cab2.panning };
constexpr int phaseHosts[] { cab1.phase, cab2.phase };
// The positioner's parameters (microphone X, Y, Z and angle), from these on.
constexpr int positionerHosts[CabinetComponent::numSlots] { cab1.micX, cab2.micX };
// The constructor binds the positioner's local indices by adding them to micX, which works only if
// the parameters are consecutive. The check pins the angle to the fourth place, local index 3.
static_assert(cab1.micAngle == cab1.micX + 3 && cab2.micAngle == cab2.micX + 3);
constexpr int blendHost = PraxelHostParameters::cabinetsBalanceParameter;
constexpr int modeHost = PraxelHostParameters::cabinetsProcessingModeParameter;

namespace Text = Praxel::Text;
// Metadata keys, one per slot. An unset model means the resistive load, and an unset path means no
// file.
const char* const modelKeys[] { Text::cab1Model, Text::cab2Model };
const char* const irPathKeys[] { Text::cab1IRPath, Text::cab2IRPath };
const char* const typeKeys[] { Text::cab1Type, Text::cab2Type };
const char* const linkKeys[CabinetComponent::numLinks] {
    Text::cabsLinkDistance, Text::cabsLinkAngle, Text::cabsLinkHPF,
    Text::cabsLinkLPF,      Text::cabsLinkLevel, Text::cabsLinkRoom,
};

constexpr float dimmed = 0.4f;
constexpr float infoOpacity = 0.8f;
// The equaliser panel fades further while its microphone is dragged, to show the speaker beneath.
constexpr float draggedPanelFactor = 0.25f;

// What a knob returns to on a double-click, and what its read-out shows.
struct KnobSpec
{
    // Passed on when the knob is bound. The other fields only shape the read-out's text; the knob
    // itself runs on the host value.
    float defaultValue;
    double minimum, maximum;
    int decimals;
    const char* unit;
};

const KnobSpec knobSpecs[CabinetComponent::numKnobs] {
    { 0.0f, 0.0, 100.0, 0, "%" },
    { 0.0f, 0.0, 45.0, 0, "\xc2\xb0" },
    { 0.0f, 10.0, 400.0, 0, "Hz" },
    // The top of the range held in single precision, so that it prints as 22.0.
    { 1.0f, 6.0, static_cast<double>(22.05f), 1, "KHz" },
    { 0.0f, -18.0, 18.0, 0, "dB" },
    { 0.0f, 0.0, 100.0, 0, "%" },
};

const char* const knobTitles[CabinetComponent::numKnobs] {
    "Microphone Distance", "Microphone Angle", "High Pass Filter", "Low Pass Filter", "Level Level", "Room Level",
};

const char* const captionTexts[CabinetComponent::numCaptions] {
    "MIC DISTANCE", "MIC ANGLE", "HI PASS", "LO PASS", "LEVEL", "ROOM", "PHASE",
};

const char* const linkTitles[CabinetComponent::numLinks] {
    "Link Microphone Distance Settings", "Link Microphone Angle Settings", "Link Cabinet HPF Settings",
    "Link Cabinet LPF Settings",         "Link Cabinet Level Settings",    "Link Cabinet Room Settings",
};

// The knob rows, top to bottom: the row's y and the knob held there, with the
// slot-1 knob's x; slot 2 mirrors it about the middle. Each link toggle sits
// in the row of the knob it links.
struct Row
{
    int y;
    CabinetComponent::Knob knob;
    int x;
    int caption;
};

// The rows are 83 or 84 units apart and go on to phaseRowY at the same pace, which is why
// getSeparatorRows can work with one spacing. The last number picks the caption, which follows
// knob order and not row order: the third row holds room, caption 5.
constexpr Row rows[CabinetComponent::numKnobs] {
    { 240, CabinetComponent::distance, 671, 0 }, { 323, CabinetComponent::angle, 694, 1 },
    { 406, CabinetComponent::room, 704, 5 },     { 489, CabinetComponent::level, 704, 4 },
    { 573, CabinetComponent::highPass, 694, 2 }, { 656, CabinetComponent::lowPass, 671, 3 },
};
constexpr int phaseRowY = 739;
constexpr int valueLabelOffset = 70;

// Design centres of the per-slot controls: slot 1, then slot 2.
struct Centre
{
    int x1, y1, x2, y2;
};

// Picks the half of the centre pair that belongs to the slot. The pairs are written out because
// not all of them mirror: the previous-microphone button stays left of its selector in both slots,
// at 203 beside 383 and at 1036 beside 1216.
void place(Corvane::juce_ext::ComponentResizeHelper& helper, juce::Component& c, int slot, Centre where)
{
    if (slot == 0)
        helper.setCentrePosition(c, where.x1, where.y1);
    else
        helper.setCentrePosition(c, where.x2, where.y2);
}

void setText(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
}

juce::String irInfoText()
{
    return juce::String("When using external IRs, the cabinet impedance seen by the amplifier is still defined by the "
                        "current Internal Cabinet selection.\n")
        + "For more accurate results, select an Internal Cabinet of the same model as the one used to capture the IR "
          "whenever possible (microphone model does not affect the impedance, so you can choose any of the available "
          "for the selected cabinet).\n"
        + "If the same cabinet model is not available, select one with the closest speaker model and configuration.\n"
        + "If the IR already contains the impedance curve into it, set the Internal Cabinet to 'Disconnected' for "
          "optimal results.";
}
} // namespace

// Builds the controls of one slot; cabinetNumber counts from 1, while the rest of the view counts
// slots from 0. The six knobs are spelled out because components cannot be copied, so each array
// element is initialised in place.
CabinetComponent::Slot::Slot(PraxelAudioApplication& application, int cabinetNumber)
    : previousMicrophoneButton(ImageHelper::getImage("IconPrev.png"), iconScale, ""),
      nextMicrophoneButton(ImageHelper::getImage("IconNext.png"), iconScale, ""),
      previousIRButton(ImageHelper::getImage("IconPrev.png"), iconScale, ""),
      nextIRButton(ImageHelper::getImage("IconNext.png"), iconScale, ""),
      equalizerButton(ImageHelper::getImage("IconEqualizer.png"), iconScale, ""),
      internalCabinetPowerButton(ImageHelper::getImage("ButtonPower.png"), iconScale, false, ""),
      externalIRPowerButton(ImageHelper::getImage("ButtonPower.png"), iconScale, false, ""),
      phaseButton(ImageHelper::getImage("ButtonPhase.png"), iconScale, false, ""),
      micPositioner(application, "CabinetMicPositionerView"),
      equalizerPanel(application, cabinetNumber, "CabinetMicPositionerView"),
      knobs {
          { ImageHelper::getImage("KnobDefault3d.png"), numKnobFrames, false, "" },
          { ImageHelper::getImage("KnobDefault3d.png"), numKnobFrames, false, "" },
          { ImageHelper::getImage("KnobDefault3d.png"), numKnobFrames, false, "" },
          { ImageHelper::getImage("KnobDefault3d.png"), numKnobFrames, false, "" },
          { ImageHelper::getImage("KnobDefault3d.png"), numKnobFrames, false, "" },
          { ImageHelper::getImage("KnobDefault3d.png"), numKnobFrames, false, "" },
      }
{
}

int CabinetComponent::knobHostIndex(int slot, Knob knob)
{
    return knobHosts[slot][knob];
}

const char* CabinetComponent::linkKey(Knob knob)
{
    return linkKeys[knob];
}

// Children added later lie above those added earlier, so the order of the blocks below is also the
// stacking: the name labels cover the selectors, and the equaliser panels cover the microphone
// positioners. The internal cabinet menus are not filled here; that waits for a click on a
// selector or for refreshCabinetSelectors.
CabinetComponent::CabinetComponent(PraxelAudioApplication& application, const juce::String& name,
                                   PraxelCabinetManager& cabinetManager)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name)),
      praxelApplication(application),
      cabinets(cabinetManager),
      slots { { application, 1 }, { application, 2 } },
      linkButtons {
          { ImageHelper::getImage("ButtonLink.png"), iconScale, false, "" },
          { ImageHelper::getImage("ButtonLink.png"), iconScale, false, "" },
          { ImageHelper::getImage("ButtonLink.png"), iconScale, false, "" },
          { ImageHelper::getImage("ButtonLink.png"), iconScale, false, "" },
          { ImageHelper::getImage("ButtonLink.png"), iconScale, false, "" },
          { ImageHelper::getImage("ButtonLink.png"), iconScale, false, "" },
      },
      blendSlider(ImageHelper::getImage("SliderThumbDefaultHorizontal.png"), blendLength,
                  juce::Slider::LinearHorizontal, ""),
      rail(ImageHelper::getImage("CabinetHorizontalSliderRail.png"))
{
    // The button flips its own state before its click callback runs, and that callback shows or
    // hides the panel by the state.
    for (Slot& s : slots)
        s.equalizerButton.setClickingTogglesState(true);

    const juce::Image warning = ImageHelper::getImage("IconWarning.png");
    for (Slot& s : slots)
    {
        s.cabinetWarningIcon.setImage(warning);
        s.irWarningIcon.setImage(warning);
    }
    const juce::Image info = ImageHelper::getImage("IconInfo.png");
    for (Slot& s : slots)
    {
        s.irInfoIcon.setImage(info);
        s.irInfoIcon.setTooltip(irInfoText());
    }

    // For labels that may lie over a control, such as the name label over the internal cabinet
    // selector. They refuse clicks themselves and leave the mouse to what is beneath.
    auto passClicksThrough = [](juce::Label& label) { label.setInterceptsMouseClicks(false, true); };
    for (Slot& s : slots)
    {
        s.blendShareLabel.setJustificationType(juce::Justification::centred);
        passClicksThrough(s.blendShareLabel);
    }
    for (Slot& s : slots)
    {
        setText(s.panLeftLabel, "L");
        setText(s.panRightLabel, "R");
        for (juce::Label* l : { &s.panLeftLabel, &s.panRightLabel })
        {
            l->setJustificationType(juce::Justification::centred);
            passClicksThrough(*l);
        }
    }
    for (Slot& s : slots)
    {
        s.panValueLabel.setJustificationType(juce::Justification::centred);
        passClicksThrough(s.panValueLabel);
    }
    for (Slot& s : slots)
    {
        s.cabinetNameLabel.setFont(Theme::getRegularFont().withHeight(12.0f));
        s.cabinetNameLabel.setJustificationType(juce::Justification::centred);
        passClicksThrough(s.cabinetNameLabel);
    }
    for (int i = 0; i < numSlots; ++i)
    {
        const juce::Justification side = i == 0 ? juce::Justification::left : juce::Justification::right;
        for (juce::Label* l : { &slots[i].internalCabinetTitleLabel, &slots[i].externalIRTitleLabel })
        {
            l->setFont(Theme::getRegularFont().withHeight(12.0f));
            l->setJustificationType(side);
        }
        setText(slots[i].internalCabinetTitleLabel, "INTERNAL CABINET");
        setText(slots[i].externalIRTitleLabel, "EXTERNAL IMPULSE RESPONSE");
    }
    for (int c = 0; c < numCaptions; ++c)
    {
        captionLabels[c].setFont(Theme::getRegularFont().withHeight(13.0f));
        captionLabels[c].setJustificationType(juce::Justification::centred);
        setText(captionLabels[c], captionTexts[c]);
    }

    processingModeButton.setSize(140, 28);
    processingModeButton.setButtonText("MIX MODE");

    auto configureLinear = [](juce::Slider& slider) {
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setRange(0.0, 1.0, 0.0);
    };
    configureLinear(blendSlider);
    for (Slot& s : slots)
    {
        s.panSlider.setSize(140, 36);
        configureLinear(s.panSlider);
    }

    // Fills the lists before the view becomes a listener of the selectors. The warning icon may
    // already turn visible here; addChildComponent further down leaves that as it is.
    refreshExternalIRSelector(0);
    refreshExternalIRSelector(1);

    for (int i = 0; i < numSlots; ++i)
        for (int k = 0; k < numKnobs; ++k)
            addMakeVisibleAndBind(slots[i].knobs[k], knobHosts[i][k], -1, knobSpecs[k].defaultValue);

    // Always-on-top children stay above siblings without that flag, even ones added later, so the
    // order of adding below does not bury these knobs.
    for (Slot& s : slots)
        s.knobs[distance].setAlwaysOnTop(true);
    for (Slot& s : slots)
        s.knobs[level].setAlwaysOnTop(true);

    for (Slot& s : slots)
        for (int k = 0; k < numKnobs; ++k)
        {
            const KnobSpec& spec = knobSpecs[k];
            s.knobs[k].setValueLabelWithMapper(&s.valueLabels[k],
                                               Corvane::ParameterTextToValueMapper<double>(
                                                   spec.minimum, spec.maximum, 0, spec.decimals, Corvane::String(spec.unit)));
        }

    addMakeVisibleAndBind(blendSlider, blendHost, -1, 0.5f);
    for (int i = 0; i < numSlots; ++i)
        addMakeVisibleAndBind(slots[i].panSlider, panHosts[i], -1);
    for (int i = 0; i < numSlots; ++i)
        addMakeVisibleAndBind(slots[i].phaseButton, phaseHosts[i], -1);
    for (Slot& s : slots)
        s.phaseButton.setAlwaysOnTop(true);

    for (Slot& s : slots)
        addChildComponent(s.cabinetWarningIcon);
    for (Slot& s : slots)
        addChildComponent(s.irWarningIcon);

    for (int i = 0; i < numSlots; ++i)
        for (int local = 0; local < CabinetMicPositionerComponent::numLocalIndices; ++local)
            slots[i].micPositioner.bindParameter(positionerHosts[i] + local, local);

    for (Slot& s : slots)
    {
        s.internalCabinetSelector.addListener(this);
        // The selector's own text is invisible: cabinetNameLabel lies over it and shows the stored
        // name, which onIdle keeps current even when a step button changed the model and the
        // selector was not rebuilt.
        s.internalCabinetSelector.setColour(juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    }
    for (Slot& s : slots)
    {
        s.externalIRSelector.setTextWhenNothingSelected("NO EXTERNAL IR DETECTED");
        s.externalIRSelector.addListener(this);
    }

    // With two slots, 1 - i is the other one. Copying the metadata is enough: onIdle reads the
    // name from there, and the next click rebuilds the menus. The application is captured by
    // reference and must outlive the view.
    for (int i = 0; i < numSlots; ++i)
        slots[i].internalCabinetSelector.addConfigurationMenuItem("Copy from other slot", [&application, i] {
            application.setProgramMetadata(modelKeys[i], application.getProgramMetadata(modelKeys[1 - i]));
        });
    for (int i = 0; i < numSlots; ++i)
        slots[i].externalIRSelector.addConfigurationMenuItem("Copy from other slot", [&application, this, i] {
            // Unlike the model, the path also decides which folder is listed, so the refresh has
            // to follow the write.
            application.setProgramMetadata(irPathKeys[i], application.getProgramMetadata(irPathKeys[1 - i]));
            refreshExternalIRSelector(i);
        });

    for (auto& link : linkButtons)
        link.addListener(this);

    for (Slot& s : slots)
        addAndMakeVisible(s.micPositioner);
    for (Slot& s : slots)
        addAndMakeVisible(s.internalCabinetSelector);
    for (Slot& s : slots)
        addAndMakeVisible(s.externalIRSelector);
    for (Slot& s : slots)
    {
        addAndMakeVisible(s.nextMicrophoneButton);
        addAndMakeVisible(s.previousMicrophoneButton);
    }
    for (Slot& s : slots)
    {
        addAndMakeVisible(s.nextIRButton);
        addAndMakeVisible(s.previousIRButton);
    }
    for (Slot& s : slots)
        addAndMakeVisible(s.internalCabinetPowerButton);
    for (Slot& s : slots)
        addAndMakeVisible(s.externalIRPowerButton);
    for (Slot& s : slots)
        addAndMakeVisible(s.blendShareLabel);
    for (Slot& s : slots)
        addAndMakeVisible(s.panValueLabel);
    for (Slot& s : slots)
        addAndMakeVisible(s.cabinetNameLabel);
    for (auto& caption : captionLabels)
        addAndMakeVisible(caption);

    for (Slot& s : slots)
        addChildComponent(s.equalizerPanel);
    for (Slot& s : slots)
        for (auto& label : s.valueLabels)
            addChildComponent(label);

    for (int k = 0; k < numKnobs; ++k)
        for (Slot& s : slots)
            s.knobs[k].addListener(this);

    for (Slot& s : slots)
        s.micPositioner.addMicPositionListener(this);

    installCallbacks();

    // The target index has to be the one the control was bound with above, or a learned MIDI
    // control would move a different parameter.
    auto learn = [&application](MidiConfigurableControl& control, int hostIndex) {
        control.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(hostIndex), nullptr);
    };
    for (int i = 0; i < numSlots; ++i)
        for (int k = 0; k < numKnobs; ++k)
            learn(slots[i].knobs[k], knobHosts[i][k]);
    learn(blendSlider, blendHost);
    for (int i = 0; i < numSlots; ++i)
        learn(slots[i].panSlider, panHosts[i]);
    for (int i = 0; i < numSlots; ++i)
        learn(slots[i].phaseButton, phaseHosts[i]);

    for (int i = 0; i < numSlots; ++i)
    {
        Slot& s = slots[i];
        // Titles are what a screen reader says for these controls. They count from 1, so slot 0
        // reads "Cabinet 1".
        const juce::String n(i + 1);
        s.internalCabinetPowerButton.setTitle("Internal Cabinet " + n + " Model");
        s.externalIRPowerButton.setTitle("External Cabinet " + n + " Impulse Response");
        s.previousMicrophoneButton.setTitle("Internal Cabinet " + n + " Previous Microphone");
        s.nextMicrophoneButton.setTitle("Internal Cabinet " + n + " Next Microphone");
        s.previousIRButton.setTitle("External Cabinet " + n + " Previous Impulse Response");
        s.nextIRButton.setTitle("External Cabinet " + n + " Next Impulse Response");
        s.equalizerButton.setTitle("Cabinet " + n + " Equalizer");
        s.phaseButton.setTitle("Cabinet " + n + " Phase Switch");
        s.panSlider.setTitle("Cabinet " + n + " Pan");
        for (int k = 0; k < numKnobs; ++k)
            s.knobs[k].setTitle("Cabinet " + n + " " + knobTitles[k]);
    }
    blendSlider.setTitle("Cabinets Blend");
    for (int l = 0; l < numLinks; ++l)
        linkButtons[l].setTitle(linkTitles[l]);
    processingModeButton.setTitle("Cabinets processing mode (blend or pan)");

    for (Slot& s : slots)
    {
        // Plain captions are kept from assistive technology, since the controls beside them carry
        // titles of their own.
        s.internalCabinetTitleLabel.setAccessible(false);
        s.externalIRTitleLabel.setAccessible(false);
    }
    for (auto& caption : captionLabels)
        caption.setAccessible(false);

    setBaseSize(designWidth, designHeight);
}

CabinetComponent::~CabinetComponent()
{
    for (Slot& s : slots)
        for (auto& knob : s.knobs)
            knob.removeListener(this);
}

// Connects clicks to the methods below. The callbacks store their change and leave most of the
// display to onIdle. They capture the view or its members by reference, which holds because the
// buttons are members too and cannot click once the view is gone.
void CabinetComponent::installCallbacks()
{
    PraxelAudioApplication& app = praxelApplication;
    for (int i = 0; i < numSlots; ++i)
    {
        slots[i].nextMicrophoneButton.onClick = [this, i] { stepMicrophone(i, true); };
        slots[i].previousMicrophoneButton.onClick = [this, i] { stepMicrophone(i, false); };
    }
    for (int i = 0; i < numSlots; ++i)
    {
        slots[i].nextIRButton.onClick = [this, i] { stepImpulseResponse(i, true); };
        slots[i].previousIRButton.onClick = [this, i] { stepImpulseResponse(i, false); };
    }
    for (int i = 0; i < numSlots; ++i)
    {
        Slot& s = slots[i];
        // s is a reference to an element of slots, so capturing it by reference reaches that
        // element, which outlives this loop.
        s.equalizerButton.onClick = [&s] { s.equalizerPanel.setVisible(s.equalizerButton.getToggleState()); };
    }
    for (Slot& s : slots)
        s.internalCabinetSelector.onClick = [this] { rebuildInternalCabinetMenus(); };
    for (int i = 0; i < numSlots; ++i)
        slots[i].externalIRSelector.onClick = [this, i] { refreshExternalIRSelector(i); };
    // The two power buttons of a slot write the same key, so choosing one source switches the
    // other off; onIdle sets both from it.
    for (int i = 0; i < numSlots; ++i)
        slots[i].internalCabinetPowerButton.onClick = [this, &app, i] {
            app.setProgramMetadata(typeKeys[i], Corvane::Variant(Corvane::String(Text::cabTypeInternal)));
            repaint();
        };
    for (int i = 0; i < numSlots; ++i)
        slots[i].externalIRPowerButton.onClick = [this, &app, i] {
            app.setProgramMetadata(typeKeys[i], Corvane::Variant(Corvane::String(Text::cabTypeExternal)));
            repaint();
        };
    for (int l = 0; l < numLinks; ++l)
        linkButtons[l].onClick = [this, &app, l] {
            // Only the flag is stored. The other slot takes over a value the next time a knob or
            // the microphone moves, not at this click.
            app.setProgramMetadata(linkKeys[l], Corvane::Variant(linkButtons[l].getToggleState()));
            repaint();
        };
    // The mode is a two-way choice held in a float parameter: below 0.5 is mix, from 0.5 on is
    // pan, here and in onIdle. A value of 0.2 turns into 1, and 0.5 turns into 0.
    processingModeButton.onClick = [this] { setHostValue(modeHost, hostValue(modeHost) < 0.5f ? 1.0f : 0.0f); };
}

Corvane::Variant CabinetComponent::read(const char* key) const
{
    return praxelApplication.getProgramMetadata(key);
}

// Anything but the internal text, an unset key or a value of another type included, counts as
// external.
bool CabinetComponent::isInternal(int slot) const
{
    const Corvane::Variant type = read(typeKeys[slot]);
    return type.isString() && type.getString() == Corvane::String(Text::cabTypeInternal);
}

// The link keys are indexed by knob, and a missing or non-boolean value reads as not linked.
bool CabinetComponent::isLinked(Knob knob) const
{
    const Corvane::Variant flag = read(linkKeys[knob]);
    return flag.isBool() && flag.getBool();
}

// Normalised, from 0 to 1. An index with no parameter reads as 0, which onIdle then takes for mix
// mode or a slider's left end.
float CabinetComponent::hostValue(int index) const
{
    const juce::AudioProcessorParameter* p = getHostParameter(index);
    return p != nullptr ? p->getValue() : 0.0f;
}

// The value has to be normalised, 0 to 1. The host is told of the change, so that it can record
// automation; an index with no parameter is ignored.
void CabinetComponent::setHostValue(int index, float value)
{
    if (juce::AudioProcessorParameter* p = getHostParameter(index))
        p->setValueNotifyingHost(value);
}

// The walk starts from the stored model, not from what the selector has selected. An unset or
// mistyped model starts from -1. When the cabinet manager's search ends in a negative index, the
// model is unset, which onIdle shows as the resistive load.
void CabinetComponent::stepMicrophone(int slot, bool forward)
{
    const Corvane::Variant model = read(modelKeys[slot]);
    const int current = model.isString() ? cabinets.indexOf(model.getString()) : -1;
    const int found = forward ? cabinets.getNextCabinetIndex(current, true) : cabinets.getPreviousCabinetIndex(current, true);
    praxelApplication.setProgramMetadata(modelKeys[slot],
                                         found < 0 ? Corvane::Variant() : Corvane::Variant(cabinets.getName(found)));
    repaint();
}

// Fills both slots' menus in one pass over the catalogue. Names of the form "cabinet - microphone"
// are first grouped by cabinet; a group then becomes a submenu of microphones, made once per slot
// because the tick differs. An item's id is firstEntryId plus the catalogue index, which is how
// internalCabinetChosen finds the cabinet again. The program is only read here: the boxes are
// cleared and selected without notification.
void CabinetComponent::rebuildInternalCabinetMenus()
{
    for (Slot& s : slots)
        s.internalCabinetSelector.clear(juce::dontSendNotification);

    Corvane::String current[numSlots];
    int selected[numSlots];
    for (int i = 0; i < numSlots; ++i)
    {
        const Corvane::Variant model = read(modelKeys[i]);
        // A key of the wrong kind names no cabinet.
        current[i] = model.isString() ? model.getString() : Corvane::String();
        // Stands until an item matches the stored model, so a model the catalogue lacks selects
        // the resistive load here, though the metadata keeps its name.
        selected[i] = resistiveLoadId;
    }

    // Cabinet title to its microphones, both in catalogue order.
    const Corvane::String separator(" - ");
    Corvane::LinkedHashMap<Corvane::String, Corvane::Set<Corvane::String>> groups;
    for (int index = 0; index < cabinets.getNumCabinets(); ++index)
    {
        const Corvane::String& name = cabinets.getName(index);
        // The first separator splits the name: "A - B - C" gives cabinet "A" and microphone "B -
        // C". A name without one is left out of the menus.
        const Corvane::int64 at = name.indexOf(separator);
        if (at < 0)
            continue;
        const Corvane::String cabinet = name.substring(0, at).trim(' ');
        const Corvane::String microphone = name.substring(at + separator.length()).trim(' ');
        if (! groups.containsKey(cabinet))
        {
            Corvane::Set<Corvane::String> microphones;
            microphones.add(microphone);
            groups.set(cabinet, microphones);
        }
        else
            groups.get(cabinet).add(microphone);
    }

    for (const auto& group : groups)
    {
        juce::PopupMenu menus[numSlots];
        bool ticked[numSlots] {};
        int numItems = 0;
        for (int m = 0; m < group.value.size(); ++m)
        {
            const Corvane::String& microphone = group.value[m];
            const Corvane::String fullName = group.key + separator + microphone;
            // Names that do not assemble back, such as doubled spaces round the hyphen, are left out.
            const int index = cabinets.indexOf(fullName);
            if (index < 0)
                continue;
            ++numItems;
            const int state = cabinets.getState(index);
            // An unusable cabinet stays listed but cannot be chosen. It can still be ticked, if
            // the program names it.
            const bool enabled = state != PraxelCabinetManager::unreadable && state != PraxelCabinetManager::invalid;
            for (int i = 0; i < numSlots; ++i)
            {
                const bool isCurrent = fullName == current[i];
                menus[i].addItem(firstEntryId + index, Corvane::juce_ext::toJuce(microphone), enabled, isCurrent);
                if (isCurrent)
                {
                    ticked[i] = true;
                    selected[i] = firstEntryId + index;
                }
            }
        }
        // A cabinet none of whose names assembled back offers nothing to choose.
        if (numItems == 0)
            continue;
        // Submenus go to the root menu directly, as the combo box's own item list is flat. The
        // tick marks the cabinet that holds the current microphone, and the id 0 keeps the
        // cabinet's title from being a choice in itself.
        for (int i = 0; i < numSlots; ++i)
            slots[i].internalCabinetSelector.getRootMenu()->addSubMenu(Corvane::juce_ext::toJuce(group.key), menus[i],
                                                                       true, juce::Image(), ticked[i], 0);
    }

    for (int i = 0; i < numSlots; ++i)
    {
        ComboBoxWithClickCallback& selector = slots[i].internalCabinetSelector;
        selector.addSeparator();
        selector.addItem("DISCONNECTED - RESISTIVE LOAD", resistiveLoadId);
        // Selected last, when the items exist, and quietly: a notification would lead to
        // internalCabinetChosen and write the selection back, replacing a model unknown to the
        // catalogue by none.
        selector.setSelectedIdQuietly(selected[i]);
    }
}

// Turns the selected id back into a catalogue index. Ids above resistiveLoadId stand for cabinets,
// and one that leads outside the catalogue is ignored. The resistive load's own id, or a lower
// one, stores a null model.
void CabinetComponent::internalCabinetChosen(int slot)
{
    const int id = slots[slot].internalCabinetSelector.getSelectedId();
    const int index = id - firstEntryId;
    if (id > resistiveLoadId)
    {
        if (index < 0 || index >= cabinets.getNumCabinets())
            return;
        praxelApplication.setProgramMetadata(modelKeys[slot], Corvane::Variant(cabinets.getName(index)));
    }
    else
        praxelApplication.setProgramMetadata(modelKeys[slot], Corvane::Variant());
    repaint();
}

namespace
{
Corvane::String pathOf(const Corvane::Variant& value)
{
    // A key of the wrong kind names no file.
    return value.isString() ? value.getString() : Corvane::String();
}
} // namespace

// Rebuilds a slot's selector from its stored path: "Load...", then the .wav files beside the
// stored file, which is selected. irFiles is the listing behind the items, entry i having the id
// firstEntryId + i, so the array and the box must be filled together. When the stored file does
// not exist, the box offers only "Load...". Nothing is written to the program.
void CabinetComponent::refreshExternalIRSelector(int slot)
{
    Slot& s = slots[slot];
    s.externalIRSelector.clear(juce::dontSendNotification);
    s.externalIRSelector.addItem("Load...", loadFileId);
    s.externalIRSelector.addSeparator();

    const Corvane::String path = pathOf(read(irPathKeys[slot]));
    const Corvane::File file(path);
    const bool exists = file.existsAsFile();
    if (exists)
    {
        s.irFiles.clear();
        const Corvane::String wav(".wav");
        for (Corvane::File::ChildIterator it(file.getParentDirectory()); it.hasNext();)
        {
            // existsAsFile leaves out a folder that is named like a file, and the extension is
            // compared without case, so X.WAV is listed too.
            const Corvane::File entry = it.next();
            if (! entry.isDotEntry() && entry.existsAsFile() && entry.getFileExtension(true).equalsIgnoreCase(wav))
                s.irFiles.add(entry);
        }
        // Sorted before the ids are given, since an id stands for a position in the sorted array;
        // stepImpulseResponse walks the same order.
        s.irFiles.sort(Corvane::File::CaseInsensitiveTypeAndNameComparator::getInstance());

        int current = -1;
        for (int i = 0; i < s.irFiles.size(); ++i)
        {
            s.externalIRSelector.addItem(Corvane::juce_ext::toJuce(s.irFiles[i].getFileName(false)), firstEntryId + i);
            // Compared as full paths without regard to case, since the stored spelling may differ
            // from the folder's.
            if (s.irFiles[i].getFullPathName().equalsIgnoreCase(file.getFullPathName()))
                current = i;
        }
        if (current >= 0)
            s.externalIRSelector.setSelectedIdQuietly(firstEntryId + current);
    }

    // The text is set on every refresh, but the icon shows only for a path that is stored and
    // leads to no file; an unset path is no error.
    s.irWarningIcon.setTooltip("Error loading IR from path:\n" + Corvane::juce_ext::toJuce(file.getFullPathName())
                               + ".\nCheck if the file exists on your drive");
    s.irWarningIcon.setVisible(! exists && ! path.isEmpty());
}

// Ids fall into three cases: no selection unsets the path, loadFileId opens the chooser, and the
// others stand for entries of irFiles. When the application refuses the file,
// showInvalidAudioFileAlert also rebuilds the list from the stored path.
void CabinetComponent::impulseResponseChosen(int slot)
{
    const int id = slots[slot].externalIRSelector.getSelectedId();
    if (id <= 0)
    {
        praxelApplication.setProgramMetadata(irPathKeys[slot], Corvane::Variant());
        return;
    }
    if (id == loadFileId)
    {
        chooseImpulseResponseFile(slot);
        return;
    }
    const Corvane::Array<Corvane::File>& files = slots[slot].irFiles;
    const int index = id - firstEntryId;
    if (index < 0 || index >= files.size())
        return;
    if (! praxelApplication.setProgramMetadata(irPathKeys[slot], Corvane::Variant(files[index].getFullPathName())).ok)
        showInvalidAudioFileAlert(slot);
}

void CabinetComponent::chooseImpulseResponseFile(int slot)
{
    // The slot's own file, else the other slot's, else the documents folder.
    juce::File start;
    for (const int from : { slot, 1 - slot })
    {
        const Corvane::File candidate(pathOf(read(irPathKeys[from])));
        if (candidate.existsAsFile())
        {
            start = Corvane::juce_ext::toJuce(candidate);
            break;
        }
    }
    if (start == juce::File())
        start = Corvane::juce_ext::toJuce(Corvane::File::getSpecialLocation(Corvane::File::userDocumentsDirectory));

    const FileChooserService::Request request { "Select an Impulse Response file to load...", start, "*.wav",
                                                FileChooserService::Mode::open };
    // The answer comes later; the view may be gone by then.
    FileChooserService::choose(request, [view = juce::Component::SafePointer<CabinetComponent>(this),
                                         slot](const juce::File& chosen) {
        if (view == nullptr)
            return;
        // An empty File means the dialog was cancelled. The refresh below has to run even then,
        // because choosing "Load..." left that item selected in the box.
        if (chosen != juce::File())
        {
            const Corvane::Variant path(Corvane::juce_ext::fromJuce(chosen.getFullPathName()));
            if (view->praxelApplication.setProgramMetadata(irPathKeys[slot], path).ok)
                view->slots[slot].externalIRSelector.setText(chosen.getFileName(), juce::dontSendNotification);
            else
                view->showInvalidAudioFileAlert(slot);
        }
        view->refreshExternalIRSelector(slot);
    });
}

void CabinetComponent::showInvalidAudioFileAlert(int slot)
{
    AlertHelper::showMessageAlert(juce::MessageBoxIconType::WarningIcon, "Error",
                                  "The selected audio file format is not valid for this plug-in.", "OK",
                                  AlertHelper::findTopLevelEditor(this), nullptr, nullptr);
    // The refused entry may still be selected in the box, so the list is rebuilt from the stored
    // path.
    refreshExternalIRSelector(slot);
}

// Steps through irFiles, round at both ends: of 3 files, forward from 2 goes to 0 and back from 0
// goes to 2. The start is the stored path looked up in the listing, not the selector's selection.
// Without a path, without a match or with fewer than two files nothing happens. The new selection
// is quiet because the path is already written; a notification would write it again.
void CabinetComponent::stepImpulseResponse(int slot, bool forward)
{
    const Corvane::String path = pathOf(read(irPathKeys[slot]));
    if (path.isEmpty())
        return;
    const Corvane::String current = Corvane::File(path).getFullPathName();
    const Corvane::Array<Corvane::File>& files = slots[slot].irFiles;
    int match = -1;
    for (int i = 0; i < files.size() && match < 0; ++i)
        if (files[i].getFullPathName().equalsIgnoreCase(current))
            match = i;
    const int n = files.size();
    if (match < 0 || n < 2)
        return;
    const int next = forward ? (match == n - 1 ? 0 : match + 1) : (match == 0 ? n - 1 : match - 1);
    if (praxelApplication.setProgramMetadata(irPathKeys[slot], Corvane::Variant(files[next].getFullPathName())).ok)
        slots[slot].externalIRSelector.setSelectedIdQuietly(firstEntryId + next);
    else
        showInvalidAudioFileAlert(slot);
}

// One callback serves the four selectors, told apart by address. Quiet selections made by the
// refresh methods do not reach it, so what arrives can be stored as a choice.
void CabinetComponent::comboBoxChanged(juce::ComboBox* box)
{
    for (int i = 0; i < numSlots; ++i)
    {
        if (box == &slots[i].internalCabinetSelector)
            internalCabinetChosen(i);
        else if (box == &slots[i].externalIRSelector)
            impulseResponseChosen(i);
    }
}

// Copies a linked knob's move to the other slot's parameter. Only the parameter is written; onIdle
// moves the other knob without a notification, so that update does not come back here.
void CabinetComponent::sliderValueChanged(juce::Slider* slider)
{
    for (int i = 0; i < numSlots; ++i)
        for (int k = 0; k < numKnobs; ++k)
            if (slider == &slots[i].knobs[k])
            {
                if (isLinked(static_cast<Knob>(k)))
                    setHostValue(knobHosts[1 - i][k], static_cast<float>(slider->getValue()));
                return;
            }
}

// Carries a move in the positioner across to the other slot for linked distance and angle. The
// values are read from the host parameters, which the positioner is bound to, and not from the
// knobs, which onIdle brings up to date. X and Y have no link.
void CabinetComponent::micPositionChanged(CabinetMicPositionerComponent* positioner)
{
    const int slot = positioner == &slots[0].micPositioner ? 0 : positioner == &slots[1].micPositioner ? 1 : -1;
    if (slot < 0)
        return;
    for (const Knob k : { distance, angle })
        if (isLinked(k))
            setHostValue(knobHosts[1 - slot][k], hostValue(knobHosts[slot][k]));
}

// Polls the host parameters and the metadata and shows them. Values are set silently, as a
// notification would be taken for a user's change and, with links on, spread to the other slot.
// Changes made by the view, by host automation or by a new program thus reach the display by one
// path.
void CabinetComponent::onIdle()
{
    const bool mixMode = hostValue(modeHost) < 0.5f;
    blendSlider.setValue(hostValue(blendHost), juce::dontSendNotification);
    for (int i = 0; i < numSlots; ++i)
        slots[i].panSlider.setValue(hostValue(panHosts[i]), juce::dontSendNotification);
    blendSlider.setVisible(mixMode);
    for (Slot& s : slots)
        s.panSlider.setVisible(! mixMode);
    processingModeButton.setButtonText(mixMode ? "MIX MODE" : "PAN MODE");

    for (int i = 0; i < numSlots; ++i)
        slots[i].phaseButton.setToggleState(hostValue(phaseHosts[i]) >= 0.5f, juce::dontSendNotification);
    for (int i = 0; i < numSlots; ++i)
        for (int k = 0; k < numKnobs; ++k)
            slots[i].knobs[k].setValue(hostValue(knobHosts[i][k]), juce::dontSendNotification);

    for (int i = 0; i < numSlots; ++i)
    {
        Slot& s = slots[i];
        const Corvane::Variant model = read(modelKeys[i]);
        bool failed = false;
        // A null model is the resistive load, a valid choice, so it raises no warning.
        if (model.isNull())
            setText(s.cabinetNameLabel, "Disconnected (Resistive Load)");
        else
        {
            // A key of the wrong kind names no cabinet.
            const Corvane::String name = model.isString() ? model.getString() : Corvane::String();
            setText(s.cabinetNameLabel, Corvane::juce_ext::toJuce(name));
            // A name outside the catalogue gives a negative index, and the test for that comes
            // first, so the state is asked only for a real entry. States from unreadable upwards
            // count as failed.
            const int index = cabinets.indexOf(name);
            failed = index < 0 || cabinets.getState(index) >= PraxelCabinetManager::unreadable;
        }
        s.cabinetWarningIcon.setVisible(failed);

        const bool internal = isInternal(i);
        s.internalCabinetPowerButton.setToggleState(internal, juce::dontSendNotification);
        s.externalIRPowerButton.setToggleState(! internal, juce::dontSendNotification);
        // The source in use takes no clicks; only the other one switches.
        s.internalCabinetPowerButton.setInterceptsMouseClicks(! internal, false);
        s.externalIRPowerButton.setInterceptsMouseClicks(internal, false);

        // The high pass, low pass and level knobs and the phase button are in neither list below,
        // so they are not dimmed with either source.
        const float internalAlpha = internal ? 1.0f : dimmed;
        const float externalAlpha = internal ? dimmed : 1.0f;
        for (juce::Component* c : { static_cast<juce::Component*>(&s.internalCabinetSelector), static_cast<juce::Component*>(&s.previousMicrophoneButton),
                                    static_cast<juce::Component*>(&s.nextMicrophoneButton), static_cast<juce::Component*>(&s.knobs[angle]),
                                    static_cast<juce::Component*>(&s.knobs[distance]), static_cast<juce::Component*>(&s.knobs[room]),
                                    static_cast<juce::Component*>(&s.internalCabinetTitleLabel), static_cast<juce::Component*>(&s.micPositioner),
                                    static_cast<juce::Component*>(&s.equalizerButton) })
            c->setAlpha(internalAlpha);
        for (juce::Component* c : { static_cast<juce::Component*>(&s.externalIRSelector), static_cast<juce::Component*>(&s.previousIRButton),
                                    static_cast<juce::Component*>(&s.nextIRButton), static_cast<juce::Component*>(&s.externalIRTitleLabel) })
            c->setAlpha(externalAlpha);
        s.cabinetNameLabel.setAlpha(internal && ! failed ? 1.0f : dimmed);
        s.irInfoIcon.setAlpha(internal ? 0.0f : infoOpacity);
        // The two factors multiply: during a drag the panel is at 0.25 with the internal cabinet
        // in use and at 0.4 * 0.25 = 0.1 otherwise.
        s.equalizerPanel.setAlpha(internalAlpha * (s.micPositioner.isDragging() ? draggedPanelFactor : 1.0f));
    }

    for (int l = 0; l < numLinks; ++l)
        linkButtons[l].setToggleState(isLinked(static_cast<Knob>(l)), juce::dontSendNotification);

    if (mixMode)
    {
        // The first share is 100 less the truncated second one, so the pair adds up to 100: a
        // blend of 0.255 gives a = 25 and reads 75% and 25%.
        const int a = static_cast<int>(hostValue(blendHost) * 100.0f);
        setText(slots[0].blendShareLabel, juce::String(100 - a) + "%");
        setText(slots[1].blendShareLabel, juce::String(a) + "%");
    }
    else
        for (int i = 0; i < numSlots; ++i)
        {
            // Maps 0 to 1 on to -100 to 100 and cuts off the fraction, so a narrow band round the
            // middle reads CTR: 0.25 gives -50 and reads "50% L", while 0.502 gives 0.4, cut to 0.
            const int p = static_cast<int>((hostValue(panHosts[i]) - 0.5f) * 200.0f);
            setText(slots[i].panValueLabel, p < 0 ? juce::String(-p) + "% L" : p > 0 ? juce::String(p) + "% R" : "CTR");
        }
    for (Slot& s : slots)
    {
        s.blendShareLabel.setVisible(mixMode);
        s.panLeftLabel.setVisible(! mixMode);
        s.panRightLabel.setVisible(! mixMode);
        s.panValueLabel.setVisible(! mixMode);
    }

    for (Slot& s : slots)
        s.micPositioner.handleIdleTick(false);
    for (Slot& s : slots)
        s.equalizerPanel.handleIdleTick(false);
}

void CabinetComponent::refreshCabinetSelectors()
{
    rebuildInternalCabinetMenus();
    for (int i = 0; i < numSlots; ++i)
        refreshExternalIRSelector(i);
}

// Sizes come first, then transforms, then positions, since a component can be centred only when
// its size is known. Positions are design units that the helper scales to the view. Without a
// helper nothing is placed.
void CabinetComponent::layout()
{
    if (resizeHelper == nullptr)
        return;
    auto& helper = *resizeHelper;

    for (Slot& s : slots)
    {
        s.internalCabinetSelector.setSize(400, 36);
        s.externalIRSelector.setSize(400, 36);
        for (juce::Component* c : { static_cast<juce::Component*>(&s.previousMicrophoneButton), static_cast<juce::Component*>(&s.nextMicrophoneButton),
                                    static_cast<juce::Component*>(&s.previousIRButton), static_cast<juce::Component*>(&s.nextIRButton) })
            c->setSize(28, 28);
        for (juce::Component* c : { static_cast<juce::Component*>(&s.internalCabinetPowerButton), static_cast<juce::Component*>(&s.externalIRPowerButton),
                                    static_cast<juce::Component*>(&s.phaseButton), static_cast<juce::Component*>(&s.equalizerButton) })
            c->setSize(36, 36);
        s.blendShareLabel.setSize(72, 36);
        s.panValueLabel.setSize(72, 36);
        s.panLeftLabel.setSize(36, 36);
        s.panRightLabel.setSize(36, 36);
        s.cabinetNameLabel.setSize(360, 36);
        s.internalCabinetTitleLabel.setSize(480, 18);
        s.externalIRTitleLabel.setSize(480, 18);
        for (juce::Component* c : { &s.cabinetWarningIcon, &s.irWarningIcon, &s.irInfoIcon })
            c->setSize(32, 32);
    }
    for (auto& link : linkButtons)
        link.setSize(36, 36);
    for (auto& caption : captionLabels)
    {
        caption.setSize(220, 32);
        caption.setInterceptsMouseClicks(false, true);
    }

    for (Slot& s : slots)
        for (auto& knob : s.knobs)
            knob.setTransform(juce::AffineTransform::scale(knobScale));
    // The transform shrinks the whole component, mouse area included: the blend slider, made with
    // a length of 1320, takes a quarter of that, 330 units at design scale.
    blendSlider.setTransform(juce::AffineTransform::scale(blendScale));

    for (int i = 0; i < numSlots; ++i)
    {
        Slot& s = slots[i];
        place(helper, s.internalCabinetSelector, i, { 383, 160, 1216, 160 });
        place(helper, s.cabinetNameLabel, i, { 383, 160, 1216, 160 });
        place(helper, s.previousMicrophoneButton, i, { 203, 160, 1036, 160 });
        place(helper, s.nextMicrophoneButton, i, { 563, 160, 1396, 160 });
        place(helper, s.internalCabinetPowerButton, i, { 154, 160, 1446, 160 });
        place(helper, s.cabinetWarningIcon, i, { 114, 160, 1486, 160 });
        place(helper, s.internalCabinetTitleLabel, i, { 320, 194, 1280, 194 });
        place(helper, s.equalizerButton, i, { 141, 259, 1458, 259 });
        place(helper, s.micPositioner, i, { 383, 452, 1216, 452 });
        place(helper, s.equalizerPanel, i, { 383, 590, 1216, 590 });
        place(helper, s.externalIRTitleLabel, i, { 320, 704, 1280, 704 });
        place(helper, s.externalIRSelector, i, { 383, 740, 1216, 740 });
        place(helper, s.previousIRButton, i, { 203, 740, 1036, 740 });
        place(helper, s.nextIRButton, i, { 563, 740, 1396, 740 });
        place(helper, s.externalIRPowerButton, i, { 154, 740, 1446, 740 });
        place(helper, s.irWarningIcon, i, { 114, 740, 1486, 740 });
        place(helper, s.irInfoIcon, i, { 609, 740, 990, 740 });
        place(helper, s.phaseButton, i, { 638, phaseRowY, 962, phaseRowY });
        place(helper, s.blendShareLabel, i, { 616, 160, 984, 160 });
        place(helper, s.panValueLabel, i, { 616, 160, 984, 160 });
        place(helper, s.panLeftLabel, i, { 636, 160, 814, 160 });
        // Before placing: the slider lays out its thumb travel when resized.
        s.panSlider.getProperties().set(LookAndFeelProperties::viewScale, helper.getScale());
        place(helper, s.panSlider, i, { 710, 160, 890, 160 });
        place(helper, s.panRightLabel, i, { 786, 160, 964, 160 });
    }
    helper.setCentrePosition(blendSlider, designWidth / 2, 160);
    helper.setCentrePosition(processingModeButton, designWidth / 2, 116);

    // The caption and the link toggle of a row share one centre. The read-outs stand 70 units
    // outward of their knobs on both sides: for the knob at 671 the label is at 601, and slot 2
    // mirrors both.
    for (const Row& row : rows)
    {
        helper.setCentrePosition(captionLabels[row.caption], designWidth / 2, row.y);
        helper.setCentrePosition(linkButtons[row.knob], designWidth / 2, row.y);
        for (int i = 0; i < numSlots; ++i)
        {
            const int x = i == 0 ? row.x : designWidth - row.x;
            const int labelX = i == 0 ? row.x - valueLabelOffset : designWidth - row.x + valueLabelOffset;
            helper.setCentrePosition(slots[i].knobs[row.knob], x, row.y);
            helper.setScaledCentre(slots[i].valueLabels[row.knob], labelX, row.y);
        }
    }
    // The last caption, PHASE, belongs to no knob, so the rows above do not reach it.
    helper.setCentrePosition(captionLabels[numCaptions - 1], designWidth / 2, phaseRowY);

    for (auto& caption : captionLabels)
        helper.setLabelFontHeight(caption, 13.0f);
    for (Slot& s : slots)
    {
        helper.setLabelFontHeight(s.blendShareLabel, 15.0f);
        // The pan read-outs stand where the blend read-outs do, and scale the same.
        for (juce::Label* l : { &s.panValueLabel, &s.panLeftLabel, &s.panRightLabel })
            helper.setLabelFontHeight(*l, 15.0f);
        helper.setLabelFontHeight(s.cabinetNameLabel, 14.0f);
        helper.setLabelFontHeight(s.internalCabinetTitleLabel, 13.0f);
        helper.setLabelFontHeight(s.externalIRTitleLabel, 13.0f);
    }

    // A drag as long as the slider covers its whole range. The width is read after placing, and at
    // least 1 is passed, since JUCE wants a distance above zero and the slider may still have no
    // width.
    blendSlider.setMouseDragSensitivity(juce::jmax(1, blendSlider.getWidth()));
}

// Works the separators out from where the knobs stand, so they follow the scale; layout must have
// placed the knobs first. The first line lies half a spacing above the second row, and the rest
// follow at equal distance. At design size the centres 240 and 323 give a spacing of 83 and a
// first line at 323 - 41 = 282; the sixth, at 697, falls between the last knob row at 656 and the
// phase row at 739.
void CabinetComponent::getSeparatorRows(int rowsOut[numKnobs]) const
{
    const auto centreY = [](const juce::Component& c) {
        // The bounds in the parent include the knob's scaling transform; getBounds would give the
        // unscaled rectangle and a wrong centre.
        const juce::Rectangle<int> b = c.getBoundsInParent();
        return b.getY() + b.getHeight() / 2;
    };
    const int first = centreY(slots[0].knobs[distance]);
    const int second = centreY(slots[0].knobs[angle]);
    const int spacing = second - first;
    const int top = second - spacing / 2;
    for (int i = 0; i < numKnobs; ++i)
        rowsOut[i] = top + i * spacing;
}

void CabinetComponent::paint(juce::Graphics& g)
{
    // onIdle sets the same opacity. With it set here too, the repaint asked for by a power button
    // already brings the positioner's new state.
    for (int i = 0; i < numSlots; ++i)
    {
        slots[i].micPositioner.setAlpha(isInternal(i) ? 1.0f : dimmed);
    }

    const double scale = resizeHelper != nullptr ? resizeHelper->getScale() : 1.0;
    if (rail.isValid())
    {
        const float w = static_cast<float>(rail.getWidth() * scale * 0.3);
        const float h = static_cast<float>(rail.getHeight() * scale * 0.3);
        const auto target = juce::Rectangle<float>(w, h).withCentre(
            { static_cast<float>(getWidth() / 2), static_cast<float>(getHeight() * 0.177) });
        g.drawImage(rail, target, juce::RectanglePlacement::stretchToFit);
    }

    g.setColour(Theme::getGreyColour().withAlpha(0.25f));
    // The lines run 2.5 percent of the width to each side of the middle: in a view 1600 wide, from
    // 760 to 840.
    const int centreX = getWidth() / 2;
    const int from = static_cast<int>(centreX - 0.025 * getWidth());
    const int to = static_cast<int>(centreX + 0.025 * getWidth());
    int lines[numKnobs];
    getSeparatorRows(lines);
    for (int y : lines)
        g.drawLine(static_cast<float>(from), static_cast<float>(y), static_cast<float>(to), static_cast<float>(y), 1.5f);
}
