/*
 * Decides which models are shown for a slot and in what order, and places the one that is picked.
 * refreshEntries writes the result into an XML list, and a cell's index in that list leads through
 * the stored name back to the model. The setters change the slot, order or filters first and only
 * then ask for a refresh.
 */
#include "views/selector/ModelSelectorTableListBox.h"

#include "app/application/PraxelAudioApplication.h"
#include "core/containers/Array.h"
#include "views/selector/ModelSelectorTableItem.h"

namespace
{
using DataEntry = ModelSelectorTableListBox::DataEntry;
} // namespace

// Lower versions come first and, within one version, names run backwards. A descending sort flips
// both: the highest version leads and its names run from A to Z.
int DataEntry::SinceVersionComparator::compare(const DataEntry& a, const DataEntry& b) const
{
    const int byVersion = a.version.compareIgnoreCase(b.version);
    if (byVersion != 0)
        return byVersion;
    return -a.name.compareIgnoreCase(b.name);
}

int DataEntry::NameComparator::compare(const DataEntry& a, const DataEntry& b) const
{
    return a.name.compareIgnoreCase(b.name);
}

ModelSelectorTableListBox::ModelSelectorTableListBox(PraxelAudioApplication& applicationToUse,
                                                     Praxel::Slot::Value slotToUse,
                                                     const ModelSelectorLayout& layoutToUse)
    : CardGridTableListBox("ModelSelectorTableListBox", ModelSelectorTableItem::clickedEvent, layoutToUse),
      application(applicationToUse),
      slot(slotToUse)
{
    // Runs in this body because the slot, the filters and this class's overrides are not available
    // while the base constructor runs.
    buildTable();
}

ModelSelectorTableListBox::~ModelSelectorTableListBox()
{
    // The table's rows ask their model while they go; this part is gone by then.
    releaseCards();
}

// Gives the one bit a model's slot mask must contain: 2 for the amplifier, 4 for the cabinet, 16
// for Effect1 to Effect8, 1 for any other slot. The range test needs the eight effect slots to
// stay consecutive in the enum.
std::uint64_t ModelSelectorTableListBox::getSlotMaskBit(Praxel::Slot::Value slot) noexcept
{
    if (slot == Praxel::Slot::Amplifier)
        return 2;
    if (slot == Praxel::Slot::Cabinet)
        return 4;
    if (slot >= Praxel::Slot::Effect1 && slot <= Praxel::Slot::Effect8)
        return 16;
    return 1;
}

// True implies that the descriptor exists, so callers dereference it without a check of their own.
bool ModelSelectorTableListBox::fitsSlot(const PraxelAudioApplication& application, Praxel::Model::Value model,
                                         Praxel::Slot::Value slot)
{
    const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(model);
    return descriptor != nullptr && application.controller.isModelRegistered(model)
        && descriptor->getSlotMask().intersects(getSlotMaskBit(slot));
}

void ModelSelectorTableListBox::setSlot(Praxel::Slot::Value newSlot)
{
    slot = newSlot;
    refreshAndUpdate();
}

void ModelSelectorTableListBox::setSortOrder(SortOrder order)
{
    sortOrder = order;
    refreshAndUpdate();
}

void ModelSelectorTableListBox::addFilter(const juce::String& tag)
{
    // Compares with exact case; a repeated tag changes nothing and skips the refresh.
    if (filters.contains(tag, false))
        return;
    filters.add(tag);
    refreshAndUpdate();
}

void ModelSelectorTableListBox::removeFilter(const juce::String& tag)
{
    if (! filters.contains(tag, false))
        return;
    filters.removeString(tag, false);
    refreshAndUpdate();
}

