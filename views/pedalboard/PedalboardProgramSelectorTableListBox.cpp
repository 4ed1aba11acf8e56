/*
 * Turns the section's saved programs into a sorted, filtered list and that list into cards.
 * refreshEntries() reads names and models through BlockPresetCalls and fills the entries that the
 * cards' indices refer to; a refresh can change that list, so an index is good only until the next
 * one. A picked cell and Return in the search field both end in load(), which announces success
 * with a change message or, on failure, refreshes and reports. An update message after a rename or
 * delete refreshes the grid the same way.
 */
#include "views/pedalboard/PedalboardProgramSelectorTableListBox.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "views/pedalboard/BlockPresetCalls.h"
#include "views/pedalboard/PedalboardProgramAlerts.h"
#include "views/pedalboard/PedalboardProgramSelectorTableItem.h"

namespace
{
using DataEntry = PedalboardProgramSelectorTableListBox::DataEntry;
using Item = PedalboardProgramSelectorTableItem;
} // namespace

int DataEntry::NameComparator::compare(const DataEntry& a, const DataEntry& b) const
{
    // Names that differ only in case compare as equal here, though operator== tells them apart.
    return a.name.compareIgnoreCase(b.name);
}

PedalboardProgramSelectorTableListBox::PedalboardProgramSelectorTableListBox(
    PraxelAudioApplication& applicationToUse, Praxel::Slot::Type::Value slotTypeToUse,
    const ModelSelectorLayout& layoutToUse)
    : CardGridTableListBox("PedalboardProgramSelectorTableListBox", Item::clickedEvent, layoutToUse),
      application(applicationToUse),
      slotType(slotTypeToUse)
{
    // Not left to the base constructor, where virtual calls would not yet reach this class's
    // overrides.
    buildTable();
}

PedalboardProgramSelectorTableListBox::~PedalboardProgramSelectorTableListBox()
{
    // The table's rows ask their model while they go; this part is gone by then.
    releaseCards();
}

void PedalboardProgramSelectorTableListBox::refreshEntries()
{
    entries.clear();
    const BlockPresetCalls calls(application.controller);
    const juce::StringArray names = calls.getNames(slotType);

    Corvane::Array<DataEntry> found(juce::jmax(16, names.size()));
    for (const juce::String& name : names)
        found.add({ slotType, calls.getModels(slotType, name), name });
    // A to Z, ignoring case.
    if (found.size() >= 2)
        found.quickSort(DataEntry::NameComparator::getInstance(), 0, found.size() - 1, true);

    // Filtering after the sort keeps the order. The text may sit anywhere in the name: "lead"
    // finds "My Lead".
    const juce::String& searchText = getSearchText();
    entries.reserve(static_cast<size_t>(found.size()));
    for (int i = 0; i < found.size(); ++i)
        if (searchText.isEmpty() || found[i].name.containsIgnoreCase(searchText))
            entries.push_back(found[i]);
}

juce::StringArray PedalboardProgramSelectorTableListBox::getVisibleNames() const
{
    juce::StringArray names;
    for (const DataEntry& entry : entries)
        names.add(entry.name);
    return names;
}

void PedalboardProgramSelectorTableListBox::load(const DataEntry& entry)
{
    // A copy: a failed load rebuilds the list the entry lives in.
    const DataEntry program = entry;
    const Corvane::Result loaded = BlockPresetCalls(application.controller).load(program.slotType, program.name);
    if (loaded.ok)
    {
        // Change messages are posted, so this call has returned before the popup reacts.
        sendChangeMessage();
        return;
    }
    // The popup stays open over a list without the file that has gone.
    refreshAndUpdate();
    PedalboardProgramAlerts::showError(application.getActiveEditor(), Corvane::juce_ext::toJuce(loaded.message));
}

void PedalboardProgramSelectorTableListBox::loadCell(int row, int columnId)
{
    const int index = indexOfCell(row, columnId);
    if (index >= 0)
        load(entries[static_cast<size_t>(index)]);
}

bool PedalboardProgramSelectorTableListBox::loadSingleMatch()
{
    if (getNumVisibleEntries() != 1)
        return false;
    load(entries.front());
    // True means that one program was tried; a load that failed has already been reported by
    // load().
    return true;
}

juce::Component* PedalboardProgramSelectorTableListBox::createCard(int row, int columnId, int index)
{
    const DataEntry& entry = entries[static_cast<size_t>(index)];
    auto* card = new Item(row, columnId, application, slotType, entry.models, entry.name,
                          getLayout().getColumnWidth(), getLayout().rowHeight);
    // The grid must listen to each card, or its click messages would go nowhere.
    card->addActionListener(this);
    return card;
}

void PedalboardProgramSelectorTableListBox::actionListenerCallback(const juce::String& message)
{
    if (message.startsWith(Item::updatedEvent))
        refreshAndUpdate();
    else
        CardGridTableListBox::actionListenerCallback(message);
}
