/*
 * Draws a linear slider from one thumb image and keeps no thumb position of its own: each paint
 * derives it from the slider's current value. Mouse events go to the gesture helper first, and
 * which of them reach juce::Slider depends on what the helper returns. An attached label is told
 * which slider to follow and which mapper turns the value into text.
 */
#include "ui/controls/ImageSlider.h"

ImageSlider::ImageSlider(const juce::Image& thumb, int length_, juce::Slider::SliderStyle style,
                         const juce::String& name)
    : juce::Slider(name), length(length_), thumbImage(thumb)
{
    setSliderStyle(style);
    setSliderSnapsToMousePosition(false);
    setMouseDragSensitivity(250);
    // The track takes the given length and the other side takes the image's own size, so the thumb
    // is unscaled until the slider is resized.
    if (style == juce::Slider::LinearHorizontal)
        setSize(length, thumbImage.getHeight());
    else
        setSize(thumbImage.getWidth(), length);
    setRange(0.0, 1.0, 0.0);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setDoubleClickReturnValue(true, 0.5, juce::ModifierKeys::altModifier);
    setPopupMenuEnabled(false);
}

void ImageSlider::setValueLineColour(juce::Colour colour)
{
    valueLineColour = colour;
    repaint();
}

void ImageSlider::setValueLineWidthFactor(float factor)
{
    valueLineWidthFactor = juce::jmax(0.0f, factor);
    repaint();
}

void ImageSlider::setValueLabelWithMapper(KnobListeningValueLabel* label,
                                          const Corvane::GenericParameter<double>& mapper)
{
    if (label == nullptr)
        return;
    valueLabel = label;
    // Attached before the mapper is set, because setMapper refreshes the text from whichever
    // slider the label follows at that moment.
    label->attachToSlider(this);
    label->setMapper(mapper);
}

void ImageSlider::mouseDown(const juce::MouseEvent& e)
{
    if (! gestures.mouseDown(*this, e, valueLabel.getComponent()))
        juce::Slider::mouseDown(e);
}

void ImageSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (! gestures.mouseDrag(*this, e))
        juce::Slider::mouseDrag(e);
}

void ImageSlider::mouseUp(const juce::MouseEvent& e)
{
    if (! gestures.mouseUp(*this, e))
        juce::Slider::mouseUp(e);
}

void ImageSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (! SliderGestures::ignoresDoubleClick(e))
        juce::Slider::mouseDoubleClick(e);
}

void ImageSlider::paint(juce::Graphics& g)
{
    // The scaling below divides by the image's height or width, so an invalid image has to leave
    // here.
    if (! thumbImage.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;
    const double p = juce::jlimit(0.0, 1.0, valueToProportionOfLength(getValue()));
    const int width = getWidth(), height = getHeight();

    if (getSliderStyle() == juce::Slider::LinearHorizontal)
    {
        // The thumb fills the slider's height and keeps its proportions. A 40 by 20 image in a 200
        // by 30 slider becomes 40 * 30 / 20 = 60 wide, which leaves 140 of travel; at p = 0.5 its
        // left edge is at 70.
        const int scaledWidth = juce::jmax(1, thumbImage.getWidth() * height / thumbImage.getHeight());
        const juce::Image scaled = thumbImage.rescaled(scaledWidth, height, juce::Graphics::mediumResamplingQuality);
        const int travel = juce::jmax(0, width - scaledWidth);
        const int x = juce::jlimit(0, travel, static_cast<int>(p * travel));
        const float middle = static_cast<float>(height) / 2.0f;
        // Drawn before the thumb, so that the thumb is painted over the line's end.
        drawValueLine(g, { static_cast<float>(width) / 2.0f, middle },
                      { static_cast<float>(x) + static_cast<float>(scaledWidth) / 2.0f, middle },
                      static_cast<float>(height) * valueLineWidthFactor);
        g.drawImageAt(scaled, x, 0);
    }
    else
    {
        const int scaledHeight = juce::jmax(1, thumbImage.getHeight() * width / thumbImage.getWidth());
        const juce::Image scaled = thumbImage.rescaled(width, scaledHeight, juce::Graphics::mediumResamplingQuality);
        const int travel = juce::jmax(0, height - scaledHeight);
        // y grows downwards, so the proportion is turned round: p = 1 puts the thumb at the top, y
        // = 0.
        const int y = juce::jlimit(0, travel, static_cast<int>((1.0 - p) * travel));
        const float middle = static_cast<float>(width) / 2.0f;
        drawValueLine(g, { middle, static_cast<float>(height) / 2.0f },
                      { middle, static_cast<float>(y) + static_cast<float>(scaledHeight) / 2.0f },
                      static_cast<float>(width) * valueLineWidthFactor);
        g.drawImageAt(scaled, 0, y);
    }
}

void ImageSlider::drawValueLine(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to,
                                float thickness) const
{
    // The distance test also keeps the division below away from zero.
    if (thickness <= 0.0f || valueLineColour.isTransparent() || from.getDistanceFrom(to) < 0.5f)
        return;
    // A quadrilateral with square ends: the segment widened by half the
    // thickness on each side.
    const auto along = (to - from) / from.getDistanceFrom(to);
    const juce::Point<float> across(-along.y * thickness / 2.0f, along.x * thickness / 2.0f);
    juce::Path line;
    line.startNewSubPath(from + across);
    line.lineTo(to + across);
    line.lineTo(to - across);
    line.lineTo(from - across);
    line.closeSubPath();
    g.setColour(valueLineColour);
    g.fillPath(line);
}
