#pragma once

#include "views/midi/MidiSettingsTableCommons.h"

// The bindings of host parameters in one scope, by parameter name, with the
// message, the range each drives, and a button to remove each.
class MidiSettingsTableListBox : public MidiSettingsTableCommons::BindingsTable
{
public:
    MidiSettingsTableListBox(PraxelAudioApplication& application, bool isGlobal, int baseWidth, int baseHeight);

    // Always by name, ascending, whatever the header says.
    void sortOrderChanged(int, bool) override {}
    juce::Component* refreshComponentForCell(int row, int columnId, bool isRowSelected,
                                             juce::Component* existing) override;

protected:
    bool keepsTarget(Corvane::int32 target) const override;
    void nameRow(MidiSettingsTableCommons::DataEntry& entry) const override;
    void startLearn(const MidiSettingsTableCommons::MidiBindingActionButtonBase& button) override;

private:
    juce::Component* makeValueSlider(int row, bool isMaximum);
};
