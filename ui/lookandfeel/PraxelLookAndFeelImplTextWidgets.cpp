/*
 * Draws combo boxes, labels and text editors as rounded boxes whose corners follow each
 * component's size through Theme. JUCE calls these overrides as it lays out and paints the
 * widgets. A combo box takes several of them: one paints the box, one places and styles the label
 * on top, and one writes the prompt into that label's area. Colours come from the component's own
 * lookup, apart from the hover fill and the prompt.
 */
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"
#include "ui/lookandfeel/Theme.h"

void PraxelLookAndFeelImpl::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    const float cornerSize = Theme::getCornerSize(box);
    // Passing true counts the mouse over child components too; without it the hover colour would
    // drop out over the label that covers most of the box.
    g.setColour(box.isMouseOver(true) ? Theme::getRaisedSurfaceColour()
                                      : box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(juce::jmax(0, width)),
                           static_cast<float>(juce::jmax(0, height)), cornerSize);
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    // Below 2 pixels the inset size would turn negative, so it stops at 0.
    g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(juce::jmax(0, width - 2)),
                           static_cast<float>(juce::jmax(0, height - 2)), cornerSize, 1.0f);
}

void PraxelLookAndFeelImpl::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The 20 pixel margins are equal, so centred text stays centred in the box: a box 100 wide
    // gives a label 60 wide.
    label.setBounds(20, 1, box.getWidth() - 40, box.getHeight() - 2);
    auto font = Theme::getRegularFont();
    // Replaces the theme's fixed height of 14; a box 30 high gets 14.4.
    font.setHeight(0.48f * static_cast<float>(box.getHeight()));
    applyStyleFlags(font, juce::Font::plain);
    label.setFont(font);
    label.setJustificationType(juce::Justification::centred);
}

void PraxelLookAndFeelImpl::drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box,
                                                                juce::Label& label)
{
    // Asks this look-and-feel, not the box, so a text colour set on one box does not reach its
    // prompt.
    g.setColour(findColour(juce::ComboBox::textColourId).withMultipliedAlpha(0.5f));
    const auto font = label.getLookAndFeel().getLabelFont(label);
    g.setFont(font);
    const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
    // Allows as many whole lines as fit, at least one: an area 40 high with a font of 15 gives 2.
    g.drawFittedText(box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                     juce::jmax(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())),
                     label.getMinimumHorizontalScale());
}

void PraxelLookAndFeelImpl::drawLabel(juce::Graphics& g, juce::Label& label)
{
    const float cornerSize = Theme::getCornerSize(label);
    // Half a pixel in, the 1 pixel outline drawn on these bounds stays inside the label.
    const auto bounds = label.getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(label.findColour(juce::Label::backgroundColourId));
    g.fillRoundedRectangle(bounds, cornerSize);

    juce::Colour outline;
    // While the label is edited its text editor shows the text, so drawing it here as well would
    // double it.
    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont(label);
        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        g.drawFittedText(label.getText(), area, label.getJustificationType(),
                         juce::jmax(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())),
                         label.getMinimumHorizontalScale());
        outline = label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha);
    }
    else
    {
        outline = label.findColour(juce::Label::outlineWhenEditingColourId);
    }
    g.setColour(outline);
    g.drawRoundedRectangle(bounds, cornerSize, 1.0f);
}

void PraxelLookAndFeelImpl::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                                     juce::TextEditor& editor)
{
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                           Theme::getCornerSize(editor));
}

void PraxelLookAndFeelImpl::drawTextEditorOutline(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // A read-only or disabled editor keeps the plain outline even with focus, so the highlight
    // means that typing works.
    const bool focused = editor.isEnabled() && editor.hasKeyboardFocus(true) && ! editor.isReadOnly();
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle(editor.getLocalBounds().toFloat().reduced(0.5f), Theme::getCornerSize(editor), 1.0f);
}
