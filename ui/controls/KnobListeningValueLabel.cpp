/*
 * Shows a slider's value as text and writes typed text back to it. Going out, the value becomes a
 * 0..1 position, which textFromValueFunction or the mapper turns into text; coming back, Return
 * has the mapper parse the text to a position that is spread over the slider's range. The slider
 * holds the value, so the label refreshes from it and discards the editor's contents when editing
 * ends. Unless set always visible, the label appears for a drag and is hidden when the drag or the
 * editing ends.
 */
#include "ui/controls/KnobListeningValueLabel.h"

#include "framework/juce_ext/JuceConversions.h"

#include <cmath>

KnobListeningValueLabel::KnobListeningValueLabel(juce::Slider* slider_)
{
    setJustificationType(juce::Justification::centred);
    auto& lookAndFeel = getLookAndFeel();
    setColour(backgroundColourId, lookAndFeel.findColour(juce::Slider::textBoxBackgroundColourId));
    setColour(outlineColourId, lookAndFeel.findColour(juce::Slider::textBoxOutlineColourId));
    setColour(textColourId, lookAndFeel.findColour(juce::Slider::textBoxTextColourId));
    setSize(60, 24);
    setMinimumHorizontalScale(0.5f);
    setEditable(true, false, true); // a click elsewhere discards the typing
    // Attaching does not refresh the text, so the label stays empty until a slider callback,
    // updateFromSlider or setMapper fills it.
    attachToSlider(slider_);
    onEditorHide = [this] { setVisible(alwaysVisible); };
}

KnobListeningValueLabel::~KnobListeningValueLabel()
{
    if (auto* s = slider.getComponent())
        s->removeListener(this);
}

void KnobListeningValueLabel::attachToSlider(juce::Slider* newSlider)
{
    if (auto* old = slider.getComponent())
        old->removeListener(this);
    slider = newSlider;
    if (newSlider != nullptr)
        newSlider->addListener(this); // a listener list takes each listener once
}

void KnobListeningValueLabel::setMapper(const Corvane::GenericParameter<double>& newMapper)
{
    static_cast<Corvane::GenericParameter<double>&>(mapper) = newMapper;
    refreshText();
    textFromValueFunction = nullptr;
}

void KnobListeningValueLabel::setAlwaysVisible(bool shouldAlwaysBeVisible)
{
    alwaysVisible = shouldAlwaysBeVisible;
    if (alwaysVisible)
        setVisible(true);
}

void KnobListeningValueLabel::updateFromSlider()
{
    // setText closes an open editor, which would lose the typing.
    if (slider != nullptr && ! isBeingEdited())
        refreshText();
}

void KnobListeningValueLabel::sliderValueChanged(juce::Slider*)
{
    refreshText();
}

void KnobListeningValueLabel::sliderDragStarted(juce::Slider*)
{
    if (! alwaysVisible)
        setVisible(true);
    refreshText();
}

void KnobListeningValueLabel::sliderDragEnded(juce::Slider*)
{
    if (! alwaysVisible)
        setVisible(false);
}

double KnobListeningValueLabel::normalisedSliderValue() const
{
    // Callers test the slider for null first.
    const double value = slider->getValue();
    if (std::isnan(value))
        return value;
    const double minimum = slider->getMinimum(), maximum = slider->getMaximum();
    if (! (maximum > minimum))
        return 0.0; // an empty range shows its one value
    // Linear, whatever skew the slider has: 70 in a range of 20 to 220 gives 0.25.
    return juce::jlimit(0.0, 1.0, (value - minimum) / (maximum - minimum));
}

juce::String KnobListeningValueLabel::textFor(double x, bool withUnit) const
{
    if (std::isnan(x))
        return {};
    // Takes precedence over the mapper for the edit text too, where withUnit then has no effect.
    if (textFromValueFunction)
        return textFromValueFunction(x);
    return Corvane::juce_ext::toJuce(withUnit ? mapper.normalisedToTextWithUnit(x) : mapper.normalisedToText(x));
}

void KnobListeningValueLabel::refreshText()
{
    if (slider != nullptr)
        setText(textFor(normalisedSliderValue(), true), juce::dontSendNotification);
}

juce::TextEditor* KnobListeningValueLabel::createEditorComponent()
{
    // The field opens with the bare number, without its unit.
    if (slider != nullptr)
        setText(textFor(normalisedSliderValue(), false), juce::dontSendNotification);
    auto* editor = juce::Label::createEditorComponent();
    editor->setJustification(juce::Justification::centred);
    return editor;
}

void KnobListeningValueLabel::textEditorTextChanged(juce::TextEditor&) {}

void KnobListeningValueLabel::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // Copied first, because setValue notifies this label at once and the refresh closes the editor
    // the text came from.
    const juce::String typed = editor.getText();
    if (auto* s = slider.getComponent(); s != nullptr && typed.isNotEmpty())
    {
        double position = 0.0;
        // A decimal comma is accepted: "0,5" is parsed as "0.5".
        const Corvane::String text = Corvane::juce_ext::fromJuce(typed.replaceCharacter(',', '.'));
        // Typed infinities come back as an end; anything not finite is refused.
        if (mapper.textToNormalisedValue(text, position) && std::isfinite(position))
        {
            position = juce::jlimit(0.0, 1.0, position);
            const double minimum = s->getMinimum(), maximum = s->getMaximum();
            // A position of 0.25 over 20 to 220 gives 20 + 200 * 0.25 = 70. The sum is done in
            // float, so a range too wide for float ends as infinite or NaN and is dropped below.
            const float value = static_cast<float>(minimum) + static_cast<float>(maximum - minimum)
                                                                  * static_cast<float>(position);
            if (std::isfinite(value))
                s->setValue(value, juce::sendNotificationSync);
        }
    }
    closeEditor();
}

void KnobListeningValueLabel::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    closeEditor();
}

void KnobListeningValueLabel::textEditorFocusLost(juce::TextEditor&)
{
    closeEditor();
}

void KnobListeningValueLabel::closeEditor()
{
    // True discards the typed text instead of making it the label's own.
    hideEditor(true);
    if (! alwaysVisible)
        setVisible(false);
}
