#include "views/tempo/TempoSettingsComponent.h"

#include "app/application/PraxelAudioApplication.h"

TempoSettingsComponent::TempoSettingsComponent(PraxelAudioApplication& application, const juce::String& name)
    : PlaceholderView(application, name, "TempoSettingsComponent", designWidth, designHeight, true)
{
}
