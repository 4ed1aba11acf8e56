#include "ui/lookandfeel/DigitalMonitorLookAndFeelImpl.h"

#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/Theme.h"

namespace
{
const juce::Colour salmon(245, 137, 137);

// The read-out buttons are this tall at the editor's design size, where the
// outline is one pixel; it keeps that share of the box at every zoom.
constexpr float designButtonHeight = 18.0f;
} // namespace

DigitalMonitorLookAndFeelImpl::DigitalMonitorLookAndFeelImpl()
{
    setDefaultSansSerifTypeface(Theme::getRegularFont().getTypefacePtr());
    setColour(juce::Label::textColourId, juce::Colour(219, 39, 39));
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour(juce::TextButton::buttonOnColourId, salmon);
    setColour(juce::TextButton::textColourOffId, salmon);
    setColour(juce::TextButton::textColourOnId, juce::Colours::black);
    setColour(juce::ComboBox::outlineColourId, salmon);
}

DigitalMonitorLookAndFeelImpl::~DigitalMonitorLookAndFeelImpl() = default;

void DigitalMonitorLookAndFeelImpl::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                         bool shouldDrawButtonAsHighlighted,
                                                         bool shouldDrawButtonAsDown)
{
    const auto& properties = button.getProperties();
    const float cornerSize = getButtonCornerSize(button);
    const float thickness = static_cast<float>(button.getHeight()) / designButtonHeight;
    const auto bounds = button.getLocalBounds().toFloat().reduced(0.5f * thickness);

    auto base = button.findColour(button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                          : juce::TextButton::buttonColourId);
    const bool transparent = properties.contains(LookAndFeelProperties::buttonTransparent);
    if (shouldDrawButtonAsDown && ! transparent)
        base = Theme::getGreyColour().darker(2.0f);

    const auto shape = createButtonShape(button, bounds, cornerSize);
    g.setColour(base);
    g.fillPath(shape);
    const auto outline = button.findColour(juce::ComboBox::outlineColourId);
    g.setColour(outline);
    g.strokePath(shape, juce::PathStrokeType(thickness));

    g.setColour(shouldDrawButtonAsHighlighted && ! transparent ? outline.darker(1.0f) : base);
    const auto inside = button.getLocalBounds().toFloat().reduced(thickness);
    if (! inside.isEmpty())
        g.fillRoundedRectangle(inside, cornerSize);
}

void DigitalMonitorLookAndFeelImpl::drawButtonText(juce::Graphics& g, juce::TextButton& button,
                                                   bool shouldDrawButtonAsHighlighted, bool)
{
    const auto& properties = button.getProperties();
    const int style = static_cast<int>(properties.getWithDefault(LookAndFeelProperties::buttonsFontStyle, 0));
    auto font = style == 1 ? Theme::getBoldFont() : Theme::getSemiBoldFont();
    // The text keeps its share of the box at every zoom of the editor.
    font.setHeight(0.72f * static_cast<float>(button.getHeight()));
    applyStyleFlags(font, style);
    font.setExtraKerningFactor(0.1f);
    g.setFont(font);

    auto colour = button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId);
    // A transparent button has no hover shading, so its text brightens under
    // the mouse instead; at rest it keeps its own colour, which for a toggle
    // such as SPILLOVER is the colour that says off or on.
    if (properties.contains(LookAndFeelProperties::buttonTransparent) && shouldDrawButtonAsHighlighted)
        colour = colour.withBrightness(1.0f);
    g.setColour(colour);

    const int width = button.getWidth();
    const int height = button.getHeight();
    const int yIndent = button.proportionOfHeight(0.2f);
    const int xIndent = juce::jmin(juce::roundToInt(font.getHeight()), juce::jmin(width, height) / 4);
    const int textWidth = width - 2 * xIndent;
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), xIndent, yIndent, textWidth, height - 2 * yIndent,
                         juce::Justification::centred, 1, 0.0f);
}
