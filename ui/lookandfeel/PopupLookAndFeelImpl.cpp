/*
 * Turns the base look into the popups' one. The base constructor installs the whole palette first,
 * and the constructor here then overrides a few entries of it. drawButtonBackground reads its
 * colours through the button, so a colour set on a single button wins over those set here. The
 * outline is stroked after the fill so that the tint does not cover it.
 */
#include "ui/lookandfeel/PopupLookAndFeelImpl.h"

#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/Theme.h"

PopupLookAndFeelImpl::PopupLookAndFeelImpl()
{
    setDefaultSansSerifTypeface(Theme::getRegularFont().getTypefacePtr());
    setColour(juce::Label::textColourId, juce::Colour(219, 39, 39));
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
}

PopupLookAndFeelImpl::~PopupLookAndFeelImpl() = default;

void PopupLookAndFeelImpl::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool)
{
    const float cornerSize = Theme::getFullyRoundedCornerSize(button.getWidth(), button.getHeight());
    const auto bounds = button.getLocalBounds().toFloat().reduced(0.5f);
    const auto outline = button.getToggleState() ? juce::Colours::red
                                                 : button.findColour(juce::ComboBox::outlineColourId);
    const bool fill =
        static_cast<int>(button.getProperties().getWithDefault(LookAndFeelProperties::buttonsFillBackground, 1)) != 0;
    // The hover tint replaces the button's own colour and is painted even where
    // buttonsFillBackground is 0. A button without that property counts as 1, filled.
    const auto fillColour = shouldDrawButtonAsHighlighted ? juce::Colours::red.withAlpha(0.2f)
                                                          : button.findColour(juce::TextButton::buttonColourId);

    const auto shape = createButtonShape(button, bounds, cornerSize);
    if (fill || shouldDrawButtonAsHighlighted)
    {
        g.setColour(fillColour);
        g.fillPath(shape);
    }
    g.setColour(outline);
    g.strokePath(shape, juce::PathStrokeType(2.0f));
}
