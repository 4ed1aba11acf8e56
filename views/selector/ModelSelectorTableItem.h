#pragma once

#include "framework/juce_ext/editors/ComponentResizeHelper.h"
#include "ui/catalogue/PraxelModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One card of the model selector grid: the model's picture, name and
// description. A click anywhere on it tells the grid which cell it is.
class ModelSelectorTableItem : public juce::Component, public juce::ActionBroadcaster
{
public:
    static constexpr const char* clickedEvent = "ModelSelectorTableItemClicked";

    ModelSelectorTableItem(int row, int column, Praxel::Model::Value model, int width, int height);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    int getRow() const noexcept { return row; }
    int getColumn() const noexcept { return column; }
    Praxel::Model::Value getModel() const noexcept { return model; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::Label& getDescriptionLabel() const noexcept { return descriptionLabel; }

    // The message a card of that cell sends when clicked.
    static juce::String makeClickMessage(int row, int column);

private:
    void setTextColour(juce::Colour colour);

    const int row;
    const int column;
    const int designWidth;
    const int designHeight;
    const Praxel::Model::Value model;
    juce::Label nameLabel;
    juce::Label descriptionLabel;
    // Last, so that it goes first while the labels it listens to are whole.
    Corvane::juce_ext::ComponentResizeHelper resizeHelper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModelSelectorTableItem)
};
