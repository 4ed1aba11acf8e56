#include "ui/editors/KnobReadout.h"

#include "framework/juce_ext/JuceConversions.h"
#include "framework/parameters/ParameterTextToValueMapper.h"

#include <cmath>

namespace KnobReadout
{
juce::String textFor(double normalised, double minimum, double maximum, const juce::String& unit)
{
    if (std::isnan(normalised))
        return {};
    const double value = minimum + (maximum - minimum) * juce::jlimit(0.0, 1.0, normalised);
    // Rounded first, so that neither -0.04 nor -0.0 reads "-0.0".
    double tenths = std::round(value * 10.0);
    if (tenths == 0.0)
        tenths = 0.0;
    const juce::String number(tenths / 10.0, 1);
    return unit.isEmpty() ? number : number + " " + unit;
}

void attach(FilmStripKnob& knob, KnobListeningValueLabel& label, double minimum, double maximum,
            const juce::String& unit)
{
    // The label takes its mapper while it follows no knob, so no text is set
    // here: a label's text change is announced through JUCE's message queue,
    // and an editor may be made or destroyed on a host's thread while a
    // plug-in's message thread delivers it. The label fills its text when it
    // shows (a drag, a value change, the text field).
    label.attachToSlider(nullptr);
    label.setMapper(Corvane::ParameterTextToValueMapper<double>(minimum, maximum, 0, 1, Corvane::juce_ext::fromJuce(unit)));
    label.textFromValueFunction = [minimum, maximum, unit](double x) { return textFor(x, minimum, maximum, unit); };
    // The text field opens with the bare number, as the kit's own read-outs do.
    label.onEditorShow = [&label, minimum, maximum] {
        juce::TextEditor* field = label.getCurrentTextEditor();
        const juce::Slider* slider = label.getSlider();
        if (field == nullptr || slider == nullptr)
            return;
        const double span = slider->getMaximum() - slider->getMinimum();
        const double normalised = span > 0.0 ? (slider->getValue() - slider->getMinimum()) / span : 0.0;
        field->setText(textFor(normalised, minimum, maximum, {}), false);
        field->selectAll();
    };
    knob.setValueLabel(&label);
}
} // namespace KnobReadout
