#include "views/midi/MidiSettingsComponent.h"

#include "app/application/PraxelAudioApplication.h"

MidiSettingsComponent::MidiSettingsComponent(PraxelAudioApplication& application)
    : PlaceholderView(application, "MidiSettingsView", "MidiSettingsComponent", designWidth, designHeight, true)
{
}
