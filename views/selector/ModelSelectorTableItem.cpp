/*
 * Shows one model as a card whose picture and text change under the mouse, and turns a mouse
 * release into an action message carrying its row and column. The text is set once at
 * construction, while the picture is fetched again at each paint. The labels are placed in design
 * units through the resize helper; paint works from the current size instead.
 */
#include "views/selector/ModelSelectorTableItem.h"

#include "ui/lookandfeel/Theme.h"
#include "views/cardgrid/CardGridTableListBox.h"

namespace
{
constexpr float nameFontHeight = 19.0f;
constexpr float descriptionFontHeight = 16.0f;
} // namespace

// Sizes below 1 are raised to 1, so the helper never gets an empty design size. A model without a
// descriptor still yields a card, with empty labels and no picture.
ModelSelectorTableItem::ModelSelectorTableItem(int rowToUse, int columnToUse, Praxel::Model::Value modelToUse,
                                               int width, int height)
    : row(rowToUse),
      column(columnToUse),
      designWidth(juce::jmax(1, width)),
      designHeight(juce::jmax(1, height)),
      model(modelToUse),
      resizeHelper(*this, designWidth, designHeight)
{
    const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(model);
    nameLabel.setText(descriptor != nullptr ? descriptor->getName() : juce::String(), juce::dontSendNotification);
    nameLabel.setFont(Theme::getBoldFont().withHeight(nameFontHeight));
    nameLabel.setJustificationType(juce::Justification::centredTop);
    nameLabel.setSize(designWidth, 36);
    // Lets the mouse through, so hovering over or clicking on the text counts as doing so on the
    // card.
    nameLabel.setInterceptsMouseClicks(false, false);

    descriptionLabel.setText(descriptor != nullptr ? descriptor->getDescription() : juce::String(),
                             juce::dontSendNotification);
    descriptionLabel.setFont(Theme::getRegularFont().withHeight(descriptionFontHeight));
    descriptionLabel.setJustificationType(juce::Justification::centredTop);
    descriptionLabel.setSize(designWidth, static_cast<int>(0.25 * designHeight));
    descriptionLabel.setInterceptsMouseClicks(false, false);

    setTextColour(juce::Colours::white);
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(descriptionLabel);
    // Comes last because it triggers resized(), which places the finished labels through the
    // helper.
    setSize(designWidth, designHeight);
}

juce::String ModelSelectorTableItem::makeClickMessage(int row, int column)
{
    return CardGridTableListBox::makeClickMessage(clickedEvent, row, column);
}

void ModelSelectorTableItem::setTextColour(juce::Colour colour)
{
    nameLabel.setColour(juce::Label::textColourId, colour);
    descriptionLabel.setColour(juce::Label::textColourId, colour);
}

void ModelSelectorTableItem::mouseEnter(const juce::MouseEvent&)
{
    setTextColour(Theme::getAccentColour());
    repaint();
}

void ModelSelectorTableItem::mouseExit(const juce::MouseEvent&)
{
    setTextColour(juce::Colours::white);
    repaint();
}

void ModelSelectorTableItem::mouseUp(const juce::MouseEvent&)
{
    // Delivered later through the message queue, so the listener does not act inside this card's
    // own mouse handler.
    sendActionMessage(makeClickMessage(row, column));
}

void ModelSelectorTableItem::paint(juce::Graphics& g)
{
    const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(model);
    if (descriptor == nullptr)
        return;
    const auto factory = descriptor->getSelectorImageFactory();
    juce::Image image = factory ? factory() : juce::Image();
    if (! image.isValid())
        return;
    // A private copy: the cached picture is shared with every other card.
    image = image.createCopy();
    // multiplyAllAlphas needs an image with an alpha channel.
    if (! image.hasAlphaChannel())
        image = image.convertedToFormat(juce::Image::ARGB);
    image.multiplyAllAlphas(isMouseOver(false) ? 1.0f : 0.8f);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.drawImage(image, { 0.125f * w, 0.0f, 0.75f * w, 0.75f * h }, juce::RectanglePlacement::centred, false);
}

void ModelSelectorTableItem::resized()
{
    // At a design height of 240 the name starts at 168 and the description at 196; the picture
    // area reaches down to 180.
    const int top = static_cast<int>(0.7 * designHeight);
    resizeHelper.setTopLeftPosition(nameLabel, 0, top);
    resizeHelper.setLabelFontHeight(nameLabel, nameFontHeight);
    resizeHelper.setTopLeftPosition(descriptionLabel, 0, static_cast<int>(0.7 * designHeight + 28));
    resizeHelper.setLabelFontHeight(descriptionLabel, descriptionFontHeight);
}
