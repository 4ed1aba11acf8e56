/*
 * Lists the bindings of special functions as a variant of BindingsTable. The base class collects,
 * sorts and rebuilds the rows, and calls the overrides here to filter targets, name rows, add
 * unbound functions and start learning. The cells are built from the finished rows in
 * refreshComponentForCell().
 */
#include "views/midi/MidiSettingsSpecialBindingsTableListBox.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/midi/MidiSpecialFunction.h"
#include "ui/lookandfeel/Theme.h"

#include <iterator>

using namespace MidiSettingsTableCommons;

namespace
{
// The ids are matched in refreshComponentForCell() and in the base class's sorting, so they must
// change together. The last number is the column's share of the table width: 0.3, 0.2, 0.45 and
// 0.05 add up to 1, giving 258, 172, 387 and 43 at a width of 860.
constexpr BindingsTable::Column specialColumns[] = {
    { 1, "Functionality", 200, 40, true, 0.3f },
    { 2, "MIDI Message", 80, 40, true, 0.2f },
    { 3, "Content", 320, 120, false, 0.45f },
    { 4, "", 54, 24, false, 0.05f },
};
} // namespace

MidiSettingsSpecialBindingsTableListBox::MidiSettingsSpecialBindingsTableListBox(PraxelAudioApplication& app,
                                                                                 bool isGlobal, int baseWidth,
                                                                                 int baseHeight)
    : BindingsTable(app, isGlobal, baseWidth, baseHeight, "MidiSettingsSpecialBindingsTableListBox", specialColumns,
                    static_cast<int>(std::size(specialColumns)))
{
    // The first fill happens here and not in the base constructor, where virtual calls would not
    // yet reach this class's overrides.
    refreshEntries();
    updateContent();
}

bool MidiSettingsSpecialBindingsTableListBox::keepsTarget(Corvane::int32 target) const
{
    return Corvane::MidiSpecialFunction::isSpecial(target);
}

void MidiSettingsSpecialBindingsTableListBox::nameRow(DataEntry& entry) const
{
    entry.name = getSpecialFunctionName(entry.target);
}

void MidiSettingsSpecialBindingsTableListBox::addPlaceholders()
{
    // A preset's table shows just the bindings it really has.
    if (! isGlobal())
        return;
    // Choosing a preset and the metronome show only once bound.
    for (const Corvane::int32 target : { Corvane::MidiSpecialFunction::PresetNext,
                                         Corvane::MidiSpecialFunction::PresetPrevious,
                                         Corvane::MidiSpecialFunction::TunerShowHide,
                                         Corvane::MidiSpecialFunction::TapTempo })
    {
        // The base class has already added the real bindings of both message kinds, so a function
        // bound to either one gets no second row.
        bool listed = false;
        for (const DataEntry& entry : entries)
            listed = listed || entry.target == target;
        if (listed)
            continue;
        // The message fields keep their defaults, since there is no message yet. The base class
        // sorts afterwards, so placeholders take their place among the bound rows.
        DataEntry placeholder;
        placeholder.target = target;
        placeholder.name = getSpecialFunctionName(target);
        entries.add(placeholder);
    }
}

void MidiSettingsSpecialBindingsTableListBox::startLearn(const MidiBindingActionButtonBase& button)
{
    // The row's present message goes along with the target, because one function may be bound to
    // several messages and the target alone would not tell which is meant.
    const Corvane::MidiMessageId toReplace { button.messageKind, button.messageNumber };
    application.startMidiLearn(isGlobal() ? 1 : 0, button.target, 0.0f, 1.0f, button.data, button.tap, &toReplace);
}

juce::String MidiSettingsSpecialBindingsTableListBox::getContentText(const Corvane::Variant& data)
{
    if (data.isObject())
    {
        const Corvane::Variant* bank = Corvane::getMember(data.getObjectMembers(), "Bank");
        const Corvane::Variant* preset = Corvane::getMember(data.getObjectMembers(), "Preset");
        if (bank->isString() && preset->isString())
            return Corvane::juce_ext::toJuce(bank->getStringReference()) + " : "
                   + Corvane::juce_ext::toJuce(preset->getStringReference());
    }
    return " -";
}

void MidiSettingsSpecialBindingsTableListBox::paintCell(juce::Graphics& g, int, int, int, int, bool)
{
    // Row and selection are ignored, so a selected cell is filled like the others.
    g.fillAll(Theme::getWidgetBackgroundColour());
}

juce::Component* MidiSettingsSpecialBindingsTableListBox::refreshComponentForCell(int row, int columnId, bool,
                                                                                  juce::Component* existing)
{
    // JUCE hands over the old cell to be reused or deleted. It is deleted before the row check, or
    // it would leak when the row no longer exists. Building anew also keeps a button from carrying
    // the values of an earlier row.
    delete existing;
    // JUCE may ask for rows past the end of the list, which get no component.
    if (row < 0 || row >= entries.size())
        return nullptr;
    switch (columnId)
    {
        case 1:
            return makeLabel(Corvane::juce_ext::toJuce(entries[row].name));
        case 2:
            return makeLearnButton(row);
        case 3:
            return makeLabel(getContentText(entries[row].data));
        case 4:
            return makeRemoveButton(row);
        default:
            return nullptr;
    }
}
