#pragma once

#include "core/containers/Array.h"
#include "framework/juce_ext/editors/ComponentResizeHelper.h"
#include "ui/catalogue/PraxelModel.h"
#include "ui/catalogue/PraxelSlot.h"
#include "ui/controls/StockButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// One card of the pedalboard-program grid: the saved program's name, a picture
// of each model it holds, and buttons that rename or delete its file. A click
// on the card itself tells the grid which cell it is.
class PedalboardProgramSelectorTableItem : public juce::Component,
                                           public juce::ActionListener,
                                           public juce::ActionBroadcaster
{
public:
    static constexpr const char* clickedEvent = "PedalboardProgramSelectorTableItemClicked";
    static constexpr const char* updatedEvent = "PedalboardProgramSelectorPedalboardsUpdated";
    static constexpr int imageSize = 80;

    PedalboardProgramSelectorTableItem(int row, int column, PraxelAudioApplication& application,
                                       Praxel::Slot::Type::Value slotType,
                                       Corvane::Array<Praxel::Model::Value> models, const juce::String& name,
                                       int width, int height);
    ~PedalboardProgramSelectorTableItem() override;

    void actionListenerCallback(const juce::String&) override {}

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The delete question and the rename form; their answers act on this
    // card's program even when the card has gone by then.
    void showDeleteDialog();
    void showRenameDialog();

    int getRow() const noexcept { return row; }
    int getColumn() const noexcept { return column; }
    const juce::String& getProgramName() const noexcept { return name; }
    const Corvane::Array<Praxel::Model::Value>& getModels() const noexcept { return models; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Button& getRenameButton() noexcept { return renameButton; }
    juce::Button& getDeleteButton() noexcept { return deleteButton; }
    int getNumImages() const noexcept { return images.size(); }
    juce::ImageComponent& getImage(int index) noexcept { return *images[index]; }

    static juce::String makeClickMessage(int row, int column);
    // The picture of a model as the cards show it, 80 by 80; invalid when the
    // model has none. One rescaled copy per model serves every card.
    static juce::Image getCardImage(Praxel::Model::Value model);

private:
    PraxelAudioApplication& application;
    const int row;
    const int column;
    const int designWidth;
    const int designHeight;
    const Praxel::Slot::Type::Value slotType;
    const Corvane::Array<Praxel::Model::Value> models;
    const juce::String name;
    ButtonRename renameButton;
    ButtonDelete deleteButton;
    juce::Label nameLabel;
    juce::OwnedArray<juce::ImageComponent> images;
    // Last, so that it goes first while the children it listens to are whole.
    Corvane::juce_ext::ComponentResizeHelper resizeHelper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalboardProgramSelectorTableItem)
};
