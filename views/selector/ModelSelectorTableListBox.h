#pragma once

#include "core/containers/AbstractComparator.h"
#include "core/misc/Singleton.h"
#include "ui/catalogue/PraxelModel.h"
#include "ui/catalogue/PraxelSlot.h"
#include "views/cardgrid/CardGridTableListBox.h"
#include "views/selector/ModelSelectorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class PraxelAudioApplication;

// The grid of model cards of a selector popup: one card per model the target
// slot accepts, filtered by category tags and a search text, sorted "Latest"
// or by name. A click on a card puts that model into the slot; the grid then
// sends a change message, on which the popup closes.
class ModelSelectorTableListBox : public CardGridTableListBox
{
public:
    // One model while the list is rebuilt; entries are equal when their model is.
    struct DataEntry
    {
        Praxel::Model::Value model = Praxel::Model::Zuza;
        juce::String name;
        juce::String version;

        bool operator==(const DataEntry& other) const noexcept { return model == other.model; }

        // Versions ignoring case; equal versions in reverse name order, so
        // that a descending sort lists them A to Z.
        class SinceVersionComparator : public Corvane::AbstractComparator<DataEntry>,
                                       public Corvane::Singleton<SinceVersionComparator>
        {
        public:
            int compare(const DataEntry& a, const DataEntry& b) const override;
            bool equals(const DataEntry& a, const DataEntry& b) const override { return a == b; }
        };

        class NameComparator : public Corvane::AbstractComparator<DataEntry>,
                               public Corvane::Singleton<NameComparator>
        {
        public:
            int compare(const DataEntry& a, const DataEntry& b) const override;
            bool equals(const DataEntry& a, const DataEntry& b) const override { return a == b; }
        };
    };

    struct SortOrder
    {
        // 1: "Latest"; any other value: "A-Z".
        int mode = 1;
        bool ascending = false;
    };

    ModelSelectorTableListBox(PraxelAudioApplication& application, Praxel::Slot::Value slot,
                              const ModelSelectorLayout& layout);
    ~ModelSelectorTableListBox() override;

    void setSlot(Praxel::Slot::Value slot);
    void setSortOrder(SortOrder order);
    void addFilter(const juce::String& tag);
    void removeFilter(const juce::String& tag);

    // Rebuilds the visible list from the registered models that fit the slot.
    void refreshEntries() override;
    // Places the model of that cell into the slot and sends a change message;
    // nothing for a cell that shows no model.
    void selectCell(int row, int columnId);
    // Selects the only visible model; false, doing nothing, unless exactly one shows.
    bool selectSingleMatch();

    Praxel::Slot::Value getSlot() const noexcept { return slot; }
    const juce::StringArray& getFilters() const noexcept { return filters; }
    SortOrder getSortOrder() const noexcept { return sortOrder; }
    // The names of the visible cards, in display order.
    juce::StringArray getVisibleNames() const;
    int getNumVisibleModels() const;
    // The visible model of a cell, or nothing past the end of the list.
    std::optional<Praxel::Model::Value> getModelOfCell(int row, int columnId) const;

    // The slot-mask bit a model needs to go into the slot.
    static std::uint64_t getSlotMaskBit(Praxel::Slot::Value slot) noexcept;
    // Whether the model is registered and its slot mask takes the slot.
    static bool fitsSlot(const PraxelAudioApplication& application, Praxel::Model::Value model,
                         Praxel::Slot::Value slot);

protected:
    // The visible cards: one "model" child with "name" and "description" each.
    std::unique_ptr<juce::XmlElement> models;

    bool hasList() const override { return models != nullptr; }
    int getNumCards() const override { return getNumVisibleModels(); }
    juce::Component* createCard(int row, int columnId, int index) override;
    void pickCell(int row, int columnId) override { selectCell(row, columnId); }

private:
    // The model a visible card names, or nothing for a name that is no model.
    std::optional<Praxel::Model::Value> modelAt(int index) const;

    PraxelAudioApplication& application;
    Praxel::Slot::Value slot;
    juce::StringArray filters;
    SortOrder sortOrder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModelSelectorTableListBox)
};
