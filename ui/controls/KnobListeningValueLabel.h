#pragma once

#include "framework/parameters/ParameterTextToValueMapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The read-out of a knob or slider: shows its value through a mapper while it
// is dragged (or always), and opens as a text field in which a value can be
// typed back. It follows one slider and leaves that slider's listeners when it
// is destroyed, so the two may go in either order.
class KnobListeningValueLabel : public juce::Label, public juce::Slider::Listener
{
public:
    explicit KnobListeningValueLabel(juce::Slider* slider = nullptr);
    ~KnobListeningValueLabel() override;

    // Refreshes the text from the slider, unless the text is being edited.
    void updateFromSlider();

    // Follows the given slider (or none) instead of the one before.
    void attachToSlider(juce::Slider* newSlider);
    // A deep copy of the mapper; the text follows it from now on.
    void setMapper(const Corvane::GenericParameter<double>& newMapper);

    void setAlwaysVisible(bool shouldAlwaysBeVisible);
    bool isAlwaysVisible() const noexcept { return alwaysVisible; }

    juce::Slider* getSlider() const noexcept { return slider.getComponent(); }
    const Corvane::ParameterTextToValueMapper<double>& getMapper() const noexcept { return mapper; }

    // Replaces the mapper's text; it receives the slider's normalised value.
    std::function<juce::String(double)> textFromValueFunction;

    void sliderValueChanged(juce::Slider* s) override;
    void sliderDragStarted(juce::Slider* s) override;
    void sliderDragEnded(juce::Slider* s) override;

protected:
    juce::TextEditor* createEditorComponent() override;
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

private:
    // The slider's value within its range, 0..1; NaN for a NaN value.
    double normalisedSliderValue() const;
    // The shown text carries the unit; the edit text is the bare number.
    juce::String textFor(double x, bool withUnit) const;
    void refreshText();
    void closeEditor();

    bool alwaysVisible = false;
    juce::Component::SafePointer<juce::Slider> slider;
    Corvane::ParameterTextToValueMapper<double> mapper { 0.0, 1.0, 0, 2, Corvane::String::empty };
};
