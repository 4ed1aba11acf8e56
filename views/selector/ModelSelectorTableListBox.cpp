#include "views/selector/ModelSelectorTableListBox.h"

#include "app/application/PraxelAudioApplication.h"
#include "core/containers/Array.h"
#include "views/selector/ModelSelectorTableItem.h"

namespace
{
using DataEntry = ModelSelectorTableListBox::DataEntry;

// A decimal number of at most nine digits and nothing else; -1 otherwise.
int parseCount(const juce::String& text)
{
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly("0123456789"))
        return -1;
    return text.getIntValue();
}
} // namespace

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
    : juce::TableListBox("ModelSelectorTableListBox", this),
      application(applicationToUse),
      slot(slotToUse),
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

ModelSelectorTableListBox::~ModelSelectorTableListBox()
{
    // The table's rows ask their model while they go; this part is gone by then.
    setModel(nullptr);
}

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

bool ModelSelectorTableListBox::fitsSlot(const PraxelAudioApplication& application, Praxel::Model::Value model,
                                         Praxel::Slot::Value slot)
{
    const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(model);
    return descriptor != nullptr && application.controller.isModelRegistered(model)
        && descriptor->getSlotMask().intersects(getSlotMaskBit(slot));
}

void ModelSelectorTableListBox::refreshAndUpdate()
{
    refreshEntries();
    updateContent();
}

void ModelSelectorTableListBox::setSlot(Praxel::Slot::Value newSlot)
{
    slot = newSlot;
    refreshAndUpdate();
}

void ModelSelectorTableListBox::setSearchText(const juce::String& text)
{
    searchText = text.trim();
    refreshAndUpdate();
}

void ModelSelectorTableListBox::setSortOrder(SortOrder order)
{
    sortOrder = order;
    refreshAndUpdate();
}

void ModelSelectorTableListBox::addFilter(const juce::String& tag)
{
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
    if (entries.size() >= 2)
    {
        if (sortOrder.mode == 1)
            entries.quickSort(DataEntry::SinceVersionComparator::getInstance(), 0, entries.size() - 1,
                              sortOrder.ascending);
        else
            entries.quickSort(DataEntry::NameComparator::getInstance(), 0, entries.size() - 1, sortOrder.ascending);
    }

    for (const DataEntry& entry : entries)
    {
        const Praxel::Model::Descriptor& descriptor = *Praxel::Model::getDescriptor(entry.model);
        const juce::String& name = descriptor.getName();
        const juce::String& description = descriptor.getDescription();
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

int ModelSelectorTableListBox::indexOfCell(int row, int columnId) const
{
    // A column outside the grid would name a card of another row.
    if (models == nullptr || row < 0 || columnId < 1 || columnId > layout.columns)
        return -1;
    const juce::int64 index = static_cast<juce::int64>(row) * layout.columns + columnId - 1;
    return index < getNumVisibleModels() ? static_cast<int>(index) : -1;
}

std::optional<Praxel::Model::Value> ModelSelectorTableListBox::getModelOfCell(int row, int columnId) const
{
    const int index = indexOfCell(row, columnId);
    if (index < 0)
        return std::nullopt;
    return Praxel::Model::findByName(models->getChildElement(index)->getStringAttribute("name"));
}

void ModelSelectorTableListBox::selectCell(int row, int columnId)
{
    const int index = indexOfCell(row, columnId);
    if (index < 0)
        return;
    // A name that is no model, or a model the slot does not take, places
    // nothing (the catalogue's default model would land in any slot); the
    // popup closes all the same.
    const auto model = Praxel::Model::findByName(models->getChildElement(index)->getStringAttribute("name"));
    if (model.has_value() && fitsSlot(application, *model, slot))
        application.controller.setSlotModel(*model, slot, nullptr);
    sendChangeMessage();
}

bool ModelSelectorTableListBox::selectSingleMatch()
{
    if (getNumVisibleModels() != 1)
        return false;
    selectCell(0, 1);
    return true;
}

int ModelSelectorTableListBox::countRows(int n, int columns) noexcept
{
    if (n <= 0 || columns <= 0)
        return 0;
    return n / columns + (n % columns > 0 ? 1 : 0);
}

int ModelSelectorTableListBox::getNumRows()
{
    return models != nullptr ? countRows(getNumVisibleModels(), layout.columns) : 0;
}

juce::Component* ModelSelectorTableListBox::refreshComponentForCell(int rowNumber, int columnId, bool,
                                                                    juce::Component* existing)
{
    if (models == nullptr)
        return existing;
    const auto model = getModelOfCell(rowNumber, columnId);
    if (! model.has_value())
    {
        if (auto* card = dynamic_cast<ModelSelectorTableItem*>(existing))
            card->removeActionListener(this);
        delete existing;
        return nullptr;
    }
    // Cards are not reused: each refresh of a row makes its cards anew.
    delete existing;
    auto* card = new ModelSelectorTableItem(rowNumber, columnId, *model, layout.getColumnWidth(), layout.rowHeight);
    card->addActionListener(this);
    return card;
}

void ModelSelectorTableListBox::cellClicked(int rowNumber, int columnId, const juce::MouseEvent&)
{
    selectCell(rowNumber, columnId);
}

void ModelSelectorTableListBox::backgroundClicked(const juce::MouseEvent&)
{
    sendChangeMessage();
}

void ModelSelectorTableListBox::visibilityChanged()
{
    juce::TableListBox::visibilityChanged();
    if (isVisible())
        refreshAndUpdate();
}

void ModelSelectorTableListBox::resized()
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

void ModelSelectorTableListBox::paintOverChildren(juce::Graphics& g)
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

void ModelSelectorTableListBox::actionListenerCallback(const juce::String& message)
{
    if (! message.startsWith(ModelSelectorTableItem::clickedEvent))
        return;
    // Exactly "<event>#<row>#<column>"; anything else is no click.
    const juce::String rest = message.substring(juce::String(ModelSelectorTableItem::clickedEvent).length());
    if (! rest.startsWithChar('#'))
        return;
    const int second = rest.indexOfChar(1, '#');
    if (second < 0)
        return;
    const int row = parseCount(rest.substring(1, second));
    const int column = parseCount(rest.substring(second + 1));
    if (row < 0 || column < 0)
        return;
    selectCell(row, column);
}
