/*
 * Makes, styles and places the parts of panels that are built from a row of knobs, a power button
 * and a rim. Pictures are fetched per model and handed to the controls when these are made;
 * layOutKnobPanel later scales the finished controls and gives their design-unit positions to the
 * resize helper. The knobs must therefore exist before the layout runs, as it dereferences each
 * one. Only RimButton keeps state, a scaled rendering of its strip that it draws from.
 */
#include "ui/editors/RackEffectPanel.h"

#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/DigitalMonitorLookAndFeel.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/Theme.h"

namespace RackEffectPanel
{
juce::Colour readoutRed()
{
    return Theme::getAccentColour();
}

juce::Image modelImage(const char* name, Praxel::Model::Value model)
{
    return ImageHelper::getModelImage(juce::String(name), model);
}

void makeKnobs(std::unique_ptr<FilmStripKnob>* knobs, int numKnobs, Praxel::Model::Value model)
{
    // Fetched once, outside the loop: a juce::Image is a reference-counted handle, so passing it
    // to each knob copies no pixels. The array needs room for numKnobs elements, and a knob
    // already held by an element is destroyed by the assignment.
    const juce::Image strip = modelImage("Knob.png", model);
    for (int k = 0; k < numKnobs; ++k)
        knobs[k] = std::make_unique<FilmStripKnob>(strip, 129, false, juce::String());
}


void styleSectionLabel(juce::Label& label)
{
    label.setJustificationType(juce::Justification::centred);
    // A starting height only; layOutKnobPanel replaces it with 13 design units through the resize
    // helper.
    label.setFont(Theme::getWideRegularFont().withHeight(10.0f));
}

RimButton::RimButton(const juce::Image& rimStrip) : FilmStripToggleButton(rimStrip, false, {}), strip(rimStrip) {}

void RimButton::paintButton(juce::Graphics& g, bool, bool)
{
    if (! strip.isValid() || getFrameHeight() <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;
    // The large rim, scaled once per size to the device pixels it covers.
    const float pixelScale = juce::jmax(0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // A button 1000 units wide at a pixel scale of 0.5 asks for a frame 500 pixels wide.
    const int width = juce::roundToInt(static_cast<float>(getWidth()) * pixelScale);
    const int height = juce::roundToInt(static_cast<float>(getHeight()) * pixelScale);
    // Sizes that round to zero or reach 65536 draw nothing. The checks come first so that the
    // scaled picture is never requested at such a size.
    if (width <= 0 || height <= 0 || width >= 65536 || height >= 65536
        || ! scaled.get(strip, 2, width, height, juce::Graphics::mediumResamplingQuality).isValid())
        return;
    // The strip holds the off picture as frame 0 and the lit one as frame 1.
    scaled.drawFrame(g, getToggleState() ? 1 : 0, 0.0f, 0.0f, pixelScale);
}

void showSectionText(juce::Label& label, const char* text)
{
    label.setText(juce::String(text), juce::dontSendNotification);
}

void giveMapper(FilmStripKnob& knob, KnobListeningValueLabel& label, const Corvane::GenericParameter<double>& mapper)
{
    // Must precede setMapper: with no slider attached, the new mapper has no value to turn into
    // text yet.
    label.attachToSlider(nullptr);
    label.setMapper(mapper);
    knob.setValueLabel(&label);
}

void makeRimInert(FilmStripToggleButton& rim)
{
    rim.setEnabled(false);
    // Disabling alone would leave the rim catching clicks over its whole area, so it also stops
    // intercepting them.
    rim.setInterceptsMouseClicks(false, true);
}

void styleReadoutButton(TextButtonMidiAware& button, const juce::String& text, int width, int height,
                        bool clickingToggles)
{
    button.setButtonText(text);
    button.setSize(width, height);
    button.setClickingTogglesState(clickingToggles);
    button.setLookAndFeel(&DigitalMonitorLookAndFeel::getInstance());
}

void styleSpilloverButton(TextButtonMidiAware& button)
{
    styleReadoutButton(button, "SPILLOVER", 80, 18, true);
    button.setColour(juce::TextButton::textColourOnId, readoutRed());
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::grey);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    button.getProperties().set(LookAndFeelProperties::buttonTransparent, true);
}

void setScaleTransform(juce::Component& component, float scale)
{
    component.setTransform(juce::AffineTransform::scale(scale));
}

void layOutKnobPanel(Corvane::juce_ext::ComponentResizeHelper* helper, const KnobPanelLayout& layout)
{
    if (helper == nullptr)
        return;
    for (int k = 0; k < layout.numKnobs; ++k)
        setScaleTransform(layout.knob(k), knobScale);
    setScaleTransform(*layout.powerButton, knobScale);
    setScaleTransform(*layout.rim, rimScale);
    // Only a label the helper does not know yet gets this size, so a repeated layout leaves a
    // registered label's size alone.
    for (int i = 0; i < layout.numSections; ++i)
        if (! helper->isRegistered(layout.sectionLabels[i]))
            layout.sectionLabels[i].setSize(120, 24);

    for (int k = 0; k < layout.numKnobs; ++k)
        helper->setCentrePosition(layout.knob(k), layout.specs[k].centre.x, layout.specs[k].centre.y);
    helper->setCentrePosition(*layout.powerButton, layout.powerCentre.x, layout.powerCentre.y);
    for (int i = 0; i < layout.numSections; ++i)
        helper->setCentrePosition(layout.sectionLabels[i], layout.sections[i].centre.x, layout.sections[i].centre.y);
    helper->setCentrePosition(*layout.rim, designWidth / 2, designHeight / 2);
    for (int k = 0; k < layout.numKnobs; ++k)
        helper->setScaledCentre(layout.valueLabel(k), layout.specs[k].labelCentre.x, layout.specs[k].labelCentre.y);
    for (int i = 0; i < layout.numSections; ++i)
        helper->setLabelFontHeight(layout.sectionLabels[i], 13.0f);
}
} // namespace RackEffectPanel
