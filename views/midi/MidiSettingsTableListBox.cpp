/*
 * Supplies the parameter-specific half of a bindings table whose frame, rows and button handling
 * live in BindingsTable. keepsTarget picks the bindings to list and nameRow labels them;
 * refreshComponentForCell then builds the cells from entries, and startLearn acts on a learn
 * button's copied row. Cells are disposable: they carry the target, kind and number of their
 * binding, so a rebuilt table makes new ones.
 */
#include "views/midi/MidiSettingsTableListBox.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/midi/MidiLearnHandler.h"
#include "framework/midi/MidiSpecialFunction.h"
#include "ui/lookandfeel/Theme.h"

#include <iterator>

using namespace MidiSettingsTableCommons;

namespace
{
// The header never sorts this table: it stays in name order.
constexpr BindingsTable::Column parameterColumns[] = {
    { 1, "Parameter", 200, 40, false, 0.3f },   { 2, "MIDI Message", 80, 40, false, 0.2f },
    { 3, "Min Value", 160, 60, false, 0.225f }, { 4, "Max Value", 160, 60, false, 0.225f },
    { 5, "", 54, 40, false, 0.05f },
};
} // namespace

MidiSettingsTableListBox::MidiSettingsTableListBox(PraxelAudioApplication& app, bool isGlobal, int baseWidth,
                                                   int baseHeight)
    : BindingsTable(app, isGlobal, baseWidth, baseHeight, "MidiSettingsTableListBox", parameterColumns,
                    static_cast<int>(std::size(parameterColumns)))
{
    // The rows are built here because keepsTarget and nameRow are pure virtual in the base and
    // dispatch to this class only after the base constructor has finished. updateContent follows
    // so that the list reads the new row count.
    refreshEntries();
    updateContent();
}

bool MidiSettingsTableListBox::keepsTarget(Corvane::int32 target) const
{
    return ! Corvane::MidiSpecialFunction::isSpecial(target);
}

void MidiSettingsTableListBox::nameRow(DataEntry& entry) const
{
    // "Module/Parameter" reads as "Module: Parameter".
    entry.name = application.controller.getParameterDisplayName(entry.target).replace("/", ": ");
    // The row carries no data of its own; startLearn takes the data from the handler's binding.
    entry.data = Corvane::Variant();
}

void MidiSettingsTableListBox::startLearn(const MidiBindingActionButtonBase& button)
{
    Corvane::MidiLearnHandler* handler = application.getMidiLearnHandler();
    const Corvane::int32 scope = isGlobal() ? 1 : 0;
    // The binding is looked up afresh, so the new learn inherits the handler's current range, data
    // and tap flag, not the values the row was built with. For a row showing CC # 7, toReplace
    // becomes { 0, 7 }.
    const Corvane::MidiBinding binding = handler->findBinding(scope, button.messageKind, button.target,
                                                              button.messageNumber);
    // Gone since the rows were built: nothing to learn anew.
    if (binding.isEmpty())
        return;
    const Corvane::MidiMessageId toReplace { button.messageKind, static_cast<Corvane::uint8>(binding.number) };
    application.startMidiLearn(scope, binding.target, binding.min, binding.max, binding.data, binding.tap,
                               &toReplace);
}

juce::Component* MidiSettingsTableListBox::makeValueSlider(int row, bool isMaximum)
{
    const DataEntry& entry = entries[row];
    auto* slider = new MidiValueSlider();
    slider->rowIndex = row;
    slider->target = entry.target;
    slider->messageKind = entry.messageKind;
    slider->messageNumber = entry.messageNumber;
    slider->isMaximum = isMaximum;
    slider->setRange(0.0, 1.0, 0.01);
    slider->setSliderStyle(juce::Slider::LinearHorizontal);
    // At scale 1.5 the box is 60 by 36 and its font 18 high. setTextBoxStyle creates the label
    // that the loop below looks for, so the font has to be set after it.
    const float scale = getScale();
    slider->setTextBoxStyle(isMaximum ? juce::Slider::TextBoxRight : juce::Slider::TextBoxLeft, false,
                            juce::roundToInt(40.0f * scale), juce::roundToInt(24.0f * scale));
    // The value box follows the table's scale as the cells' labels do.
    for (auto* child : slider->getChildren())
        if (auto* box = dynamic_cast<juce::Label*>(child))
            box->setFont(Theme::getRegularFont().withHeight(12.0f * scale));
    slider->setSize(juce::roundToInt(160.0f * scale), juce::roundToInt(24.0f * scale));
    // The range must already be set, since setValue clamps to it and snaps to 0.01 steps: 0.237
    // shows as 0.24. Filling in the stored value is no user edit, hence no notification.
    slider->setValue(isMaximum ? entry.maximum : entry.minimum, juce::dontSendNotification);
    slider->addListener(this);
    return slider;
}

juce::Component* MidiSettingsTableListBox::refreshComponentForCell(int row, int columnId, bool,
                                                                   juce::Component* existing)
{
    // The table hands over the old cell and takes ownership of what is returned. Deleting first
    // covers the early null returns too, and null is fine here.
    delete existing;
    if (row < 0 || row >= entries.size())
        return nullptr;
    const DataEntry& entry = entries[row];
    switch (columnId)
    {
        case 1:
        {
            juce::String name = Corvane::juce_ext::toJuce(entry.name);
            // The mark goes on a local copy, so entry.name, by which the rows are sorted, stays as
            // it was.
            if (entry.tap)
                name << " [TAP]";
            return makeLabel(name);
        }
        case 2:
            return makeLearnButton(row);
        case 3:
        case 4:
            // A tap drives no range.
            if (entry.tap || Corvane::MidiSpecialFunction::isSpecial(entry.target))
                return makeLabel("-");
            return makeValueSlider(row, columnId == 4);
        case 5:
            return makeRemoveButton(row);
        default:
            return nullptr;
    }
}
