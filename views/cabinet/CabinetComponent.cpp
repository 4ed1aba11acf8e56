#include "views/cabinet/CabinetComponent.h"

#include "app/application/PraxelAudioApplication.h"

CabinetComponent::CabinetComponent(PraxelAudioApplication& application, const juce::String& name)
    : PlaceholderView(application, name, "CabinetComponent", designWidth, designHeight, false)
{
}
