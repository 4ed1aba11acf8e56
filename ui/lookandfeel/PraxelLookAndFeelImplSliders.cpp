/*
 * Draws linear, bar and rotary sliders. JUCE passes a linear slider's position in pixels but a
 * rotary one's as a proportion of its sweep, so the two are worked out differently. Linear drawing
 * goes from track to value part to thumb, each covering the last, and takes its thumb size from
 * getSliderThumbRadius. Both the thumb and the track width are limited by the slider's thickness
 * and by a cap that follows the view scale.
 */
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"
#include "ui/lookandfeel/Theme.h"

#include <cmath>

namespace
{
// A tall slider's thumb and track stop growing at a size fixed at the view's
// design size, so the caps grow with the zoom the slider is shown at.
float viewScaleOf(const juce::Slider& slider)
{
    const double scale = slider.getProperties().getWithDefault(LookAndFeelProperties::viewScale, 1.0);
    // NaN, infinity, zero and negative scales fall back to 1, so the caps derived from this stay
    // positive.
    return std::isfinite(scale) && scale > 0.0 ? static_cast<float>(scale) : 1.0f;
}
} // namespace

int PraxelLookAndFeelImpl::getSliderThumbRadius(juce::Slider& slider)
{
    const int across = slider.isHorizontal() ? slider.getHeight() : slider.getWidth();
    // The smaller limit wins. A slider 20 px across allows 17: at scale 1 the cap of 12 applies,
    // while at scale 2 the cap is 24 and the result is 17.
    return juce::jmin(juce::roundToInt(12.0f * viewScaleOf(slider)), static_cast<int>(0.85f * static_cast<float>(across)));
}

void PraxelLookAndFeelImpl::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Sliders with two or three values keep JUCE's own drawing; the code below handles a single
    // position only.
    if (slider.isTwoValue() || slider.isThreeValue())
    {
        LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                         slider);
        return;
    }

    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);

    if (slider.isBar())
    {
        const float cornerSize = static_cast<float>(width / 2);
        g.setColour(slider.findColour(juce::Slider::trackColourId));
        g.fillRoundedRectangle(fx, fy, fw, fh, cornerSize);
        g.setColour(slider.findColour(juce::Slider::thumbColourId));
        // A horizontal bar fills from the left edge to the position. A vertical one fills from the
        // position down to the bottom, since y grows downwards: from 0 to 100 with the position at
        // 30, the filled part is 70 high. The lower limit of 0 covers a position beyond the
        // starting edge.
        if (slider.isHorizontal())
            g.fillRoundedRectangle(fx, fy, juce::jmax(0.0f, sliderPos - fx), fh, cornerSize);
        else
            g.fillRoundedRectangle(fx, sliderPos, fw, juce::jmax(0.0f, fy + fh - sliderPos), cornerSize);
        return;
    }

    const bool horizontal = slider.isHorizontal();
    // Thin sliders get a thinner track: at scale 1, a thickness of 40 gives the full 6, and one of
    // 16 gives 4.
    const float trackWidth = juce::jmin(6.0f * viewScaleOf(slider), 0.25f * (horizontal ? fh : fw));
    // A vertical track starts at the bottom, so the value part drawn from this same point rises
    // towards the thumb.
    const juce::Point<float> start = horizontal ? juce::Point<float>(fx, fy + 0.5f * fh)
                                                : juce::Point<float>(fx + 0.5f * fw, fy + fh);
    const juce::Point<float> end = horizontal ? juce::Point<float>(fx + fw, start.y) : juce::Point<float>(start.x, fy);
    const juce::PathStrokeType stroke(trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.startNewSubPath(start);
    background.lineTo(end);
    g.setColour(slider.findColour(juce::Slider::backgroundColourId));
    g.strokePath(background, stroke);

    const juce::Point<float> value = horizontal ? juce::Point<float>(sliderPos, fy + 0.5f * fh)
                                                : juce::Point<float>(fx + 0.5f * fw, sliderPos);
    juce::Path valueTrack;
    valueTrack.startNewSubPath(start);
    valueTrack.lineTo(value);
    g.setColour(slider.findColour(juce::Slider::trackColourId));
    g.strokePath(valueTrack, stroke);

    // The thumb radius serves as the thumb's diameter.
    const float thumb = static_cast<float>(getSliderThumbRadius(slider));
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    g.fillEllipse(juce::Rectangle<float>(thumb, thumb).withCentre(value));
    g.setColour(Theme::getBackgroundColour());
    // The ring lies over the thumb's rim and parts it from the track. For a thumb of 12 the line
    // is 1.8 thick on a circle of 13.2, so it covers diameters 11.4 to 15 and leaves 11.4 of the
    // thumb visible.
    g.drawEllipse(juce::Rectangle<float>(1.1f * thumb, 1.1f * thumb).withCentre(value), 0.15f * thumb);
}

void PraxelLookAndFeelImpl::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float rotaryStartAngle,
                                             float rotaryEndAngle, juce::Slider&)
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float w = static_cast<float>(juce::jmax(0, width)), h = static_cast<float>(juce::jmax(0, height));
    const float radius = 0.5f * juce::jmin(w, h);
    const float lineWidth = 0.1f * radius;
    const float arcRadius = radius - 0.5f * lineWidth;
    const juce::Point<float> centre(fx + 0.5f * w, fy + 0.5f * h);

    juce::Path ring;
    // The sweep stops just short of a full turn, and the rounded line ends close the gap.
    ring.addCentredArc(centre.x, centre.y, arcRadius, arcRadius, 0.0f, 0.0f, 6.282f, true);
    g.setColour(Theme::getAccentColour());
    g.strokePath(ring, juce::PathStrokeType(lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour(Theme::getGreyColour());
    // In the same 100 px square the body is 80 across, which leaves a gap of 5 between it and the
    // ring.
    g.fillEllipse(fx + 0.1f * w, fy + 0.1f * w, juce::jmax(0.0f, w - 0.2f * w), juce::jmax(0.0f, h - 0.2f * w));

    // JUCE counts rotary angles clockwise from the top, while cos and sin start at the right,
    // hence the quarter turn taken off. With a sweep from 1.2 pi to 2.8 pi, a position of 0.5
    // gives 1.5 pi, which points straight up as y grows downwards.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle)
                      - juce::MathConstants<float>::halfPi;
    // For an arc radius of 47.5 the dot sits about 27 from the centre. It is 15 wide, so it
    // reaches to about 35 and stays within the body's radius of 40.
    const double distance = static_cast<double>(arcRadius) / 1.75;
    const juce::Point<float> dot(centre.x + static_cast<float>(distance * std::cos(angle)),
                                 centre.y + static_cast<float>(distance * std::sin(angle)));
    const float dotSize = 3.0f * lineWidth;
    g.setColour(Theme::getBackgroundColour());
    g.fillEllipse(juce::Rectangle<float>(dotSize, dotSize).withCentre(dot));
}
