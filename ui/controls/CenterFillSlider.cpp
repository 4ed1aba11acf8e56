#include "ui/controls/CenterFillSlider.h"

#include "ui/controls/SliderDragDistance.h"

// Built without a text box from the start, as the kit's knobs are: the
// toolkit's default one would set its text at once, announced through the
// message queue, which a plug-in's own message thread may deliver while a
// host's thread destroys the slider.
CenterFillSlider::CenterFillSlider(int orientation_, int length, int thickness, const juce::String& name)
    : juce::Slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox), orientation(orientation_)
{
    setName(name);
    setSliderSnapsToMousePosition(false);
    setMouseDragSensitivity(fullRangeDragPixels);
    if (orientation != 0)
        setSize(thickness, length);
    else
        setSize(length, thickness);
    setRange(0.0, 1.0, 0.0);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);
    setPopupMenuEnabled(false);
}

void CenterFillSlider::setBackgroundColour(juce::Colour colour)
{
    trackColour = colour;
    repaint();
}

void CenterFillSlider::setFillColour(juce::Colour colour)
{
    fillColour = colour;
    repaint();
}

void CenterFillSlider::mouseDown(const juce::MouseEvent& e)
{
    // No label can be attached, so the value-editor gesture is only swallowed.
    if (gestures.mouseDown(*this, e, nullptr))
        return;
    SliderDragDistance::fit(*this, fullRangeDragPixels);
    juce::Slider::mouseDown(e);
}

void CenterFillSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (! gestures.mouseDrag(*this, e))
        juce::Slider::mouseDrag(e);
}

void CenterFillSlider::mouseUp(const juce::MouseEvent& e)
{
    if (! gestures.mouseUp(*this, e))
        juce::Slider::mouseUp(e);
}

void CenterFillSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (! SliderGestures::ignoresDoubleClick(e))
        juce::Slider::mouseDoubleClick(e);
}

void CenterFillSlider::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float corner = juce::jmin(b.getWidth(), b.getHeight()) / 2.0f;
    g.setColour(trackColour);
    g.fillRoundedRectangle(b, corner);

    const double p = valueToProportionOfLength(getValue());
    if (! (p > 0.0))
        return;
    const float share = static_cast<float>(juce::jmin(1.0, p));
    const auto fill = orientation != 0 ? b.withSizeKeepingCentre(b.getWidth(), b.getHeight() * share)
                                       : b.withSizeKeepingCentre(b.getWidth() * share, b.getHeight());
    g.setColour(fillColour);
    g.fillRoundedRectangle(fill, corner);
}
