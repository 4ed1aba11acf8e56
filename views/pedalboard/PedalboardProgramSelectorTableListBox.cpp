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

// A decimal number of at most nine digits and nothing else; -1 otherwise.
int parseCount(const juce::String& text)
{
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly("0123456789"))
        return -1;
    return text.getIntValue();
}
} // namespace

int DataEntry::NameComparator::compare(const DataEntry& a, const DataEntry& b) const
{
    return a.name.compareIgnoreCase(b.name);
}

PedalboardProgramSelectorTableListBox::PedalboardProgramSelectorTableListBox(
    PraxelAudioApplication& applicationToUse, Praxel::Slot::Type::Value slotTypeToUse,
    const ModelSelectorLayout& layoutToUse)
    : juce::TableListBox("PedalboardProgramSelectorTableListBox", this),
      application(applicationToUse),
      slotType(slotTypeToUse),
      layout(layoutToUse),
      resizeHelper(*this, juce::jmax(1, layoutToUse.getGridWidth()), juce::jmax(1, layoutToUse.getGridHeight()))
{
    for (int i = 0; i < layout.columns; ++i)
        getHeader().addColumn("Column" + juce::String(i), i + 1, layout.getColumnWidth(), 30, -1,
                              juce::TableHeaderComponent::defaultFlags, -1);
    setHeaderHeight(0);
    setColour(juce::ListBox::backgroundColourId, juce::Colours::black);
    setColour(juce::ListBox::outlineColourId, juce::Colours::black);
    refreshEntries();
    setSize(resizeHelper.getBaseWidth(), resizeHelper.getBaseHeight());
}

PedalboardProgramSelectorTableListBox::~PedalboardProgramSelectorTableListBox()
{
    // The table's rows ask their model while they go; this part is gone by then.
    setModel(nullptr);
}

void PedalboardProgramSelectorTableListBox::refreshAndUpdate()
{
    refreshEntries();
    updateContent();
}

void PedalboardProgramSelectorTableListBox::setSearchText(const juce::String& text)
{
    searchText = text.trim();
    refreshAndUpdate();
}

void PedalboardProgramSelectorTableListBox::setSortOrder(SortOrder order)
{
    sortOrder = order;
    refreshAndUpdate();
}

void PedalboardProgramSelectorTableListBox::addFilter(const juce::String& tag)
{
    if (filters.contains(tag, false))
        return;
    filters.add(tag);
    refreshAndUpdate();
}

void PedalboardProgramSelectorTableListBox::removeFilter(const juce::String& tag)
{
    if (! filters.contains(tag, false))
        return;
    filters.removeString(tag, false);
    refreshAndUpdate();
}

void PedalboardProgramSelectorTableListBox::refreshEntries()
{
    entries.clear();
    const BlockPresetCalls calls(application.controller);
    const juce::StringArray names = calls.getNames(slotType);

    Corvane::Array<DataEntry> found(juce::jmax(16, names.size()));
    for (const juce::String& name : names)
        found.add({ slotType, calls.getModels(slotType, name), name });
    if (found.size() >= 2)
        found.quickSort(DataEntry::NameComparator::getInstance(), 0, found.size() - 1, sortOrder.ascending);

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

int PedalboardProgramSelectorTableListBox::indexOfCell(int row, int columnId) const
{
    // A column outside the grid would name a card of another row.
    if (row < 0 || columnId < 1 || columnId > layout.columns)
        return -1;
    const juce::int64 index = static_cast<juce::int64>(row) * layout.columns + columnId - 1;
    return index < getNumVisibleEntries() ? static_cast<int>(index) : -1;
}

void PedalboardProgramSelectorTableListBox::load(const DataEntry& entry)
{
    // A copy: a failed load rebuilds the list the entry lives in.
    const DataEntry program = entry;
    const Corvane::Result loaded = BlockPresetCalls(application.controller).load(program.slotType, program.name);
    if (loaded.ok)
    {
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
    return true;
}

int PedalboardProgramSelectorTableListBox::getNumRows()
{
    const int n = getNumVisibleEntries();
    if (n <= 0 || layout.columns <= 0)
        return 0;
    return n / layout.columns + (n % layout.columns > 0 ? 1 : 0);
}

juce::Component* PedalboardProgramSelectorTableListBox::refreshComponentForCell(int rowNumber, int columnId, bool,
                                                                                juce::Component* existing)
{
    if (entries.empty())
        return existing;
    const int index = indexOfCell(rowNumber, columnId);
    if (index < 0)
    {
        if (auto* card = dynamic_cast<Item*>(existing))
            card->removeActionListener(this);
        delete existing;
        return nullptr;
    }
    // Cards are not reused: each refresh of a row makes its cards anew.
    delete existing;
    const DataEntry& entry = entries[static_cast<size_t>(index)];
    auto* card = new Item(rowNumber, columnId, application, slotType, entry.models, entry.name,
                          layout.getColumnWidth(), layout.rowHeight);
    card->addActionListener(this);
    return card;
}

void PedalboardProgramSelectorTableListBox::cellClicked(int rowNumber, int columnId, const juce::MouseEvent&)
{
    loadCell(rowNumber, columnId);
}

void PedalboardProgramSelectorTableListBox::backgroundClicked(const juce::MouseEvent&)
{
    sendChangeMessage();
}

void PedalboardProgramSelectorTableListBox::visibilityChanged()
{
    juce::TableListBox::visibilityChanged();
    if (isVisible())
        refreshAndUpdate();
}

void PedalboardProgramSelectorTableListBox::resized()
{
    juce::TableListBox::resized();
    const double scale = resizeHelper.getScale();
    setRowHeight(juce::jmax(1, static_cast<int>(scale * layout.rowHeight)));
    const int columns = juce::jmax(1, layout.columns);
    const int scrollBar = getViewport() != nullptr ? getViewport()->getScrollBarThickness() : 0;
    for (int id = 1; id <= layout.columns; ++id)
        getHeader().setColumnWidth(id, juce::jmax(1, static_cast<int>(scale * layout.getColumnWidth()
                                                                      - scrollBar / columns)));
    if (getViewport() != nullptr)
        getViewport()->setSingleStepSizes(0, static_cast<int>(scale * 40));
}

void PedalboardProgramSelectorTableListBox::paintOverChildren(juce::Graphics& g)
{
    // The scroll bar's 8 pixels at the right stay clear.
    const float w = static_cast<float>(juce::jmax(getWidth(), 8) - 8);
    const float h = static_cast<float>(getHeight());
    g.setGradientFill(juce::ColourGradient(juce::Colours::black, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f,
                                           0.025f * h, false));
    g.fillRect(0.0f, 0.0f, w, h);
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0.0f, 0.975f * h, juce::Colours::black,
                                           0.0f, h, false));
    g.fillRect(0.0f, 0.0f, w, h);
}

void PedalboardProgramSelectorTableListBox::actionListenerCallback(const juce::String& message)
{
    if (message.startsWith(Item::updatedEvent))
    {
        refreshAndUpdate();
        return;
    }
    if (! message.startsWith(Item::clickedEvent))
        return;
    // Exactly "<event>#<row>#<column>"; anything else is no click.
    const juce::String rest = message.substring(juce::String(Item::clickedEvent).length());
    if (! rest.startsWithChar('#'))
        return;
    const int second = rest.indexOfChar(1, '#');
    if (second < 0)
        return;
    const int row = parseCount(rest.substring(1, second));
    const int column = parseCount(rest.substring(second + 1));
    if (row < 0 || column < 0)
        return;
    loadCell(row, column);
}
