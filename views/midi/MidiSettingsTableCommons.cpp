/*
 * Provides the rows, cell buttons and table base shared by the binding tables. A rebuild reads the
 * MidiLearnHandler's bindings for one scope into entries, lets the subclass filter, name and
 * extend them, and sorts the result; updateContent() must follow so that the cells match. Each
 * cell button carries a copy of its row, which a click uses to remove the binding or start
 * learning before the table is rebuilt. Sliders write their range straight to the handler.
 */
#include "views/midi/MidiSettingsTableCommons.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/components/MapIteration.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/midi/MidiLearnHandler.h"
#include "framework/midi/MidiSpecialFunction.h"
#include "ui/controls/StockIcons.h"
#include "ui/lookandfeel/Theme.h"

#include <cstring>

namespace MidiSettingsTableCommons
{
namespace
{
// Sizes at scale 1, multiplied by getScale() when the table is laid out or a label is made.
constexpr int designRowHeight = 28;
constexpr int designHeaderHeight = 28;
constexpr float designFontHeight = 14.0f;

// Compares by byte value, with a null string counting as empty, so "Z" comes before "a". The
// result is reduced to -1, 0 or 1.
int compareBytes(const Corvane::String& a, const Corvane::String& b)
{
    const int c = std::strcmp(a.isNull() ? "" : a.toUTF8(), b.isNull() ? "" : b.toUTF8());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

Corvane::String getSpecialFunctionName(Corvane::int32 target)
{
    static const char* const names[] = { "Preset - Next",     "Preset - Previous",  "Preset - User selected",
                                         "Tuner - Show/Hide", "Metronome - On/Off", "Tap Tempo" };
    // The check keeps the index below inside the array: a target that isn't special gets a null
    // name.
    if (! Corvane::MidiSpecialFunction::isSpecial(target))
        return Corvane::String();
    // The names stand in the order of the ids, counted from the first one, so a new special
    // function needs its name at the matching place.
    return names[target - Corvane::MidiSpecialFunction::first];
}

Corvane::String DataEntry::getMidiMessageText() const
{
    if (isUnassigned())
        return "Assign...";
    static const char* const kinds[] = { "CC", "PC", "EXP", "" };
    // Guards the array lookup below against a kind outside its range.
    if (messageKind < 0 || messageKind > none)
        return "N.A.";
    // Kind 0 with number 7 reads "CC # 7". The number is widened to match the "%u" format.
    return Corvane::String(kinds[messageKind]) + " # " + Corvane::String(static_cast<unsigned int>(messageNumber), "%u");
}

// Gives the button its own copy of the row, so a click doesn't depend on the entries, which may
// have been sorted or rebuilt since.
void MidiBindingActionButtonBase::copyRow(int row, const DataEntry& entry)
{
    rowIndex = row;
    target = entry.target;
    messageKind = entry.messageKind;
    messageNumber = entry.messageNumber;
    data = entry.data;
    tap = entry.tap;
}

MidiBindingActionTextButton::MidiBindingActionTextButton()
{
    // Fixed for this class of button; buttonClicked() reads it to choose between learning and
    // removing.
    action = MidiBindingAction::learn;
}

MidiBindingActionIconButton::MidiBindingActionIconButton() : VectorIconButton({})
{
    action = MidiBindingAction::remove;
}

int MidiBindingsParameterNameComparator::compare(const DataEntry& a, const DataEntry& b) const
{
    return compareBytes(a.name, b.name);
}

int MidiBindingsMidiMessageComparator::compare(const DataEntry& a, const DataEntry& b) const
{
    // Sorts by the text shown, not by number: "Assign..." comes before "CC # 10", and that before
    // "CC # 7".
    return compareBytes(a.getMidiMessageText(), b.getMidiMessageText());
}

// The table --------------------------------------------------------------------

BindingsTable::BindingsTable(PraxelAudioApplication& app, bool isGlobal, int width, int height,
                             const juce::String& componentName, const Column* tableColumns, int count)
    : juce::TableListBox(componentName, this),
      application(app),
      global(isGlobal),
      baseWidth(width),
      baseHeight(height),
      columns(tableColumns),
      numColumns(count),
      comparator(&MidiBindingsParameterNameComparator::getInstance())
{
    setHeaderHeight(designHeaderHeight);
    setRowHeight(designRowHeight);
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable
                          | juce::TableHeaderComponent::appearsOnColumnMenu;
    // The -1 sets no maximum width. Columns that aren't marked sortable don't react to a click on
    // their header.
    for (int i = 0; i < numColumns; ++i)
        getHeader().addColumn(columns[i].header, columns[i].id, columns[i].width, columns[i].minimumWidth, -1,
                              flags | (columns[i].sortable ? juce::TableHeaderComponent::sortable : 0));
    // Sets the first size and so runs resized(), which replaces the columns' starting widths with
    // their shares. It has to come after the columns are added.
    setSize(baseWidth, baseHeight);
}

BindingsTable::~BindingsTable()
{
    // The cells listen to the table; they go first.
    setModel(nullptr);
}

float BindingsTable::getScale() const noexcept
{
    // The scale comes from the height alone: a table with a base height of 280 that is 420 high
    // has scale 1.5. A base height of zero counts as scale 1.
    return baseHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(baseHeight) : 1.0f;
}

void BindingsTable::refreshTable()
{
    refreshEntries();
    updateContent();
}

// Appends the bindings of one message kind. The handler isn't checked here; refreshEntries() does
// that before calling.
void BindingsTable::addBindingsOf(Corvane::int32 kind)
{
    const Corvane::MidiLearnHandler* handler = application.getMidiLearnHandler();
    // By message number, so rows that sort equal keep one order from one rebuild to the next.
    Corvane::forEachEntryInKeyOrder(handler->getBindings(global ? 1 : 0, kind),
                                    [&](Corvane::uint8, const Corvane::Set<Corvane::MidiBinding>& bindings) {
        for (const Corvane::MidiBinding& binding : bindings)
        {
            // The subclass decides which targets belong in its table, so the same bindings can be
            // split between tables.
            if (! keepsTarget(binding.target))
                continue;
            // Rows are copies, so later changes in the handler show only after the next rebuild.
            DataEntry entry;
            entry.target = binding.target;
            entry.messageKind = kind;
            entry.messageNumber = static_cast<Corvane::uint8>(binding.number);
            entry.minimum = binding.min;
            entry.maximum = binding.max;
            entry.data = binding.data;
            entry.tap = binding.tap;
            nameRow(entry);
            entries.add(entry);
        }
    });
}

void BindingsTable::refreshEntries()
{
    // Without a handler the rows stay as they were.
    if (application.getMidiLearnHandler() == nullptr)
        return;
    Corvane::Array<DataEntry> none(16);
    // Swapping with a new array empties the table, and the old rows go when the method ends.
    entries.swapWith(none);
    addBindingsOf(cc);
    addBindingsOf(pc);
    // After the real bindings, so the subclass can see what is bound, and before the sort, so its
    // additions are ordered too.
    addPlaceholders();
    entries.sort(*comparator, sortAscending);
}

void BindingsTable::paintRowBackground(juce::Graphics& g, int row, int, int, bool)
{
    g.fillAll(Theme::getWidgetBackgroundColour().darker(row % 2 == 0 ? 0.4f : 0.15f));
}

void BindingsTable::sortOrderChanged(int columnId, bool isForwards)
{
    // Other column ids keep the comparator in use and change only the direction.
    if (columnId == 1)
        comparator = &MidiBindingsParameterNameComparator::getInstance();
    else if (columnId == 2)
        comparator = &MidiBindingsMidiMessageComparator::getInstance();
    sortAscending = isForwards;
    refreshEntries();
    updateContent();
}

int BindingsTable::getColumnAutoSizeWidth(int columnId)
{
    // At a width of 860 a share of 0.3 gives 258; fractions are cut off. An unknown id gives 0.
    for (int i = 0; i < numColumns; ++i)
        if (columns[i].id == columnId)
            return static_cast<int>(static_cast<float>(getWidth()) * columns[i].share);
    return 0;
}

void BindingsTable::visibilityChanged()
{
    juce::TableListBox::visibilityChanged();
    // Runs on hiding as well as on showing, so a table that reappears has current rows.
    refreshEntries();
    updateContent();
}

void BindingsTable::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getWidgetBackgroundColour());
}

void BindingsTable::resized()
{
    // At scale 1.5 the header and the rows become 42 high. Both are kept at 1 or more, even for a
    // table with no height.
    const float scale = getScale();
    // Setting the header's height lays the table out again, so only a change does.
    const int headerHeight = juce::jmax(1, juce::roundToInt(designHeaderHeight * scale));
    if (getHeaderHeight() != headerHeight)
        setHeaderHeight(headerHeight);
    setRowHeight(juce::jmax(1, juce::roundToInt(designRowHeight * scale)));
    juce::TableListBox::resized();
    // The widths are set last, from the table's new width, which discards widths the user has
    // dragged.
    for (int i = 0; i < numColumns; ++i)
        getHeader().setColumnWidth(columns[i].id, getColumnAutoSizeWidth(columns[i].id));
}

juce::Component* BindingsTable::makeLabel(const juce::String& text) const
{
    // The table takes ownership of the returned cell. The label ignores the mouse, so clicks reach
    // the row beneath, and its font is sized for the scale at this moment.
    auto* label = new juce::Label({}, text);
    label->setFont(Theme::getRegularFont().withHeight(designFontHeight * getScale()));
    label->setInterceptsMouseClicks(false, false);
    return label;
}

juce::Component* BindingsTable::makeLearnButton(int row)
{
    auto* button = new MidiBindingActionTextButton();
    button->copyRow(row, entries[row]);
    button->setButtonText(Corvane::juce_ext::toJuce(entries[row].getMidiMessageText()));
    button->setTooltip("Click to bind a different MIDI message");
    button->addListener(this);
    return button;
}

juce::Component* BindingsTable::makeRemoveButton(int row)
{
    auto* button = new MidiBindingActionIconButton();
    button->copyRow(row, entries[row]);
    button->setIconPath(StockIcons::createDeleteIconPath(), 0.6f);
    button->setTooltip("Remove this binding");
    // A placeholder row has no binding to remove, so its button is shown dimmed and can't be
    // clicked.
    if (entries[row].isUnassigned())
    {
        button->setEnabled(false);
        button->setAlpha(0.5f);
    }
    button->addListener(this);
    return button;
}

void BindingsTable::sliderDragEnded(juce::Slider* slider)
{
    // Called when a drag ends, so the handler gets one final value and not each step on the way.
    // Other sliders and a missing handler are ignored.
    auto* valueSlider = dynamic_cast<MidiValueSlider*>(slider);
    Corvane::MidiLearnHandler* handler = application.getMidiLearnHandler();
    if (valueSlider == nullptr || handler == nullptr)
        return;
    // Addressed by the row's message too: one parameter may answer several.
    const auto value = static_cast<float>(valueSlider->getValue());
    const Corvane::int32 scope = global ? 1 : 0;
    if (valueSlider->isMaximum)
        handler->setBindingMaximum(scope, valueSlider->messageKind, valueSlider->target, valueSlider->messageNumber,
                                   value);
    else
        handler->setBindingMinimum(scope, valueSlider->messageKind, valueSlider->target, valueSlider->messageNumber,
                                   value);
}

void BindingsTable::buttonClicked(juce::Button* button)
{
    // The button is tested for both concrete classes, since the row data sits in a base class they
    // share beside their JUCE button class.
    const MidiBindingActionButtonBase* action = nullptr;
    if (auto* text = dynamic_cast<MidiBindingActionTextButton*>(button))
        action = text;
    else if (auto* icon = dynamic_cast<MidiBindingActionIconButton*>(button))
        action = icon;
    Corvane::MidiLearnHandler* handler = application.getMidiLearnHandler();
    if (action == nullptr || handler == nullptr)
        return;

    // The rebuild below deletes the button, so its values are copied first.
    const MidiBindingActionButtonBase clicked(*action);
    if (clicked.action == MidiBindingAction::remove)
    {
        // Target and message together name the binding, as one target can be bound to several
        // messages.
        const Corvane::MidiMessageId message { clicked.messageKind, clicked.messageNumber };
        if (global)
            handler->removeGlobalBinding(clicked.target, message);
        else
            handler->removePresetBinding(clicked.target, message);
    }
    else
    {
        // How learning starts is left to the subclass, which gets the copy and not the button.
        startLearn(clicked);
    }
    refreshEntries();
    updateContent();
}
} // namespace MidiSettingsTableCommons
