#pragma once

#include "core/containers/AbstractComparator.h"
#include "core/containers/Array.h"
#include "core/misc/Singleton.h"
#include "ui/catalogue/PraxelModel.h"
#include "ui/catalogue/PraxelSlot.h"
#include "views/cardgrid/CardGridTableListBox.h"
#include "views/selector/ModelSelectorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PraxelAudioApplication;

// The grid of saved pedalboards (stompbox section) or racks (effects
// section): one card per ".block" file of the section's folder, filtered by a
// search text and sorted by name. A click on a card loads that program into
// the section's slots; the grid then sends a change message, on which the
// popup closes. A load that fails says why and leaves the popup open.
class PedalboardProgramSelectorTableListBox : public CardGridTableListBox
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

    PedalboardProgramSelectorTableListBox(PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType,
                                          const ModelSelectorLayout& layout);
    ~PedalboardProgramSelectorTableListBox() override;

    // Rebuilds the visible list from the section's folder.
    void refreshEntries() override;
    // Loads the program of that cell; nothing for a cell that shows none.
    void loadCell(int row, int columnId);
    // Loads the only visible program; false, doing nothing, unless exactly one shows.
    bool loadSingleMatch();

    PraxelAudioApplication& getApplication() noexcept { return application; }
    Praxel::Slot::Type::Value getSlotType() const noexcept { return slotType; }
    int getNumVisibleEntries() const noexcept { return static_cast<int>(entries.size()); }
    const DataEntry& getVisibleEntry(int index) const { return entries[static_cast<size_t>(index)]; }
    juce::StringArray getVisibleNames() const;

    // The cards' clicks and the dialogs' updates.
    void actionListenerCallback(const juce::String& message) override;

protected:
    bool hasList() const override { return ! entries.empty(); }
    int getNumCards() const override { return getNumVisibleEntries(); }
    juce::Component* createCard(int row, int columnId, int index) override;
    void pickCell(int row, int columnId) override { loadCell(row, columnId); }

private:
    void load(const DataEntry& entry);

    PraxelAudioApplication& application;
    const Praxel::Slot::Type::Value slotType;
    std::vector<DataEntry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalboardProgramSelectorTableListBox)
};