void ModelSelectorTableListBox::refreshEntries()
{
    models = std::make_unique<juce::XmlElement>("models");

    Corvane::Array<DataEntry> entries(16);
    for (int value = 0; value < Praxel::Model::numModels; ++value)
    {
        const auto model = Praxel::Model::fromIndex(value);
        if (! fitsSlot(application, model, slot))
            continue;
        const Praxel::Model::Descriptor& descriptor = *Praxel::Model::getDescriptor(model);
        entries.add({ model, descriptor.getName(), descriptor.getSinceVersion() });
    }
    // An empty list would hand quickSort an upper index of -1, and a single entry needs no
    // sorting.
    if (entries.size() >= 2)
    {
        if (sortOrder.mode == 1)
            entries.quickSort(DataEntry::SinceVersionComparator::getInstance(), 0, entries.size() - 1,
                              sortOrder.ascending);
        else
            entries.quickSort(DataEntry::NameComparator::getInstance(), 0, entries.size() - 1, sortOrder.ascending);
    }

    const juce::String& searchText = getSearchText();
    for (const DataEntry& entry : entries)
    {
        const Praxel::Model::Descriptor& descriptor = *Praxel::Model::getDescriptor(entry.model);
        const juce::String& name = descriptor.getName();
        const juce::String& description = descriptor.getDescription();
        // One matching filter is enough, but the search must match as well: with Bass and Metal
        // on, a model tagged Metal stays only if the search text is empty or is found in its tags,
        // name or description. Dropping entries after the sort keeps the order.
        if (! filters.isEmpty() && ! descriptor.hasAnyTag(filters))
            continue;
        if (searchText.isNotEmpty() && ! descriptor.hasTag(searchText) && ! name.containsIgnoreCase(searchText)
            && ! description.containsIgnoreCase(searchText))
            continue;
        auto* child = models->createNewChildElement("model");
        child->setAttribute("name", name);
        child->setAttribute("description", description);
    }
}

int ModelSelectorTableListBox::getNumVisibleModels() const
{
    return models != nullptr ? models->getNumChildElements() : 0;
}

juce::StringArray ModelSelectorTableListBox::getVisibleNames() const
{
    juce::StringArray names;
    if (models != nullptr)
        for (auto* child : models->getChildIterator())
            names.add(child->getStringAttribute("name"));
    return names;
}

// The list holds no model value, only the name, so names must be unique in the catalogue. The
// index must be that of an existing child, since getChildElement returns null beyond the end.
std::optional<Praxel::Model::Value> ModelSelectorTableListBox::modelAt(int index) const
{
    return Praxel::Model::findByName(models->getChildElement(index)->getStringAttribute("name"));
}

std::optional<Praxel::Model::Value> ModelSelectorTableListBox::getModelOfCell(int row, int columnId) const
{
    const int index = indexOfCell(row, columnId);
    if (index < 0)
        return std::nullopt;
    return modelAt(index);
}

void ModelSelectorTableListBox::selectCell(int row, int columnId)
{
    const int index = indexOfCell(row, columnId);
    if (index < 0)
        return;
    // A name that is no model, or a model the slot does not take, places
    // nothing (the catalogue's default model would land in any slot); the
    // popup closes all the same.
    const auto model = modelAt(index);
    if (model.has_value() && fitsSlot(application, *model, slot))
        application.controller.setSlotModel(*model, slot, nullptr);
    sendChangeMessage();
}

bool ModelSelectorTableListBox::selectSingleMatch()
{
    if (getNumVisibleModels() != 1)
        return false;
    // The single match sits in the first cell; rows count from 0, JUCE column ids from 1.
    selectCell(0, 1);
    return true;
}

// No pointer to the card is kept here, so the caller must own it. Its clicks come back to this
// grid as action messages.
juce::Component* ModelSelectorTableListBox::createCard(int row, int columnId, int index)
{
    const auto model = modelAt(index);
    if (! model.has_value())
        return nullptr;
    auto* card = new ModelSelectorTableItem(row, columnId, *model, getLayout().getColumnWidth(),
                                            getLayout().rowHeight);
    card->addActionListener(this);
    return card;
}
