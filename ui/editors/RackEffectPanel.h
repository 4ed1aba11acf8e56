#pragma once

#include "ui/catalogue/PraxelModel.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/images/ScaledPicture.h"

#include "framework/juce_ext/editors/ComponentResizeHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The pieces the three rack-effect panels (1240 x 304 over their model's
// background and rim) build alike.
namespace RackEffectPanel
{
inline constexpr int designWidth = 1240;
inline constexpr int designHeight = 304;
// The knobs and the power button show at half their frame, the rim a little
// larger so that its frame spans the design area.
inline constexpr float knobScale = 0.5f;
inline constexpr float rimScale = 0.512f;
// Controls that cannot act now (sync, line B unused) stay readable but dim.
inline constexpr float dimmedAlpha = 0.4f;

// The colour of the red read-outs that are not drawn by the digital-monitor look.
juce::Colour readoutRed();

juce::Image modelImage(const char* name, Praxel::Model::Value model);

// Knobs on the model's 129-frame "Knob.png", one into each element.
void makeKnobs(std::unique_ptr<FilmStripKnob>* knobs, int numKnobs, Praxel::Model::Value model);

// Centred text in the theme's wide face. No text yet: a label's text change is
// announced through JUCE's message queue, and an editor may be made or
// destroyed on a host's thread while a plug-in's message thread delivers it;
// the labels take their texts at the first idle tick, on the message thread.
void styleSectionLabel(juce::Label& label);
void showSectionText(juce::Label& label, const char* text);

// The read-out's mapper, given while the label follows no knob so that no
// text is set now (see above); the label fills its text when it shows.
void giveMapper(FilmStripKnob& knob, KnobListeningValueLabel& label, const Corvane::GenericParameter<double>& mapper);

// The rim that lights with the power state, a frame as large as the panel:
// drawn straight from its strip, as the kit's toggle would rescale a copy of
// the frame at every paint.
class RimButton : public FilmStripToggleButton
{
public:
    explicit RimButton(const juce::Image& strip);

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Image strip;
    ScaledPicture scaled {*this};
};

// Shows the power state only: disabled, and clicks pass to what lies below.
void makeRimInert(FilmStripToggleButton& rim);

// A text button in the digital-monitor look.
void styleReadoutButton(TextButtonMidiAware& button, const juce::String& text, int width, int height,
                        bool clickingToggles);

// The spill-over switch: grey text off, red text on, never a background or
// outline, also while hovered.
void styleSpilloverButton(TextButtonMidiAware& button);

void setScaleTransform(juce::Component& component, float scale);

// Where a control and its value label sit, in design units.
struct Place
{
    int x = 0, y = 0;
};

// A section label and where it sits.
struct Section
{
    const char* text;
    Place centre;
};

// A knob's parameter, its centre and its value label's centre.
struct KnobSpec
{
    int parameter;
    Place centre;
    Place labelCentre;
};

// The layout the chorus and reverb panels share: knobs and the power button at
// half size, the rim over the whole design area, section labels 120 x 24 in
// 13-unit type, and the pop-up value labels at their places, their own size kept.
struct KnobPanelLayout
{
    const KnobSpec* specs;
    int numKnobs;
    std::function<juce::Component&(int)> knob;
    std::function<juce::Label&(int)> valueLabel;
    juce::Label* sectionLabels;
    const Section* sections;
    int numSections;
    juce::Component* powerButton;
    Place powerCentre;
    juce::Component* rim;
};

void layOutKnobPanel(Corvane::juce_ext::ComponentResizeHelper* helper, const KnobPanelLayout& layout);
} // namespace RackEffectPanel
