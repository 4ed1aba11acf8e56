#pragma once

#include "core/containers/AbstractComparator.h"
#include "core/containers/Array.h"
#include "core/misc/Singleton.h"
#include "framework/juce_ext/editors/ComponentResizeHelper.h"
#include "ui/catalogue/PraxelModel.h"
#include "ui/catalogue/PraxelSlot.h"
#include "views/selector/ModelSelectorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PraxelAudioApplication;

// The grid of saved pedalboards (stompbox section) or racks (effects
// section): one card per ".block" file of the section's folder, filtered by a
// search text and sorted by name. A click on a card loads that program into
// the section's slots; the grid then sends a change message, on which the
// popup closes. A load that fails says why and leaves the popup open.
class PedalboardProgramSelectorTableListBox : public juce::TableListBoxModel,
                                              public juce::TableListBox,
                                              public juce::ChangeBroadcaster,
                                              public juce::ActionListener
{
public:
    struct DataEntry
    {
        Praxel::Slot::Type::Value slotType = Praxel::Slot::Type::Stompbox;
        Corvane::Array<Praxel::Model::Value> models;
        juce::String name;

        bool operator==(const DataEntry& other) const noexcept { return name == other.name; }

        class NameComparator : public Corvane::AbstractComparator<DataEntry>,
                               public Corvane::Singleton<NameComparator>
        {
        public:
            int compare(const DataEntry& a, const DataEntry& b) const override;
            bool equals(const DataEntry& a, const DataEntry& b) const override { return a == b; }
        };
    };

    // Kept for a sort the popup never offers: every mode sorts by name, and
    // only the direction counts.
    struct SortOrder
    {
        int mode = 0;
        bool ascending = true;
    };

    PedalboardProgramSelectorTableListBox(PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType,
                                          const ModelSelectorLayout& layout);
    ~PedalboardProgramSelectorTableListBox() override;

    void setSearchText(const juce::String& text);
    void setSortOrder(SortOrder order);
    // Kept as filters without effect: saved programs carry no categories.
    void addFilter(const juce::String& tag);
    void removeFilter(const juce::String& tag);

    // Rebuilds the visible list from the section's folder.
    void refreshEntries();
    // Loads the program of that cell; nothing for a cell that shows none.
    void loadCell(int row, int columnId);
    // Loads the only visible program; false, doing nothing, unless exactly one shows.
    bool loadSingleMatch();

    PraxelAudioApplication& getApplication() noexcept { return application; }
    Praxel::Slot::Type::Value getSlotType() const noexcept { return slotType; }
    const juce::String& getSearchText() const noexcept { return searchText; }
    SortOrder getSortOrder() const noexcept { return sortOrder; }
    const juce::StringArray& getFilters() const noexcept { return filters; }
    const ModelSelectorLayout& getLayout() const noexcept { return layout; }
    int getNumVisibleEntries() const noexcept { return static_cast<int>(entries.size()); }
    const DataEntry& getVisibleEntry(int index) const { return entries[static_cast<size_t>(index)]; }
    juce::StringArray getVisibleNames() const;

    // juce::TableListBoxModel
    int getNumRows() override;
    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    void cellClicked(int rowNumber, int columnId, const juce::MouseEvent&) override;
    void backgroundClicked(const juce::MouseEvent&) override;
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}

    // juce::Component
    void visibilityChanged() override;
    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

    // juce::ActionListener: the cards' clicks and the dialogs' updates.
    void actionListenerCallback(const juce::String& message) override;

private:
    // Index into the visible list of a cell, or -1 when the cell names no entry.
    int indexOfCell(int row, int columnId) const;
    void load(const DataEntry& entry);
    void refreshAndUpdate();

    PraxelAudioApplication& application;
    const Praxel::Slot::Type::Value slotType;
    const ModelSelectorLayout layout;
    std::vector<DataEntry> entries;
    juce::String searchText;
    SortOrder sortOrder;
    juce::StringArray filters;
    // Last, so that it goes first while the table is whole.
    Corvane::juce_ext::ComponentResizeHelper resizeHelper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalboardProgramSelectorTableListBox)
};
