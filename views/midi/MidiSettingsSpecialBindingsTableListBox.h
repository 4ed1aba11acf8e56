#pragma once

#include "views/midi/MidiSettingsTableCommons.h"

// The bindings of the special functions (preset stepping and choice, tuner,
// metronome, tap tempo) in one scope. The global table also lists the four
// functions every rig uses while they have no binding, ready to assign.
class MidiSettingsSpecialBindingsTableListBox : public MidiSettingsTableCommons::BindingsTable
{
public:
    MidiSettingsSpecialBindingsTableListBox(PraxelAudioApplication& application, bool isGlobal, int baseWidth,
                                            int baseHeight);

    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int columnId, bool isRowSelected,
                                             juce::Component* existing) override;

    // " -", or "Bank : Preset" for a binding that selects a preset.
    static juce::String getContentText(const Corvane::Variant& data);

protected:
    bool keepsTarget(Corvane::int32 target) const override;
    void nameRow(MidiSettingsTableCommons::DataEntry& entry) const override;
    void addPlaceholders() override;
    void startLearn(const MidiSettingsTableCommons::MidiBindingActionButtonBase& button) override;
};
